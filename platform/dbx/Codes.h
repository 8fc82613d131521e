#pragma once

/// The numbers and records of the dbExpress driver interface.

#include <cstddef>
#include <cstdint>

namespace dbx {

using Word = std::uint16_t;
using SmallInt = std::int16_t;
using Integer = std::int32_t;
using LongWord = std::uint32_t;
/// An option's value, which may be an address.
using LongInt = std::intptr_t;

using Flag = std::int32_t;
inline constexpr Flag kTrue = -1;
inline constexpr Flag kFalse = 0;

enum SQLResult : std::uint16_t {
  kSuccess = 0,
  kUnmappedType = 2,
  kNotSupported = 5,
  kWrongType = 6,
  kOutOfRange = 8,  ///< A column or parameter number.
  kEndOfData = 10,
  kNoData = 100,
  kDriverError = 256,  ///< The object has a message for it.
};

enum FieldType : Word {
  fldUNKNOWN = 0,
  fldZSTRING = 1,
  fldDATE = 2,  ///< An Integer: 1 is 1 January of the year 1.
  fldBLOB = 3,
  fldBOOL = 4,
  fldINT16 = 5,
  fldINT32 = 6,
  fldFLOAT = 7,
  fldBCD = 8,
  fldBYTES = 9,
  fldTIME = 10,       ///< An Integer: milliseconds since midnight.
  fldTIMESTAMP = 11,  ///< A double: the milliseconds of `fldDATE` days and `fldTIME`.
  fldUINT16 = 12,
  fldUINT32 = 13,
  fldVARBYTES = 15,
  fldINT64 = 18,
  fldUINT64 = 19,
  fldDATETIME = 24,  ///< A `TSQLTimeStamp`.
};

enum FieldSubType : Word { fldstNONE = 0, fldstMEMO = 22, fldstBINARY = 23 };

enum class ParamType : Integer { Unknown, Input, Output, InputOutput, Result };

enum DriverOption : Integer { eDrvRestrict = 3 };

enum ConnectionOption : Integer {
  eConnAutoCommit = 0,
  eConnBlockingMode = 1,
  eConnBlobSize = 2,
  eConnTxnIsoLevel = 6,  ///< An `Isolation`.
  eConnHandle = 7,
  eConnServerVersion = 8,
  eConnCallBack = 9,  ///< A `TraceCallback`.
  eConnCallBackInfo = 12,
  eConnTrimChar = 25,
  eConnQualifiedName = 26,
  eConnCatalogName = 27,
  eConnSchemaName = 28,
  eConnObjectName = 29,
  eConnQuotedObjectName = 30,
};

enum Isolation : Integer { kReadCommitted, kRepeatableRead, kReadUncommitted, kOtherIsolation };

enum CommandOption : Integer { eCommBlobSize = 1, eCommStoredProc = 7, eCommPackageName = 10 };

enum MetaDataOption : Integer {
  eMetaCatalogName = 0,
  eMetaSchemaName = 1,
  eMetaDatabaseName = 2,
  eMetaDatabaseVersion = 3,
  eMetaTransactionIsoLevel = 4,
  eMetaSupportsTransaction = 5,
  eMetaObjectQuoteChar = 11,
  eMetaProcSupportsCursor = 13,
  eMetaOption14 = 14,
  eMetaSupportsTransactions = 15,
  eMetaPackageName = 16,
};

/// Bits of the mask of `getTables`.
enum TableType : LongWord { kTables = 1, kViews = 2, kSystemTables = 4 };

struct TSQLTimeStamp {
  SmallInt Year;
  Word Month, Day, Hour, Minute, Second;
  LongWord Fractions;  ///< Milliseconds.
};
static_assert(sizeof(TSQLTimeStamp) == 16);

#pragma pack(push, 1)
struct TraceRecord {
  char Text[1024];  ///< Without a terminator when it is full.
  Integer Category;
  Integer ClientData;
  Word TotalLength;
};
#pragma pack(pop)
static_assert(sizeof(TraceRecord) == 1034 && offsetof(TraceRecord, ClientData) == 1028);

inline constexpr Integer kTraceCallType = 27;
using TraceCallback = Integer (*)(Integer callType, const TraceRecord* record);

}  // namespace dbx

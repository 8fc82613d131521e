#pragma once

/// The numbers that the client library takes and gives.

#include <cstdint>

namespace esql {

/// Values of `sqlcode` that callers tell apart. Any other negative one is an error, too.
namespace Code {
enum : std::int32_t {
  Ok = 0,
  NoRow = 100,
  Truncated = 101,  ///< More of the value follows.
  NoResultSet = 105,
  OkWithNotice = 122,  ///< Counts as success.
  NeedsQuotes = 200,

  InvalidStart = -75,
  DatabaseNameInUse = -77,
  CannotStartDatabase = -82,
  DatabaseNotFound = -83,
  EngineAlreadyRunning = -96,
  EngineNotFound = -100,
  NotConnected = -101,
  InvalidLogin = -103,
  BackupBusy = -242,
  Interrupted = -299,
  TerminatedByUser = -302,
  ConnectionTerminated = -308,
  DatabaseFileInUse = -816,
};
}

/// Values of `sqltype`. Those marked "host" are the forms in which values travel; describe gives them all.
namespace Type {
enum : std::int16_t {
  None = 0,
  Date = 384,
  Time = 388,
  DateTimeRecord = 390,  ///< host: a `Tsqldatetime`
  Timestamp = 392,
  VarChar = 448,
  Char = 452,
  LongVarChar = 456,
  String = 460,  ///< host: zero-terminated 8-bit text
  Double = 480,  ///< host
  Float = 482,
  Decimal = 484,  ///< Its length has the precision in the low byte and the scale in the high one.
  Int = 496,      ///< host
  SmallInt = 500,
  Binary = 524,  ///< host: a 16-bit length, then the bytes
  LongBinary = 528,
  Variable = 600,  ///< host: the zero-terminated name of the server variable that holds the value
  TinyInt = 604,
  BigInt = 608,       ///< host
  UnsignedInt = 612,  ///< host
  UnsignedSmallInt = 616,
  UnsignedBigInt = 620,
  Bit = 624,      ///< host: one byte
  NString = 628,  ///< host: zero-terminated UTF-8
  NChar = 632,
  NVarChar = 636,
  LongNVarChar = 640,
};
}
inline constexpr std::int16_t kNullable = 1;
inline constexpr std::int16_t kTypeMask = 1022;

enum class Callback : std::int32_t {
  Start = 0,
  Wait = 1,
  Finish = 2,
  Message = 7,
  ConnectionDropped = 8,
  Debug = 9,
};

enum class MessageType : std::uint16_t { Info = 0, Warning = 1, Action = 2, Status = 3 };

enum class Describe : std::int32_t {
  Output = 1,
  Input = 2,
  Probe = 9,  ///< Leaves a count of 0 when the result set is known only once the statement runs.
};

/// The last two arguments of `dbpp_describe_names`.
inline constexpr std::int32_t kDescribeLongNames = 5;
enum class Names : std::int32_t { Columns = 1, Table = 2 };

/// Bits of a cursor's option word.
namespace CursorOption {
enum : std::uint16_t {
  ReadOnly = 0x2,
  NoScroll = 0x4,
  Isolation = 0x40,
  FixedScroll = 0x80,
  Insensitive = 0x400,
  Unique = 0x800,
  Updatable = 0x1000,
};
}

enum class FetchOp : std::int32_t {
  Absolute = 1,  ///< 1 is the first row, -1 the last.
  Relative = 2,
};
enum class FetchOption : std::uint16_t { None = 0, Lock = 8 };

enum class BackupOp : std::int32_t {
  Begin = 1,
  OpenFile = 2,
  ReadPage = 3,
  CloseFile = 4,
  End = 5,
  ReadPageAndRenameLog = 6,
};

/// The file numbers of a backup: the database files from 0, one further file and the transaction log.
inline constexpr std::int32_t kLastDatabaseFile = 12;
inline constexpr std::int32_t kExtraFile = -1;
inline constexpr std::int32_t kLogFile = -2;

enum class ConnectionInfo : std::int32_t { EngineVersion = 1, EngineName = 2, DatabaseName = 3 };
enum class Property : std::int32_t { ServerAddress = 0, LibraryVersion = 1 };

}  // namespace esql

#pragma once

/// A command's result columns and parameters.

#include <string>

#include "core/Sql.h"
#include "platform/dbx/Codes.h"
#include "platform/esql/Records.h"

namespace kestrune {

/// How a host sees a column: its type, and the room that the getter of that type fills. The cursor and the
/// metadata on columns both answer with it, so that a host may size its buffers by either.
struct THostField {
  dbx::FieldType Type = dbx::fldUNKNOWN;
  dbx::FieldSubType SubType = dbx::fldstNONE;
  dbx::LongWord Length = 0;
  dbx::SmallInt Precision = 0;
};

THostField HostFieldOf(const TVeluneFieldAttributes& attributes);

/// A result column as a host sees it. It reads the statement's current row in place, so it is good until that
/// cursor is closed or resumed.
struct TSQLColumnZEL {
  TSQLColumnZEL(TVeluneSQL& sql, const TVeluneFieldDef& def);

  bool IsNull() const { return vcl::Load<std::int16_t>(FNullInd) == esql::kNullIndicator; }

  win::AnsiString FName;
  TVeluneFieldTypes FFieldType;
  dbx::FieldType FDbxType = dbx::fldUNKNOWN;
  dbx::FieldSubType FDbxSubType = dbx::fldstNONE;
  dbx::LongWord FLength = 0;
  dbx::SmallInt FPrecision = 0;
  dbx::SmallInt FScale;
  vcl::ByteView FData;
  vcl::ByteView FNullInd;
  TVeluneBlobManager::TBlob FBlobStream;
};

struct TSQLParamZEL {
  std::string FName = "?";
  /// What the host last gave as its type; an output comes back in that form.
  dbx::Word FLogicalType = dbx::fldUNKNOWN;
  vcl::Variant FValue = vcl::Null;
  /// The host set it, NULL or not. A statement takes a value for each of its placeholders.
  bool FGiven = false;
  /// The catalogue says it is an output or a return value, which takes no value.
  bool FOutputOnly = false;

  /// Takes a value of `FLogicalType`; false for a type that the driver doesn't map. Raises `EConvertError`
  /// when the buffer holds no such value.
  bool CopyFromBuffer(const void* buffer, dbx::LongWord length, dbx::Word subType);
  /// Raises, and writes nothing, when the value doesn't fit, or is a text with a character that 8-bit text
  /// lacks.
  void CopyToBuffer(vcl::ByteSpan buffer) const;
};

}  // namespace kestrune

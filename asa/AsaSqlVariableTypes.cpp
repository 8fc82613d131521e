/// The type and the room with which a value travels as a host variable.

#include "asa/AsaSql.h"
#include "asa/ColumnTypes.h"

namespace kestrune {

int TAsaSQL::InternalGetVariableLength(TVeluneFieldTypes type) const {
  switch (type) {
    case vtString:
    case vtWideString: return kMaxStringLength + 1;
    case vtInteger: return sizeof(std::int32_t);
    case vtInt64: return sizeof(std::int64_t);
    case vtFloat:
    case vtCurrency: return sizeof(double);
    case vtDate:
    case vtTime:
    case vtDateTime: return sizeof(esql::Tsqldatetime);
    case vtBoolean: return 1;
    case vtBinary:
    case vtMemo:
    case vtBlob:
    case vtWideMemo: return esql::kMaxEntryLength;
    default: return 0;
  }
}

int TAsaSQL::InternalGetVariableExtType(TVeluneFieldTypes& type) {
  type = TypeForLibrary(type);
  switch (type) {
    case vtString:
    case vtMemo: return esql::Type::String;
    case vtWideString:
    case vtWideMemo: return esql::Type::NString;
    case vtInteger: return esql::Type::Int;
    case vtInt64: return esql::Type::BigInt;
    case vtFloat:
    case vtCurrency: return esql::Type::Double;
    case vtDate:
    case vtTime:
    case vtDateTime: return esql::Type::DateTimeRecord;
    case vtBoolean: return esql::Type::Bit;
    case vtBinary:
    case vtBlob: return esql::Type::Binary;
    default: return esql::Type::None;
  }
}

/// A library without Unicode takes wide text as 8-bit text.
TVeluneFieldTypes TAsaSQL::TypeForLibrary(TVeluneFieldTypes type) {
  if (type != vtWideString && type != vtWideMemo) return type;
  InternalNeedLibrary();
  if (sql_lib_version >= kFirstUnicodeVersion) return type;
  return type == vtWideString ? vtString : vtMemo;
}

TAsaSQL::TVariableType TAsaSQL::InternalGetVariableTypeAndLength(const vcl::Variant& value) {
  if (const auto* bytes = value.GetIf<vcl::TBytes>();
      bytes && std::ssize(*bytes) > kMaxBinaryLength && std::ssize(*bytes) <= esql::kMaxEntryLength)
    return {vtBlob, static_cast<int>(bytes->size())};  // It leaves no room for its length word.

  const auto [wanted, length] = TVeluneSQL::InternalGetVariableTypeAndLength(value);
  const TVeluneFieldTypes type = TypeForLibrary(wanted);
  if (wanted == vtWideMemo && type == vtMemo)
    return {type, static_cast<int>(win::ToAnsi(value.ToString()).size())};
  return {type, length};
}

}  // namespace kestrune

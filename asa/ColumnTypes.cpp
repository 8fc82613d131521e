/*
 * Decides which field type a described column becomes and in what form and size it is fetched. The
 * descriptor's type word carries both the type and the null flag, so the two are split before the
 * type is looked up. Text and byte strings up to a limit get room for their full length, and
 * longer ones become memos or blobs with the room that the caller chose.
 */
#include "asa/ColumnTypes.h"

#include "platform/esql/Codes.h"

namespace kestrune {
namespace {

namespace Type = esql::Type;

constexpr int kNumberDisplayLen = 10;
constexpr int kMaxUtf8BytesPerChar = 4;

/// The decimals that the server's money types stand for.
bool IsMoney(int precision, int scale) {
  return scale == 4 && (precision == 10 || precision == 19 || precision == 20);
}

/// In the order field type, fetch code, size and display length.
TVeluneFieldAttributes Map(int code, int length, int longLength) {
  constexpr int kDateTimeSize = sizeof(esql::Tsqldatetime);
  switch (code) {
    case Type::Date: return {vtDate, Type::DateTimeRecord, kDateTimeSize, 10};
    case Type::Time: return {vtTime, Type::DateTimeRecord, kDateTimeSize, 8};
    case Type::DateTimeRecord:
    case Type::Timestamp: return {vtDateTime, Type::DateTimeRecord, kDateTimeSize, 19};

    case Type::Double:
    case Type::Float: return {vtFloat, Type::Double, sizeof(double), kNumberDisplayLen};
    case Type::Decimal: {
      // A decimal packs both numbers into its length, precision in the low byte and scale in the
      // high one. Length 0x0413 gives precision 19 and scale 4, hence currency; 0x020A gives 10
      // and 2, hence a float.
      const int precision = length & 0xFF;
      const int scale = length >> 8;
      const TVeluneFieldTypes type = IsMoney(precision, scale) ? vtCurrency : vtFloat;
      return {type, Type::Double, sizeof(double), kNumberDisplayLen, precision, scale};
    }
    case Type::Int:
    case Type::SmallInt:
    case Type::TinyInt:
    case Type::UnsignedSmallInt: return {vtInteger, Type::Int, sizeof(std::int32_t), kNumberDisplayLen};
    // Above 2147483647 it would read as a negative number; the server checks its range on the way back.
    case Type::UnsignedInt:
    case Type::BigInt:
    case Type::UnsignedBigInt: return {vtInt64, Type::BigInt, sizeof(std::int64_t), kNumberDisplayLen};
    case Type::Bit: return {vtBoolean, Type::Bit, 1, 5};

    case Type::VarChar:
    case Type::Char:
    case Type::String:
      // The extra byte is for the closing zero: 8192 bytes of text need a size of 8193, while a
      // length of 8193 falls through to the memo.
      if (length <= kMaxStringLength) return {vtString, Type::String, length + 1, length};
      [[fallthrough]];
    case Type::LongVarChar: return {vtMemo, Type::String, longLength};

    case Type::NString:
    case Type::NChar:
    case Type::NVarChar:
      // The length counts bytes, and a character may take four of them, so 40 bytes give a size of
      // 41 but a display length of 10.
      if (length <= kMaxStringLength)
        return {vtWideString, Type::NString, length + 1, length / kMaxUtf8BytesPerChar};
      [[fallthrough]];
    case Type::LongNVarChar: return {vtWideMemo, Type::NString, longLength};

    case Type::Binary:
      // Two bytes more than the data, for the length word in front.
      if (length <= kMaxBinaryLength) return {vtBinary, Type::Binary, length + 2, length};
      [[fallthrough]];
    case Type::LongBinary: return {vtBlob, Type::String, longLength};

    default: return {};
  }
}

}  // namespace

TVeluneFieldAttributes AttributesOf(const esql::Tsqlvar& entry, int longLength) {
  // The length is read as unsigned. Taken with its sign, one above 32767 would be negative, pass
  // the limits for short values and give a negative size.
  TVeluneFieldAttributes attributes =
      Map(entry.sqltype & esql::kTypeMask, static_cast<std::uint16_t>(entry.sqllen), longLength);
  attributes.Nulls = (entry.sqltype & esql::kNullable) != 0;
  return attributes;
}

}  // namespace kestrune

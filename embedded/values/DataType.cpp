/*
 * Describes the data types from one constant table and finds the type that a declaration such as
 * "numeric(10,2)" means. `Parse` normalizes the words before the parenthesis, lets `Named` look
 * them up, and then reads length and scale from the rest. A length of 0 means that none was
 * declared, and for texts and bytes that there is no limit. The described length packs digits and
 * scale for decimals and counts bytes for the others; `IsLong` builds on it for texts.
 */
#include "embedded/values/DataType.h"

#include <algorithm>
#include <cstdlib>
#include <limits>

#include "platform/esql/Codes.h"
#include "platform/esql/Records.h"

namespace embedded {
namespace {

namespace Type = esql::Type;

// `DescribedLength` caps its result here before narrowing it, so this must fit in 16 signed bits.
constexpr int kLongest = esql::kMaxEntryLength;
/// Callers take text that is described as longer for a long value.
constexpr int kLongestShortText = 8192;
// The most that UTF-8 needs for one character.
constexpr int kBytesPerCharacter = 4;
// Digits and scale each take one byte of a 16-bit described length. With 127 in both it is 32639,
// which is still positive.
constexpr int kMostDigits = 127;
constexpr std::int64_t kMost = std::numeric_limits<std::int64_t>::max();

// The last two numbers of an integer row are the bounds that conversions check. "unsigned bigint"
// ends at 2^63 - 1 because values are held as signed 64-bit integers. Two names occur twice;
// `Named` skips the rows of `Family::Any`, so "varchar" finds `Domain::VarChar` and not
// `Domain::Null`.
constexpr DomainInfo kInfos[] = {
    {Domain::Unknown, Family::Any, "long varchar", 10, Type::LongVarChar, kLongest},
    {Domain::Null, Family::Any, "varchar", 9, Type::VarChar, 32},
    {Domain::Bit, Family::Integer, "bit", 24, Type::Bit, 1, 0, 1},
    {Domain::TinyInt, Family::Integer, "tinyint", 19, Type::TinyInt, 1, 0, UINT8_MAX},
    {Domain::SmallInt, Family::Integer, "smallint", 1, Type::SmallInt, 2, INT16_MIN, INT16_MAX},
    {Domain::UnsignedSmallInt, Family::Integer, "unsigned smallint", 22, Type::UnsignedSmallInt, 2, 0,
     UINT16_MAX},
    {Domain::Int, Family::Integer, "integer", 2, Type::Int, 4, INT32_MIN, INT32_MAX},
    {Domain::UnsignedInt, Family::Integer, "unsigned int", 21, Type::UnsignedInt, 4, 0, UINT32_MAX},
    {Domain::BigInt, Family::Integer, "bigint", 20, Type::BigInt, 8, -kMost - 1, kMost},
    {Domain::UnsignedBigInt, Family::Integer, "unsigned bigint", 23, Type::UnsignedBigInt, 8, 0, kMost},
    {Domain::Decimal, Family::Real, "numeric", 3, Type::Decimal, 30},
    {Domain::Float, Family::Real, "float", 4, Type::Float, 4},
    {Domain::Double, Family::Real, "double", 5, Type::Double, 8},
    {Domain::Date, Family::Moment, "date", 6, Type::Date, 4},
    {Domain::Time, Family::Moment, "time", 14, Type::Time, 8},
    {Domain::Timestamp, Family::Moment, "timestamp", 13, Type::Timestamp, 8},
    {Domain::Char, Family::AnsiText, "char", 7, Type::Char, 1},
    {Domain::VarChar, Family::AnsiText, "varchar", 9, Type::VarChar, 1},
    {Domain::LongVarChar, Family::AnsiText, "long varchar", 10, Type::LongVarChar, kLongest},
    {Domain::NChar, Family::UnicodeText, "nchar", 33, Type::NChar, 1},
    {Domain::NVarChar, Family::UnicodeText, "nvarchar", 35, Type::NVarChar, 1},
    {Domain::LongNVarChar, Family::UnicodeText, "long nvarchar", 36, Type::LongNVarChar, kLongest},
    {Domain::Binary, Family::Bytes, "binary", 11, Type::Binary, 1},
    {Domain::VarBinary, Family::Bytes, "varbinary", 28, Type::Binary, 1},
    {Domain::LongBinary, Family::Bytes, "long binary", 12, Type::LongBinary, kLongest},
};

// Names must be written as `Normalized` gives them, or they are never found. Digits given here
// apply when the declaration has none, so "money" is numeric(19,4).
constexpr std::pair<std::string_view, DataType> kOtherNames[] = {
    {"int", {Domain::Int}},
    {"unsigned integer", {Domain::UnsignedInt}},
    {"unsigned tinyint", {Domain::TinyInt}},
    {"bool", {Domain::Bit}},
    {"boolean", {Domain::Bit}},
    {"dec", {Domain::Decimal}},
    {"decimal", {Domain::Decimal}},
    {"money", {Domain::Decimal, 19, 4}},
    {"smallmoney", {Domain::Decimal, 10, 4}},
    {"real", {Domain::Float}},
    {"datetime", {Domain::Timestamp}},
    {"smalldatetime", {Domain::Timestamp}},
    {"character", {Domain::Char}},
    {"char varying", {Domain::VarChar}},
    {"character varying", {Domain::VarChar}},
    {"ntext", {Domain::LongNVarChar}},
    {"image", {Domain::LongBinary}},
};

// Looked for anywhere in a name, as SQLite does for its column affinities, and the first hit wins.
// "mediumint" becomes `BigInt`, and so does "interval text", because "int" is tried before "text".
constexpr std::pair<std::string_view, Domain> kAffinities[] = {
    {"int", Domain::BigInt},       {"char", Domain::LongVarChar}, {"clob", Domain::LongVarChar},
    {"text", Domain::LongVarChar}, {"blob", Domain::LongBinary},  {"real", Domain::Double},
    {"floa", Domain::Double},      {"doub", Domain::Double},
};

/// In lower case, with one blank between words.
std::string Normalized(std::string_view words) {
  std::string result;
  for (const char c : words) {
    // Without the cast, bytes from 0x80 on would be negative where `char` is signed and would
    // count as blanks.
    if (static_cast<unsigned char>(c) > ' ')
      result += c >= 'A' && c <= 'Z' ? static_cast<char>(c - 'A' + 'a') : c;
    else if (!result.empty() && !result.ends_with(' '))
      result += ' ';
  }
  // "varchar (20)" leaves a blank before the parenthesis.
  if (result.ends_with(' ')) result.pop_back();
  return result;
}

DataType Named(std::string_view name) {
  for (const DomainInfo& info : kInfos)
    if (info.name == name && info.family != Family::Any) return {info.domain};
  for (const auto& [other, type] : kOtherNames)
    if (other == name) return type;
  // Exact names have to come before this search, or "smallint" would match "int" and become
  // `BigInt`.
  for (const auto& [part, domain] : kAffinities)
    if (name.find(part) != name.npos) return {domain};
  return {};
}

/// 0 when there is none.
int NumberAfter(char mark, std::string_view text) {
  const std::size_t at = text.find(mark);
  if (at == text.npos) return 0;
  // `strtol` needs a terminated string, hence the copy, and stops at the comma or parenthesis. In
  // "numeric(10, 2)" it reads 10 after '(' and 2 after ','. Text without digits and negative
  // numbers give 0; huge ones give INT32_MAX.
  return std::clamp<long>(std::strtol(std::string(text.substr(at + 1)).c_str(), nullptr, 10), 0, INT32_MAX);
}

}  // namespace

// Set at compile time, so static initializers elsewhere can already use it.
constinit const std::span<const DomainInfo> kDomains = kInfos;

DataType DataType::Parse(std::string_view declared) {
  const DataType type = Named(Normalized(declared.substr(0, declared.find('('))));
  const int length = NumberAfter('(', declared);
  switch (type.domain) {
    case Domain::Decimal: {
      const int digits = std::min(length, kMostDigits);
      // The scale is capped by the digits, so `length - scale` is never negative: numeric(5,9)
      // becomes numeric(5,5).
      return digits > 0 ? DataType{type.domain, digits, std::min(NumberAfter(',', declared), digits)} : type;
    }
    case Domain::Char:
    case Domain::NChar:
    // "char" alone means one character, unlike "varchar" alone, which becomes the long type
    // without a limit.
    case Domain::Binary: return {type.domain, std::max(length, 1)};
    case Domain::VarChar: return {length > 0 ? type.domain : Domain::LongVarChar, length};
    case Domain::NVarChar: return {length > 0 ? type.domain : Domain::LongNVarChar, length};
    case Domain::VarBinary: return {length > 0 ? type.domain : Domain::LongBinary, length};
    // The other types drop a declared length: "int(11)" is a plain integer.
    default: return type;
  }
}

DataType DataType::Text(std::int64_t length, bool unicode) {
  // Longer lengths go to the long types, so the cast below cannot cut them.
  if (length == 0 || length > kLongest) return {unicode ? Domain::LongNVarChar : Domain::LongVarChar};
  return {unicode ? Domain::NVarChar : Domain::VarChar, static_cast<int>(length)};
}

bool DataType::IsLong() const {
  if (Is(Family::Bytes)) return Width() > kLongest - static_cast<int>(sizeof(std::uint16_t));
  // Counted in bytes: an nvarchar of width 2048 makes 8192 and is still short, while 2049 makes
  // 8196.
  return (IsText() || domain == Domain::Unknown) && DescribedLength() > kLongestShortText;
}

std::int16_t DataType::DescribedLength() const {
  // numeric(10,2) gives 10 + 2 * 256 = 522.
  if (domain == Domain::Decimal) return static_cast<std::int16_t>(Width() | scale << 8);
  // A width may be as large as INT32_MAX, and four times that would overflow an `int`.
  const std::int64_t bytes = std::int64_t{Width()} * (Is(Family::UnicodeText) ? kBytesPerCharacter : 1);
  return static_cast<std::int16_t>(std::min<std::int64_t>(bytes, kLongest));
}

std::string DataType::ToString() const {
  std::string text(Info().name);
  if (length > 0) text += "(" + std::to_string(length) + (scale > 0 ? "," + std::to_string(scale) : "") + ")";
  return text;
}

}  // namespace embedded

#include "embedded/sql/Inference.h"

#include <algorithm>
#include <charconv>
#include <numeric>
#include <utility>

#include "embedded/sql/Tokens.h"

namespace embedded {
namespace {

constexpr DataType kInt{Domain::Int};
constexpr DataType kBigInt{Domain::BigInt};
constexpr DataType kDouble{Domain::Double};
constexpr DataType kLongBinary{Domain::LongBinary};

/// The longest text of a number, date or time.
constexpr int kLongestScalar = 26;

constexpr std::pair<std::string_view, DataType> kFixedTypes[] = {
    {"count length instr unicode sign changes like glob row_number rank dense_rank ntile json_valid "
     "json_array_length",
     kInt},
    {"last_insert_rowid total_changes random unixepoch", kBigInt},
    {"avg total round julianday percent_rank cume_dist ceil ceiling floor trunc mod pi pow power sqrt exp ln "
     "log log2 log10 sin cos tan asin acos atan atan2 sinh cosh tanh degrees radians",
     kDouble},
    {"date", {Domain::Date}},
    {"time", {Domain::Time}},
    {"datetime", {Domain::Timestamp}},
    {"typeof sqlite_version soundex", {Domain::VarChar, 16}},
    {"randomblob zeroblob", kLongBinary},
};

bool FitsInt(const DataType& type) {
  return type.Is(Family::Integer) && type.Info().most <= kInt.Info().most;
}

bool IsUnicode(const DataType& type) { return type.Is(Family::UnicodeText); }

/// The most characters that a value has as text; 0 when there is no limit.
std::int64_t TextLength(const DataType& type) {
  if (type.IsNumber() || type.Is(Family::Moment)) return kLongestScalar;
  return type.domain == Domain::Null ? 1 : type.length;
}

DataType CommonTypeOf(std::span<const DataType> types) {
  return std::accumulate(types.begin(), types.end(), DataType{Domain::Null}, CommonType);
}

}  // namespace

DataType CommonType(const DataType& a, const DataType& b) {
  if (a == b || b.domain == Domain::Null) return a;
  if (a.domain == Domain::Null) return b;
  if (a.Is(Family::Integer) && b.Is(Family::Integer)) return FitsInt(a) && FitsInt(b) ? kInt : kBigInt;
  if (a.IsNumber() && b.IsNumber()) {
    if (a.domain == Domain::Decimal && b.Is(Family::Integer)) return a;
    return b.domain == Domain::Decimal && a.Is(Family::Integer) ? b : kDouble;
  }
  // Beside a fraction, a value of unknown type is taken for one.
  if ((a.Is(Family::Real) && b.Is(Family::Any)) || (b.Is(Family::Real) && a.Is(Family::Any))) return kDouble;
  if (a.Is(Family::Moment) && b.Is(Family::Moment) && a.domain != Domain::Time && b.domain != Domain::Time)
    return {Domain::Timestamp};

  const bool limited = TextLength(a) > 0 && TextLength(b) > 0;
  const std::int64_t length = limited ? std::max(TextLength(a), TextLength(b)) : 0;
  if (a.Is(Family::Bytes) || b.Is(Family::Bytes))
    return limited ? DataType{Domain::VarBinary, static_cast<int>(length)} : kLongBinary;
  if (IsUnicode(a) || IsUnicode(b)) return DataType::Text(length, true);
  return a.domain == Domain::Unknown || b.domain == Domain::Unknown ? DataType{} : DataType::Text(length);
}

DataType NumberLiteralType(std::string_view literal) {
  if (SameName(literal.substr(0, 2), "0x")) return kBigInt;
  std::int64_t number = 0;
  const auto [end, error] = std::from_chars(literal.begin(), literal.end(), number);
  if (error != std::errc() || end != literal.end()) return kDouble;
  return std::in_range<std::int32_t>(number) ? kInt : kBigInt;
}

DataType ArithmeticType(char operation, const DataType& a, const DataType& b) {
  const DataType common = CommonType(a, b);
  if (common.Is(Family::Integer)) return FitsInt(common) && operation != '*' ? kInt : kBigInt;
  const bool keepsScale =
      operation != '/' && common.domain == Domain::Decimal && (operation != '*' || a != b);
  return keepsScale ? common : kDouble;
}

DataType ConcatenationType(const DataType& a, const DataType& b) {
  if (a.Is(Family::Bytes) || b.Is(Family::Bytes)) return kLongBinary;
  const bool limited = TextLength(a) > 0 && TextLength(b) > 0;
  return DataType::Text(limited ? TextLength(a) + TextLength(b) : 0, IsUnicode(a) || IsUnicode(b));
}

DataType FunctionType(std::string_view name, std::span<const DataType> arguments) {
  const Token function{.text = name};
  for (const auto& [names, type] : kFixedTypes)
    if (function.IsAny(names)) return type;
  if (arguments.empty()) return {};

  const DataType& first = arguments.front();
  const bool unicode = std::ranges::any_of(arguments, IsUnicode);
  if (function.IsAny("coalesce ifnull min max")) return CommonTypeOf(arguments);
  if (function.Is("iif")) return CommonTypeOf(arguments.subspan(1));
  if (function.IsAny("lag lead")) return arguments.size() > 2 ? CommonType(first, arguments[2]) : first;
  if (function.IsAny("nullif first_value last_value nth_value likely unlikely likelihood")) return first;
  if (function.Is("abs")) return first.IsNumber() ? first : kDouble;
  if (function.Is("sum")) return ArithmeticType('*', first, kInt);
  if (function.IsAny("substr substring") && first.Is(Family::Bytes)) return first;
  if (function.IsAny("substr substring upper lower trim ltrim rtrim"))
    return DataType::Text(TextLength(first), unicode);
  if (function.Is("replace"))
    return DataType::Text(TextLength(first) * TextLength(arguments.back()), unicode);
  if (function.Is("strftime")) return DataType::Text(TextLength(first) * kLongestScalar / 2, unicode);
  if (function.IsAny("group_concat printf format quote hex char")) return DataType::Text(0, unicode);
  return unicode ? DataType::Text(0, true) : DataType{};
}

bool IsAggregate(std::string_view name, std::size_t arguments) {
  const Token function{.text = name};
  return function.IsAny("count sum total avg group_concat string_agg json_group_array json_group_object") ||
         (function.IsAny("min max") && arguments == 1);
}

}  // namespace embedded

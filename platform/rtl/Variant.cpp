/*
 * Converts the value held in a `Variant` by visiting its storage with one of three converters:
 * `ToText`, `ToReal` or `ToWhole`. A converter answers nothing where a kind has no such value, and
 * `Convert` turns that into `EVariantError`. They build on each other: text becomes a real number
 * by way of `ToText`, and most kinds become whole by way of `ToReal`. The public methods add range
 * checks and the special cases for Booleans and dates.
 */
#include "platform/rtl/Variant.h"

#include <array>
#include <charconv>
#include <cmath>
#include <optional>
#include <utility>

#include "platform/rtl/Exception.h"
#include "platform/rtl/Text.h"
#include "platform/windows/Collation.h"

namespace vcl {
namespace {

/// In the order of `Variant::Storage`.
constexpr std::array kTypes = {
    varEmpty,    varNull,   varBoolean,   varShortInt,     varByte,   varSmallint, varWord, varInteger,
    varLongWord, varInt64,  varUInt64,    varSingle,       varDouble, varCurrency, varDate, varUString,
    varString,   varOleStr, varByteArray, varVariantArray, varError,  varUnknown};
// Checks the number of entries, not their order. Two alternatives swapped in `Storage` alone would
// compile and make `GetType` answer wrongly.
static_assert(kTypes.size() == std::variant_size_v<Variant::Storage>);

constexpr std::int64_t kCurrencyScale = 10'000;

// A byte array is not among them, so it converts to text but not to a number.
template <class T>
concept Text = std::same_as<T, std::string> || std::same_as<T, win::AnsiString> || std::same_as<T, OleString>;

[[noreturn]] void RaiseNoConversion(const Variant& value, std::string_view target) {
  const TVarType type = value.GetType();
  if (type == varNull) throw EVariantError(Format("Cannot convert Null to %s", {target}));
  // Only kinds that `ToText` can always convert are quoted by value. A date is named by its type
  // number instead: its own conversion to text can fail and lead here, and calling `ToString`
  // again would never end.
  if (value.IsString() || value.IsOrdinal() || type == varSingle || type == varDouble || type == varCurrency)
    throw EVariantError(Format("Cannot convert '%s' to %s", {value.ToString(), target}));
  throw EVariantError(Format("Cannot convert a variant of type %d to %s", {static_cast<int>(type), target}));
}

/// The result of `converter` for the held value; raises when it has none.
template <class Converter>
auto Convert(const Variant& value, const Converter& converter, std::string_view target) {
  auto result = std::visit(converter, value.GetStorage());
  if (!result) RaiseNoConversion(value, target);
  return *std::move(result);
}

struct ToText {
  using Result = std::optional<std::string>;

  // Taken by the kinds without an overload of their own: Null, arrays of variants, errors and
  // interfaces. The closer overloads win over it.
  Result operator()(const auto&) const { return std::nullopt; }
  Result operator()(std::monostate) const { return ""; }
  // Without this overload a Boolean would be taken as an integer and read "1" or "0".
  Result operator()(bool value) const { return value ? "True" : "False"; }
  Result operator()(const std::integral auto& value) const { return std::to_string(value); }
  Result operator()(double value) const { return FloatToStr(value); }
  Result operator()(const std::string& text) const { return text; }
  Result operator()(const win::AnsiString& text) const { return win::FromAnsi(text); }
  Result operator()(const OleString& text) const { return text.Text; }
  Result operator()(const TBytes& bytes) const { return win::FromAnsi(AnsiOf(bytes)); }

  /// Through its own shortest digits: widened, 0.1f would read 0.10000000149011612.
  Result operator()(float value) const {
    // Filled with zeros because `to_chars` writes no terminator, and the digits are read below as
    // a C string.
    std::array<char, 32> digits{};
    std::to_chars(digits.data(), digits.data() + digits.size(), value);
    // 0.1f gives "0.1", then the double 0.1, then "0.1". Infinity and NaN are refused by
    // `TryStrToFloat`, so for them the value itself is used.
    return FloatToStr(TryStrToFloat(digits.data()).value_or(value));
  }

  Result operator()(Currency value) const {
    // Divides before taking the absolute value, which would overflow for the smallest 64-bit
    // number.
    const std::string whole = std::to_string(std::abs(value.Units / kCurrencyScale));
    // The sign comes from `Units`, as the whole part may be 0: -5000 units give "-0" and then
    // "-0.5".
    std::string text = value.Units < 0 ? '-' + whole : whole;
    if (const std::int64_t fraction = std::abs(value.Units % kCurrencyScale)) {
      // Adding the scale keeps the leading zeros: a fraction of 500 becomes 10500, then "0500",
      // and ".05" once the zeros at the end are cut.
      text += '.' + std::to_string(kCurrencyScale + fraction).substr(1);
      text.erase(text.find_last_not_of('0') + 1);
    }
    return text;
  }

  Result operator()(TDateTime value) const {
    try {
      return DateTimeToStr(value);
    } catch (const EConvertError&) {
      // Answering nothing lets `Convert` raise `EVariantError`, as for other kinds.
      return std::nullopt;
    }
  }
};

struct ToReal {
  using Result = std::optional<double>;

  Result operator()(const auto&) const { return std::nullopt; }
  Result operator()(std::monostate) const { return 0; }
  Result operator()(const std::integral auto& value) const { return static_cast<double>(value); }
  Result operator()(const std::floating_point auto& value) const { return value; }
  Result operator()(Currency value) const { return static_cast<double>(value.Units) / kCurrencyScale; }
  Result operator()(TDateTime value) const { return value.Days; }
  // `ToText` has an answer for each of the three kinds of text, so the result can be dereferenced
  // unchecked.
  Result operator()(const Text auto& text) const { return TryStrToFloat(*ToText()(text)); }
};

/// A half goes to the even neighbour.
struct ToWhole {
  using Result = std::optional<std::int64_t>;

  Result operator()(const auto& value) const { return Round(ToReal()(value)); }
  Result operator()(const std::integral auto& value) const { return value; }
  Result operator()(std::uint64_t value) const {
    // From 2^63 up the value does not fit and would turn negative.
    return std::in_range<std::int64_t>(value) ? Result(value) : std::nullopt;
  }

  /// A double would not hold all the digits.
  Result operator()(Currency value) const {
    return std::llrint(static_cast<long double>(value.Units) / kCurrencyScale);
  }

  Result operator()(const Text auto& text) const {
    // Tried as an integer first, because a double cannot hold every long number:
    // "9007199254740993" would lose its last digit. "2.5" fails here and is rounded to 2 below.
    const Result whole = TryStrToInt64(*ToText()(text));
    return whole ? whole : Round(ToReal()(text));
  }

  static Result Round(ToReal::Result value) {
    // The range is checked before `llrint`, whose result is unspecified for a number that does not
    // fit. NaN fails the comparison and so gives nothing as well. 2.5 becomes 2 and 3.5 becomes 4.
    return value && std::abs(*value) < 0x1p63 ? Result(std::llrint(*value)) : std::nullopt;
  }
};

}  // namespace

TVarType Variant::GetType() const { return kTypes[FValue.index()]; }

bool Variant::IsOrdinal() const {
  // `bool` is an integral type in C++, so Booleans count.
  return std::visit([]<class T>(const T&) { return std::integral<T>; }, FValue);
}

bool Variant::IsString() const {
  return std::visit([]<class T>(const T&) { return Text<T>; }, FValue);
}

std::int32_t Variant::ConvertToInteger() const {
  const std::int64_t value = ToInt64();
  // Reached when the value is not held as 32 bits already. An unsigned 3000000000 passes `ToInt64`
  // and is refused here.
  if (!std::in_range<std::int32_t>(value)) RaiseNoConversion(*this, "a 32-bit integer");
  return static_cast<std::int32_t>(value);
}

std::int64_t Variant::ToInt64() const { return Convert(*this, ToWhole(), "an integer"); }

double Variant::ConvertToDouble() const { return Convert(*this, ToReal(), "a number"); }

bool Variant::ToBoolean() const {
  if (IsString()) {
    const std::string text = ToString();
    if (win::SameText(Trim(text), "True")) return true;
    if (win::SameText(Trim(text), "False")) return false;
  }
  // Other text must be a number: "0" is false, "2" is true, and "yes" or an empty text raises. The
  // real value is tested and not the rounded one, so 0.4 is true.
  return Convert(*this, ToReal(), "a Boolean") != 0;
}

TDateTime Variant::ToDateTime() const {
  constexpr std::string_view kTarget = "a date";
  // A date that is already held is returned without the range check.
  if (const auto* held = GetIf<TDateTime>()) return *held;
  try {
    // Text is read as a date only, never as a number of days; "2.5" is not tried as one. Other
    // kinds go through `ToReal` and count as days.
    if (IsString()) return StrToDateTime(ToString());
    const TDateTime value{Convert(*this, ToReal(), kTarget)};
    DateTimeToTimeStamp(value);  // Checks the range.
    return value;
  } catch (const EConvertError&) {
    // Replaces the conversion error by `EVariantError`, which names the value and the target.
    RaiseNoConversion(*this, kTarget);
  }
}

std::string Variant::ToString() const& {
  // Skips the visit for the plain kind of text, which needs no conversion.
  if (const auto* held = GetIf<std::string>()) return *held;
  return Convert(*this, ToText(), "text");
}

}  // namespace vcl

/*
 * Turns a value into the form in which a data type stores or compares it, or throws when the value
 * has no such form. `ToStored` lets NULL through and hands the rest to `Stored`, which chooses by
 * the type's family and relies on `ToNumber`, `ToMoment` and `ToText`. `ToComparable` changes only
 * texts and bytes, so that they can be compared with what `ToStored` produced. Results may be
 * views into the caller's buffer, so input that may lie there is read to its end before the buffer
 * is written.
 */
#include "embedded/values/Convert.h"

#include <algorithm>
#include <charconv>
#include <cmath>

#include "embedded/Error.h"
#include "platform/windows/CodePage.h"
#include "platform/windows/Unicode.h"

namespace embedded {
namespace {

constexpr std::size_t kQuotedInErrors = 40;
// A double holds 2^63 exactly but not 2^63 - 1, so the upper bound has to be exclusive. The
// negative is the least integer and belongs to the range.
constexpr double kBeyondIntegers = 0x1p63;
/// From here on a double has no fraction to round.
constexpr double kWholeDoubles = 0x1p52;

template <class Number>
std::string_view Format(Number number, std::string& buffer) {
  // The longest integer takes 20 characters and the longest shortest-form double 24, so `to_chars`
  // cannot run out of room.
  char digits[32];
  return buffer.assign(digits, std::to_chars(digits, std::end(digits), number).ptr);
}

template <class Number>
bool Parse(std::string_view text, Number& number) {
  while (text.starts_with(' ')) text.remove_prefix(1);
  while (text.ends_with(' ')) text.remove_suffix(1);
  // `from_chars` takes a minus sign but no plus.
  if (text.starts_with('+')) text.remove_prefix(1);
  const auto [end, error] = std::from_chars(text.begin(), text.end(), number);
  return error == std::errc() && end == text.end();
}

bool IsInteger(double real) {
  // The range comes first in meaning too: callers cast to `int64_t` after this test, which is
  // undefined outside it. NaN fails the comparisons.
  return real >= -kBeyondIntegers && real < kBeyondIntegers && real == std::trunc(real);
}

std::size_t CountCharacters(std::string_view text) {
  // Bytes of the form 10xxxxxx continue a UTF-8 character, so only the first byte of each is
  // counted.
  return std::ranges::count_if(text, [](char c) { return (c & 0xC0) != 0x80; });
}

/// Halves go away from zero, also those such as 1.005 that a double holds as a little less.
double Rounded(double real, int scale) {
  const double unit = std::pow(10.0, scale);
  const double units = real * unit;
  if (std::abs(units) >= kWholeDoubles || std::round(units) / unit == real) return real;
  // With 1.005 and scale 2, `units` is 100.49999999999999; one step away from zero makes it 100.5,
  // which rounds to 101 and gives 1.01. Doubling keeps the sign, so negative numbers step away
  // from zero as well.
  return std::round(std::nextafter(units, units * 2)) / unit;
}

Value ToDecimal(const Value& value, const DataType& type) {
  Value number = ToNumber(value);
  if (type.length == 0) return number;
  if (number.kind == Value::Kind::Real) number.real = Rounded(number.real, type.scale);
  const long double size =
      number.kind == Value::Kind::Real ? number.real : static_cast<long double>(number.integer);
  // Tested after rounding: numeric(5,2) leaves three digits before the point, so 999.99 fits, but
  // 999.996 has become 1000 and fails.
  if (std::abs(size) >= std::pow(10.0L, type.length - type.scale))
    ThrowConversionError(value, type.ToString());
  return number;
}

[[noreturn]] void ThrowTooLong(const DataType& type) {
  throw Error(Code::TooLong, "The value is too long for " + type.ToString());
}

Value Stored(const Value& value, const DataType& type, std::string& buffer) {
  const std::size_t limit = type.length > 0 ? type.length : SIZE_MAX;
  switch (const DomainInfo& info = type.Info(); info.family) {
    case Family::Any: break;
    case Family::Integer: {
      const std::int64_t number = ToInteger(value);
      if (number < info.least || number > info.most) ThrowConversionError(value, info.name);
      return Value::OfInteger(number);
    }
    case Family::Real:
      return type.domain == Domain::Decimal ? ToDecimal(value, type) : Value::OfReal(ToReal(value));
    case Family::Moment: {
      const Moment moment = ToMoment(value);
      if (!moment.date && type.domain != Domain::Time) ThrowConversionError(value, info.name);
      moment.Format(type.domain, buffer);
      return Value::OfText(buffer);
    }
    case Family::AnsiText:
    case Family::UnicodeText: {
      const std::string_view text = ToText(value, buffer);
      // A text never has more characters than bytes, so counting is needed only when the bytes
      // exceed the limit. "äöü" has 6 bytes and still fits varchar(3).
      if (text.size() > limit && CountCharacters(text) > limit) ThrowTooLong(type);
      // Called only for its exception; the stored text stays UTF-8. It gets a string of its own
      // because `text` may point into `buffer`.
      if (std::string unused; info.family == Family::AnsiText) EncodeAnsi(text, unused);
      return Value::OfText(text);
    }
    case Family::Bytes:
      if (value.IsNumber()) ThrowConversionError(value, info.name);
      if (value.data.size() > limit) ThrowTooLong(type);
      return Value::OfBytes(value.data);
  }
  return value;
}

}  // namespace

void ThrowConversionError(const Value& value, std::string_view target) {
  std::string buffer;
  std::string shown = "binary data";
  if (value.IsNumber()) shown = ToText(value, buffer);
  if (value.IsText()) shown = "'" + std::string(win::TruncateUtf8(value.data, kQuotedInErrors)) + "'";
  throw Error(Code::Conversion, "Cannot convert " + shown + " to " + std::string(target));
}

Value ToNumber(const Value& value) {
  if (value.IsNumber()) return value;
  // Integers are tried first because a double would turn "9007199254740993" into 9007199254740992.
  // A text beyond the integer range, or one such as "1e3", goes on to become a real number.
  if (std::int64_t integer = 0; value.IsText() && Parse(value.data, integer))
    return Value::OfInteger(integer);
  // `from_chars` also reads "inf" and "nan", which are no numbers here.
  if (double real = 0; value.IsText() && Parse(value.data, real) && std::isfinite(real))
    return Value::OfReal(real);
  ThrowConversionError(value, "a number");
}

std::int64_t ToInteger(const Value& value) {
  if (value.kind == Value::Kind::Integer) return value.integer;
  const Value number = ToNumber(value);
  if (number.kind == Value::Kind::Integer) return number.integer;
  // The least integer is also what a literal just below the range rounds to, and a text may have had more
  // digits than a double keeps.
  const bool rounded =
      value.IsText() ? std::abs(number.real) >= kWholeDoubles : number.real == -kBeyondIntegers;
  // The text "4503599627370496.4" would otherwise pass as whole, as its double has already lost
  // the fraction.
  if (!IsInteger(number.real) || rounded) ThrowConversionError(value, "an integer");
  return static_cast<std::int64_t>(number.real);
}

double ToReal(const Value& value) {
  if (value.kind == Value::Kind::Real) return value.real;
  const Value number = ToNumber(value);
  if (number.kind == Value::Kind::Real) return number.real;
  const auto real = static_cast<double>(number.integer);
  // An integer must survive the way to a double and back; 2^53 + 1 does not. `IsInteger` guards
  // the cast back, since the greatest integer becomes 2^63.
  if (!IsInteger(real) || static_cast<std::int64_t>(real) != number.integer)
    ThrowConversionError(value, "double");
  return real;
}

Moment ToMoment(const Value& value) {
  const std::optional<Moment> moment = Moment::Parse(value.data);
  if (!moment) ThrowConversionError(value, "a date or time");
  return *moment;
}

std::string_view ToText(const Value& value, std::string& buffer) {
  switch (value.kind) {
    case Value::Kind::Integer: return Format(value.integer, buffer);
    case Value::Kind::Real: return Format(value.real, buffer);
    case Value::Kind::Bytes:
      // The single byte 0xE9 is not valid UTF-8 and is decoded as ANSI, while 0xC3 0xA9 is taken
      // as UTF-8.
      return win::IsValidUtf8(value.data) ? value.data : DecodeAnsi(value.data, buffer);
    default: return value.data;
  }
}

std::string_view EncodeAnsi(std::string_view text, std::string& buffer) {
  if (win::IsAscii(text)) return text;
  const std::optional<win::AnsiString> ansi = win::TryToAnsi(text);
  if (!ansi) ThrowConversionError(Value::OfText(text), "8-bit text; it needs nchar or nvarchar");
  return buffer.assign(ansi->data(), ansi->size());
}

std::string_view DecodeAnsi(std::string_view bytes, std::string& buffer) {
  if (win::IsAscii(bytes)) return bytes;
  return buffer = win::FromAnsi({bytes.data(), bytes.size()});
}

Value ToStored(const Value& value, const DataType& type, std::string_view holder, std::string& buffer) {
  if (value.IsNull()) return value;
  try {
    return Stored(value, type, buffer);
  } catch (const Error& error) {
    if (holder.empty()) throw;
    // The code is kept, so a caller can still tell `TooLong` from `Conversion`.
    throw Error(error.GetCode(), std::string(holder) + ": " + error.what());
  }
}

Value ToComparable(const Value& value, const DataType& type, std::string& buffer) {
  if (ComparesAsItIs(value)) return value;
  // SQLite sorts every blob after every text, so bytes left as they are would never equal a stored
  // text.
  if (value.kind == Value::Kind::Bytes && type.IsText()) return Value::OfText(ToText(value, buffer));
  if (!value.IsText()) return value;
  if (type.Is(Family::Bytes)) return Value::OfBytes(value.data);
  if (!type.Is(Family::Moment)) return value;
  const std::optional<Moment> moment = Moment::Parse(value.data);
  if (!moment || (!moment->date && type.domain != Domain::Time)) ThrowConversionError(value, type.ToString());
  // A time of day stays on, as it lies between that date and the next.
  const bool betweenDates = type.domain == Domain::Date && moment->time.count() != 0;
  // Without its time, a value of 10:00 on some day would equal the stored date of that day.
  moment->Format(betweenDates ? Domain::Timestamp : type.domain, buffer);
  return Value::OfText(buffer);
}

}  // namespace embedded

/*
 * Turns values into text and text into values without consulting the locale. Both number parsers
 * share `ParseNumber`, which trims and insists that the whole text is used up, and they answer
 * nothing on bad input; only `Format` raises. The trimming functions return views into the
 * caller's text, which must outlive them.
 */
#include "platform/rtl/Text.h"

#include <algorithm>
#include <array>
#include <charconv>
#include <cmath>

#include "platform/rtl/Exception.h"

namespace vcl {
namespace {

// Without the cast, bytes from 128 up would be negative where `char` is signed, and letters of
// UTF-8 text would count as blanks.
bool IsBlank(char c) { return static_cast<unsigned char>(c) <= ' '; }
bool IsDigit(char c) { return c >= '0' && c <= '9'; }
char Lower(char c) { return c >= 'A' && c <= 'Z' ? static_cast<char>(c - 'A' + 'a') : c; }
bool IsLetter(char c) { return Lower(c) >= 'a' && Lower(c) <= 'z'; }

template <class Number>
std::optional<Number> ParseNumber(std::string_view text) {
  text = Trim(text);
  // `from_chars` accepts no plus sign, so one is dropped here. In "+-5" it is kept, which makes
  // the parse fail instead of giving -5.
  if (text.starts_with('+') && !text.starts_with("+-")) text.remove_prefix(1);
  Number number{};
  const char* end = text.data() + text.size();
  const std::from_chars_result result = std::from_chars(text.data(), end, number);
  // "12x" stops before the end and an empty text has no digits; both give nothing, as does a
  // number too large for the type.
  if (result.ec != std::errc() || result.ptr != end) return std::nullopt;
  return number;
}

}  // namespace

std::string Format(std::string_view format, std::initializer_list<TFormatArg> args) {
  std::string result;
  const TFormatArg* next = args.begin();
  for (std::string_view rest = format; !rest.empty();) {
    const bool isPlaceholder = rest.starts_with("%s") || rest.starts_with("%d");
    // For "%%" one sign is copied here and two are skipped below. Any other "%" is copied as it
    // stands, and arguments left over are ignored. Inserted text is not searched for placeholders,
    // since only `format` is scanned.
    if (!isPlaceholder)
      result += rest.front();
    else if (next != args.end())
      result += next++->Text;
    else
      throw EConvertError("Too few arguments for the format " + QuotedStr(format));
    rest.remove_prefix(isPlaceholder || rest.starts_with("%%") ? 2 : 1);
  }
  return result;
}

std::string_view Trim(std::string_view text) {
  while (!text.empty() && IsBlank(text.front())) text.remove_prefix(1);
  return TrimRight(text);
}

std::string_view TrimRight(std::string_view text) {
  while (!text.empty() && IsBlank(text.back())) text.remove_suffix(1);
  return text;
}

std::size_t FindText(std::string_view text, std::string_view part) {
  // Adding on the left avoids an unsigned subtraction that would wrap when `part` is the longer
  // one. An empty `part` is found at 0.
  for (std::size_t start = 0; start + part.size() <= text.size(); ++start)
    if (std::ranges::equal(text.substr(start, part.size()), part, {}, Lower, Lower)) return start;
  return std::string_view::npos;
}

std::string QuotedStr(std::string_view text, char quote) {
  std::string result(1, quote);
  // it's becomes 'it''s'.
  for (const char c : text) result.append(c == quote ? 2 : 1, c);
  return result += quote;
}

bool IsValidIdent(std::string_view text) {
  return !text.empty() && !IsDigit(text.front()) &&
         std::ranges::all_of(text, [](char c) { return IsLetter(c) || IsDigit(c) || c == '_'; });
}

std::optional<std::int64_t> TryStrToInt64(std::string_view text) { return ParseNumber<std::int64_t>(text); }

std::optional<double> TryStrToFloat(std::string_view text) {
  const std::optional<double> number = ParseNumber<double>(text);
  // `from_chars` also reads "inf" and "nan", which are refused here.
  return number && std::isfinite(*number) ? number : std::nullopt;
}

std::string FloatToStr(double value) {
  // Zero needs its own test, as it lies below 1e-5. So 0.00001 and 123.5 are written plainly, and
  // 1e15 as "1e+15". Within these limits the longest result fits the 32 characters.
  const bool isPlain = value == 0 || (std::abs(value) >= 1e-5 && std::abs(value) < 1e15);
  const auto notation = isPlain ? std::chars_format::fixed : std::chars_format::scientific;
  std::array<char, 32> text{};
  return {text.data(), std::to_chars(text.data(), text.data() + text.size(), value, notation).ptr};
}

}  // namespace vcl

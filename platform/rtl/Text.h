#pragma once

/// Formatting, trimming, quoting, and numbers as text. Numbers are written with a point in every locale.

#include <concepts>
#include <cstdint>
#include <initializer_list>
#include <optional>
#include <string>
#include <string_view>

namespace vcl {

/// An argument of `Format`: a text or an integer.
struct TFormatArg {
  TFormatArg(const char* text) : Text(text) {}
  TFormatArg(std::string_view text) : Text(text) {}
  TFormatArg(std::string text) : Text(std::move(text)) {}
  TFormatArg(std::integral auto number) : Text(std::to_string(number)) {}

  std::string Text;
};

/// Puts the arguments in place of each "%s" and "%d"; "%%" is a percent sign. Too few raise `EConvertError`.
std::string Format(std::string_view format, std::initializer_list<TFormatArg> args);

/// Without the blanks and control characters at both ends, or at the end.
std::string_view Trim(std::string_view text);
std::string_view TrimRight(std::string_view text);

/// Where `part` first occurs in `text`, ASCII letters compared without regard to case; else `npos`.
std::size_t FindText(std::string_view text, std::string_view part);

/// `text` between two `quote` characters, with those inside it doubled.
std::string QuotedStr(std::string_view text, char quote = '\'');

/// ASCII letters, digits and underscores, and no digit first.
bool IsValidIdent(std::string_view text);

/// Nothing unless the whole text, but for blanks around it, is such a number, and a finite one.
std::optional<std::int64_t> TryStrToInt64(std::string_view text);
std::optional<double> TryStrToFloat(std::string_view text);

/// The fewest digits that read back as the same value; with an exponent only below 1e-5 and from 1e15.
std::string FloatToStr(double value);

}  // namespace vcl

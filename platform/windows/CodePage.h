#pragma once

/// 8-bit text. ANSI is Windows-1252 and OEM is code page 850; everywhere else, `std::string` is UTF-8.

#include <optional>
#include <span>
#include <string>
#include <string_view>

namespace win {

struct AnsiTraits : std::char_traits<char> {};

/// 8-bit text has types of its own, so that the compiler refuses to mix it with UTF-8.
using AnsiString = std::basic_string<char, AnsiTraits>;
using AnsiView = std::basic_string_view<char, AnsiTraits>;

bool IsAscii(std::string_view bytes);

/// A character that ANSI lacks becomes one "?".
AnsiString ToAnsi(std::string_view text);
/// Nothing when a character would be lost.
std::optional<AnsiString> TryToAnsi(std::string_view text);

/// Every one of the 256 bytes gives a character that `ToAnsi` turns back into it.
std::string FromAnsi(AnsiView text);

/// Convert in place, byte for byte. A character that the other code page lacks takes one of the bytes left
/// over, so each function undoes the other.
void CharToOem(std::span<char> text);
void OemToChar(std::span<char> text);

}  // namespace win

#pragma once

/// UTF-8 and UTF-16. A malformed sequence converts to U+FFFD; nothing here raises.

#include <cstddef>
#include <string>
#include <string_view>

namespace win {

std::u16string ToUtf16(std::string_view text);
std::string FromUtf16(std::u16string_view text);

/// The length of `ToUtf16(text)`, in code units.
std::size_t Utf16Length(std::string_view text);

/// The longest start of `text` that has at most `bytes` bytes and ends between characters.
std::string_view TruncateUtf8(std::string_view text, std::size_t bytes);

bool IsValidUtf8(std::string_view bytes);

}  // namespace win

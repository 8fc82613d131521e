#pragma once

/// UTF-8 and UTF-16. A malformed sequence converts to U+FFFD; nothing here raises.

#include <cstddef>
#include <span>
#include <string>
#include <string_view>

namespace win {

std::u16string ToUtf16(std::string_view text);
std::string FromUtf16(std::u16string_view text);

// The same for code units in unaligned bytes.

/// Writes the characters that `units` has room for, and answers how many bytes they took.
std::size_t ToUtf16(std::string_view text, std::span<std::byte> units);
/// An odd last byte is left out.
std::string FromUtf16(std::span<const std::byte> units);

/// The length of `ToUtf16(text)`, in code units.
std::size_t Utf16Length(std::string_view text);

/// The longest start of `text` that has at most `bytes` bytes and ends between characters.
std::string_view TruncateUtf8(std::string_view text, std::size_t bytes);

bool IsValidUtf8(std::string_view bytes);

}  // namespace win

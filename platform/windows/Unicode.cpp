#include "platform/windows/Unicode.h"

#include <unicode/utf16.h>
#include <unicode/utf8.h>

#include <cstdint>
#include <cstring>

#include "platform/windows/CodePage.h"

namespace win {
namespace {

/// The character at `position`, which moves past it.
UChar32 NextCharacter(std::string_view text, std::size_t& position) {
  UChar32 character = 0;
  U8_NEXT_OR_FFFD(text, position, text.size(), character);
  return character;
}

struct UnalignedUnits {
  std::size_t size() const { return Bytes.size() / sizeof(char16_t); }
  char16_t operator[](std::size_t index) const {
    char16_t unit = 0;
    std::memcpy(&unit, &Bytes[index * sizeof unit], sizeof unit);
    return unit;
  }

  std::span<const std::byte> Bytes;
};

std::string FromUnits(auto text) {
  std::string result(text.size() * 3, '\0');
  std::size_t length = 0;
  for (std::size_t i = 0; i < text.size();) {
    UChar32 character = 0;
    U16_NEXT_OR_FFFD(text, i, text.size(), character);
    U8_APPEND_UNSAFE(result, length, character);
  }
  result.resize(length);
  return result;
}

}  // namespace

std::u16string ToUtf16(std::string_view text) {
  std::u16string result(text.size(), u'\0');
  std::size_t length = 0;
  for (std::size_t i = 0; i < text.size();) {
    const UChar32 character = NextCharacter(text, i);
    U16_APPEND_UNSAFE(result, length, character);
  }
  result.resize(length);
  return result;
}

std::size_t ToUtf16(std::string_view text, std::span<std::byte> units) {
  std::size_t used = 0;
  for (std::size_t i = 0; i < text.size();) {
    const UChar32 character = NextCharacter(text, i);
    char16_t pair[U16_MAX_LENGTH];
    std::size_t length = 0;
    U16_APPEND_UNSAFE(pair, length, character);
    const std::size_t size = length * sizeof(char16_t);
    if (used + size > units.size()) break;
    std::memcpy(&units[used], pair, size);
    used += size;
  }
  return used;
}

std::string FromUtf16(std::u16string_view text) { return FromUnits(text); }

std::string FromUtf16(std::span<const std::byte> units) { return FromUnits(UnalignedUnits{units}); }

std::size_t Utf16Length(std::string_view text) {
  if (IsAscii(text)) return text.size();
  std::size_t length = 0;
  for (std::size_t i = 0; i < text.size();) length += U16_LENGTH(NextCharacter(text, i));
  return length;
}

std::string_view TruncateUtf8(std::string_view text, std::size_t bytes) {
  if (text.size() <= bytes) return text;
  std::size_t end = bytes;
  while (end > 0 && bytes - end < U8_MAX_LENGTH - 1 && U8_IS_TRAIL(text[end])) --end;
  return text.substr(0, end);
}

bool IsValidUtf8(std::string_view bytes) {
  if (IsAscii(bytes)) return true;
  UChar32 character = 0;
  for (std::size_t i = 0; i < bytes.size() && character >= 0;) U8_NEXT(bytes, i, bytes.size(), character);
  return character >= 0;
}

}  // namespace win

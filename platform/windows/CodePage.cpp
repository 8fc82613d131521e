#include "platform/windows/CodePage.h"

#include <unicode/ucnv.h>
#include <unicode/utf8.h>

#include <algorithm>
#include <array>
#include <cstdint>
#include <stdexcept>

namespace win {
namespace {

/// The characters of the bytes 128 to 255. Below those, both code pages are ASCII.
using UpperHalf = std::array<char16_t, 128>;

UpperHalf ReadCodePage(const char* name) {
  UErrorCode status = U_ZERO_ERROR;
  const icu::LocalUConverterPointer converter(ucnv_open(name, &status));
  std::array<char, 128> bytes{};
  for (std::size_t i = 0; i < bytes.size(); ++i) bytes[i] = static_cast<char>(128 + i);
  UpperHalf characters{};
  ucnv_toUChars(converter.getAlias(), characters.data(), 128, bytes.data(), 128, &status);
  if (U_FAILURE(status)) throw std::runtime_error(std::string("The code page ") + name + " is not available");
  return characters;
}

const UpperHalf& Ansi() {
  static const UpperHalf characters = ReadCodePage("windows-1252");
  return characters;
}

char AnsiByte(UChar32 character) {
  if (character >= 0 && character < 128) return static_cast<char>(character);
  const UpperHalf& ansi = Ansi();
  if (character >= 128 && character < 256 && ansi[character - 128] == character)
    return static_cast<char>(character);
  const auto found = std::ranges::find(ansi, character);
  return found == ansi.end() ? '?' : static_cast<char>(128 + (found - ansi.begin()));
}

/// Pairs the upper halves of the two code pages one to one.
struct OemTables {
  std::array<char, 128> ToOem{};
  std::array<char, 128> ToAnsi{};

  OemTables() {
    const UpperHalf oem = ReadCodePage("ibm-850");
    for (std::size_t a = 0; a < 128; ++a)
      if (const auto found = std::ranges::find(oem, Ansi()[a]); found != oem.end())
        Pair(a, found - oem.begin());
    for (std::size_t a = 0; a < 128; ++a)
      if (!ToOem[a]) Pair(a, std::ranges::find(ToAnsi, '\0') - ToAnsi.begin());
  }

  void Pair(std::size_t ansi, std::size_t oem) {
    ToOem[ansi] = static_cast<char>(128 + oem);
    ToAnsi[oem] = static_cast<char>(128 + ansi);
  }
};

void Translate(std::span<char> text, std::array<char, 128> OemTables::*table) {
  static const OemTables tables;
  for (char& c : text)
    if (const auto byte = static_cast<std::uint8_t>(c); byte >= 128) c = (tables.*table)[byte - 128];
}

}  // namespace

AnsiString ToAnsi(std::string_view text) {
  if (IsAscii(text)) return {text.data(), text.size()};
  AnsiString result;
  result.reserve(text.size());
  for (std::size_t i = 0; i < text.size();) {
    UChar32 character = 0;
    U8_NEXT(text, i, text.size(), character);
    result += AnsiByte(character);
  }
  return result;
}

std::optional<AnsiString> TryToAnsi(std::string_view text) {
  AnsiString ansi = ToAnsi(text);
  if (std::ranges::count(ansi, '?') != std::ranges::count(text, '?')) return std::nullopt;
  return ansi;
}

std::string FromAnsi(AnsiView text) {
  if (IsAscii({text.data(), text.size()})) return {text.data(), text.size()};
  std::string result(text.size() * 3, '\0');
  std::size_t length = 0;
  for (const char c : text) {
    const auto byte = static_cast<std::uint8_t>(c);
    U8_APPEND_UNSAFE(result, length, byte < 128 ? byte : Ansi()[byte - 128]);
  }
  result.resize(length);
  return result;
}

void CharToOem(std::span<char> text) { Translate(text, &OemTables::ToOem); }

void OemToChar(std::span<char> text) { Translate(text, &OemTables::ToAnsi); }

}  // namespace win

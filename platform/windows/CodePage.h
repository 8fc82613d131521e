#pragma once

/// 8-bit text. ANSI is Windows-1252 and OEM is code page 850; everywhere else, `std::string` is UTF-8.

#include <cstdint>
#include <cstring>
#include <optional>
#include <span>
#include <string>
#include <string_view>

#if defined(__SSE2__)
#include <emmintrin.h>
#endif

namespace win {

struct AnsiTraits : std::char_traits<char> {};

/// 8-bit text has types of its own, so that the compiler refuses to mix it with UTF-8.
using AnsiString = std::basic_string<char, AnsiTraits>;
using AnsiView = std::basic_string_view<char, AnsiTraits>;

namespace detail {

#if defined(__SSE2__)
/// `ScanAscii` for a text of 16 bytes or more, 16 at a time; the last block may overlap the one before it. A
/// zero byte compares equal to zero, which gives a byte with the top bit set.
template <bool zeroRefused>
inline bool ScanAsciiBlocks(std::string_view bytes) {
  __m128i bits = _mm_setzero_si128();
  const auto add = [&](std::size_t at) {
    const __m128i block = _mm_loadu_si128(reinterpret_cast<const __m128i*>(bytes.data() + at));
    bits = _mm_or_si128(bits, block);
    if constexpr (zeroRefused) bits = _mm_or_si128(bits, _mm_cmpeq_epi8(block, _mm_setzero_si128()));
  };
  for (std::size_t at = 0; at < bytes.size() - 16; at += 16) add(at);
  add(bytes.size() - 16);
  return _mm_movemask_epi8(bits) == 0;
}
#endif

/// Whether no byte has its top bit set and, when `zeroRefused`, none is zero. A word at a time: of a word
/// whose bytes have no top bit, `word - 0x0101...` has one exactly when a byte is zero, which borrows. A
/// longer text goes in blocks where the processor has them, as most names and cities are longer than a word.
template <bool zeroRefused>
inline bool ScanAscii(std::string_view bytes) {
#if defined(__SSE2__)
  if (bytes.size() >= 16) return ScanAsciiBlocks<zeroRefused>(bytes);
#endif
  std::uint64_t bits = 0;
  const auto add = [&](auto word, std::size_t at) {
    using Word = decltype(word);
    std::memcpy(&word, bytes.data() + at, sizeof word);
    bits |= word;
    if constexpr (zeroRefused) bits |= static_cast<Word>(word - static_cast<Word>(0x0101010101010101));
  };
  // The last word may overlap the one before it.
  if (bytes.size() >= 8) {
    for (std::size_t at = 0; at < bytes.size() - 8; at += 8) add(std::uint64_t{}, at);
    add(std::uint64_t{}, bytes.size() - 8);
  } else if (bytes.size() >= 4) {
    add(std::uint32_t{}, 0);
    add(std::uint32_t{}, bytes.size() - 4);
  } else {
    for (const char c : bytes) bits |= zeroRefused && c == '\0' ? 0x80 : static_cast<std::uint8_t>(c);
  }
  return (bits & 0x8080808080808080) == 0;
}

}  // namespace detail

inline bool IsAscii(std::string_view bytes) { return detail::ScanAscii<false>(bytes); }

/// As `IsAscii`, and false for a text with a zero character too, in the one pass.
inline bool IsAsciiWithoutZero(std::string_view bytes) { return detail::ScanAscii<true>(bytes); }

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

#pragma once

/// How a result keeps its values: one after another, each a tag byte and what that tag needs, unaligned. A
/// row is `width` of them, and every reader walks it the same way.

#include <cstddef>
#include <cstdint>
#include <cstring>
#include <string_view>
#include <utility>

#include "embedded/values/Value.h"

namespace embedded::packed {

/// The byte before each value.
namespace Tag {
enum : std::uint8_t {
  Null,
  Int16,
  Int32,
  Int64,
  Real,
  Text,       ///< A 32-bit length, then the text: one that is long, not all ASCII, or holds a zero character.
  Bytes,      ///< The same.
  Jump,       ///< The rows go on at the start of the next chunk.
  ShortText,  ///< This and all above it: an ASCII text without zero bytes, whose length is the difference.
};
}

inline constexpr std::size_t kLongestShortText = 255 - Tag::ShortText;
/// The most that a value takes besides its text or bytes.
inline constexpr std::size_t kHead = 1 + sizeof(std::int64_t);

template <class T>
char* Put(char* at, std::uint8_t tag, T value) {
  *at = static_cast<char>(tag);
  std::memcpy(at + 1, &value, sizeof value);
  return at + 1 + sizeof value;
}

template <class T>
T Take(const char*& at) {
  T value;
  std::memcpy(&value, std::exchange(at, at + sizeof value), sizeof value);
  return value;
}

/// Copies `text` to `to` and tells whether it is ASCII without a zero character, in the one pass: a word at a
/// time, the last word overlapping the one before it, as `win::IsAsciiWithoutZero` looks. In line, as each
/// text of each row comes this way.
[[gnu::always_inline]] inline bool CopyTellingAscii(char* to, std::string_view text) {
  std::uint64_t bits = 0;
  const auto move = [&](auto word, std::size_t at) {
    using Word = decltype(word);
    std::memcpy(&word, text.data() + at, sizeof word);
    std::memcpy(to + at, &word, sizeof word);
    // Of a word whose bytes have no top bit, `word - 0x0101...` has one exactly when a byte is zero.
    bits |= word | static_cast<Word>(word - static_cast<Word>(0x0101010101010101));
  };
  if (const std::size_t size = text.size(); size >= 8) {
    for (std::size_t at = 0; at < size - 8; at += 8) move(std::uint64_t{}, at);
    move(std::uint64_t{}, size - 8);
  } else if (size >= 4) {
    move(std::uint32_t{}, 0);
    move(std::uint32_t{}, size - 4);
  } else {
    for (std::size_t at = 0; at < size; ++at) move(std::uint8_t{}, at);
  }
  return (bits & 0x8080808080808080) == 0;
}

/// For `Pack`, of a text copied after a one-byte head that turned out not to be a short text: moves it along
/// to make room for its length, and gives the end. Out of the way, as it is seldom needed.
[[gnu::cold]] inline char* LengthenTextHead(char* at, std::size_t size) {
  std::memmove(at + 1 + sizeof(std::uint32_t), at + 1, size);
  return Put<std::uint32_t>(at, Tag::Text, size) + size;
}

/// As the `Pack` that follows, for a writer that makes room as it goes: `room(at, bytes)` gives where `kHead
/// + bytes + 1` bytes fit, `at` or elsewhere, and the value goes there. Each kind of value asks for itself,
/// so that the kinds are told apart once, and a writer in line that has just told them apart need not again.
template <class Room>
[[gnu::always_inline]] inline char* Pack(char* at, const Value& value, Room room) {
  switch (value.kind) {
    case Value::Kind::Null:
      at = room(at, 0);
      *at = Tag::Null;
      return at + 1;
    case Value::Kind::Integer:
      at = room(at, 0);
      if (std::in_range<std::int16_t>(value.integer)) return Put<std::int16_t>(at, Tag::Int16, value.integer);
      if (std::in_range<std::int32_t>(value.integer)) return Put<std::int32_t>(at, Tag::Int32, value.integer);
      return Put(at, Tag::Int64, value.integer);
    case Value::Kind::Real: return Put(room(at, 0), Tag::Real, value.real);
    default:
      at = room(at, value.data.size());
      if (const std::size_t size = value.data.size(); value.IsText() && size <= kLongestShortText) {
        if (CopyTellingAscii(at + 1, value.data)) {
          *at = static_cast<char>(Tag::ShortText + size);
          return at + 1 + size;
        }
        return LengthenTextHead(at, size);
      }
      at = Put<std::uint32_t>(at, value.IsText() ? Tag::Text : Tag::Bytes, value.data.size());
      return at + value.data.copy(at, value.data.size());
  }
}

/// Writes `value` at `at`, which has room for `kHead` bytes and its data, and gives the end. A short text is
/// checked for ASCII as it is copied, so that whoever writes it out again knows without a look of its own.
/// In line, as it is the body of each row's loop.
[[gnu::always_inline]] inline char* Pack(char* at, const Value& value) {
  return Pack(at, value, [](char* start, std::size_t) { return start; });
}

/// The value at `at`, which is moved past it. Its data stays where it is packed.
inline Value Unpack(const char*& at) {
  const auto data = [&](std::size_t size) { return std::string_view(std::exchange(at, at + size), size); };
  const auto tag = Take<std::uint8_t>(at);
  switch (tag) {
    case Tag::Null: return {};
    case Tag::Int16: return Value::OfInteger(Take<std::int16_t>(at));
    case Tag::Int32: return Value::OfInteger(Take<std::int32_t>(at));
    case Tag::Int64: return Value::OfInteger(Take<std::int64_t>(at));
    case Tag::Real: return Value::OfReal(Take<double>(at));
    case Tag::Text: return Value::OfText(data(Take<std::uint32_t>(at)));
    case Tag::Bytes: return Value::OfBytes(data(Take<std::uint32_t>(at)));
    default: return Value::OfText(data(tag - Tag::ShortText));
  }
}

}  // namespace embedded::packed

#pragma once

/// Values in packed, unaligned bytes.

#include <cassert>
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <span>
#include <string_view>
#include <type_traits>
#include <vector>

#include "platform/windows/CodePage.h"

namespace vcl {

using TBytes = std::vector<std::byte>;
using ByteSpan = std::span<std::byte>;
using ByteView = std::span<const std::byte>;

/// The value at the start of `bytes`.
template <class T>
requires std::is_trivially_copyable_v<T> T Load(ByteView bytes) {
  assert(bytes.size() >= sizeof(T));
  T value;
  std::memcpy(&value, bytes.data(), sizeof value);
  return value;
}

/// Puts `value` at the start of `bytes`.
template <class T>
requires std::is_trivially_copyable_v<T>
void Store(ByteSpan bytes, const T& value) {
  assert(bytes.size() >= sizeof(T));
  std::memcpy(bytes.data(), &value, sizeof value);
}

namespace detail {

/// Copies `count` bytes, from 4 to 32, as two pieces of a fixed size that may overlap: without a call, as a
/// row's indicators and most texts are that short. Both are read before either is written.
inline void CopyShort(std::byte* target, const std::byte* source, std::size_t count) {
  const auto pieces = [&]<std::size_t size>() {
    unsigned char first[size];
    unsigned char last[size];
    std::memcpy(first, source, size);
    std::memcpy(last, source + count - size, size);
    std::memcpy(target, first, size);
    std::memcpy(target + count - size, last, size);
  };
  if (count >= 16)
    pieces.template operator()<16>();
  else if (count >= 8)
    pieces.template operator()<8>();
  else
    pieces.template operator()<4>();
}

}  // namespace detail

/// Copies as much of `source` as `target` has room for, and answers how much that was.
inline std::size_t CopyBytes(ByteView source, ByteSpan target) {
  const std::size_t count = source.size() < target.size() ? source.size() : target.size();
  if (count >= 4 && count <= 32)
    detail::CopyShort(target.data(), source.data(), count);
  else if (count > 0)
    std::memcpy(target.data(), source.data(), count);
  return count;
}

/// Of bytes that keep their own length, as a 16-bit count before them: those that it counts, and no more than
/// follow it.
inline ByteView CountedBytes(ByteView area) {
  const ByteView room = area.subspan(sizeof(std::uint16_t));
  const std::uint16_t count = Load<std::uint16_t>(area);
  return room.first(count < room.size() ? count : room.size());
}

/// Puts `source` at `position`. The target grows as needed, with zero bytes in any gap.
void WriteAt(TBytes& target, std::size_t position, ByteView source);

/// The bytes of a string or string view of any width, without a terminator.
ByteView BytesOf(const auto& text) { return std::as_bytes(std::span(text.data(), text.size())); }

inline std::span<char> CharsOf(ByteSpan bytes) {
  return {reinterpret_cast<char*>(bytes.data()), bytes.size()};
}

/// All of `bytes` as UTF-8 or as 8-bit text.
inline std::string_view Utf8Of(ByteView bytes) {
  return {reinterpret_cast<const char*>(bytes.data()), bytes.size()};
}
inline win::AnsiView AnsiOf(ByteView bytes) {
  return {reinterpret_cast<const char*>(bytes.data()), bytes.size()};
}

/// The bytes before the first zero byte; all of them when there is none.
inline ByteView UpToZero(ByteView bytes) {
  return bytes.empty() ? bytes : bytes.first(strnlen(Utf8Of(bytes).data(), bytes.size()));
}

}  // namespace vcl

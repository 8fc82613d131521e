#pragma once

/// Memory for large values. In ordinary pages, the first touch of each costs many times what filling it does.

#include <algorithm>
#include <cstddef>

namespace win {

inline constexpr std::size_t kHugePage = 2 << 20;

/// Asks for huge pages in as much of a block as whole ones cover, before it is written. The system may
/// refuse.
void PreferHugePages(void* block, std::size_t size);

/// Makes room for `size` bytes in a string or a vector of bytes. One that must grow at least doubles.
template <class Buffer>
void Reserve(Buffer& buffer, std::size_t size) {
  if (size <= buffer.capacity()) return;
  Buffer larger;
  larger.reserve(std::max(size, 2 * buffer.capacity()));
  PreferHugePages(larger.data(), larger.capacity());
  larger.assign(buffer.begin(), buffer.end());
  buffer.swap(larger);
}

}  // namespace win

#pragma once

#include <cstddef>
#include <span>

namespace win {

/// Zeroed pages that may be read, written and executed. Throws `std::system_error` when they are refused.
class ExecutableMemory {
 public:
  explicit ExecutableMemory(std::size_t size);
  ~ExecutableMemory();
  ExecutableMemory(const ExecutableMemory&) = delete;
  ExecutableMemory& operator=(const ExecutableMemory&) = delete;

  std::span<std::byte> Bytes() const { return FBytes; }

 private:
  std::span<std::byte> FBytes;
};

}  // namespace win

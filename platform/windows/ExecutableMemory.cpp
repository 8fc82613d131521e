#include "platform/windows/ExecutableMemory.h"

#include <sys/mman.h>

#include <cerrno>
#include <system_error>

namespace win {

ExecutableMemory::ExecutableMemory(std::size_t size) {
  void* pages = mmap(nullptr, size, PROT_READ | PROT_WRITE | PROT_EXEC, MAP_PRIVATE | MAP_ANONYMOUS, -1, 0);
  if (pages == MAP_FAILED) throw std::system_error(errno, std::generic_category(), "No executable memory");
  FBytes = {static_cast<std::byte*>(pages), size};
}

ExecutableMemory::~ExecutableMemory() { munmap(FBytes.data(), FBytes.size()); }

}  // namespace win

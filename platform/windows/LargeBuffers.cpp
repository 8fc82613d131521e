#include "platform/windows/LargeBuffers.h"

#include <sys/mman.h>

#include <memory>

namespace win {

void PreferHugePages(void* block, std::size_t size) {
  if (block && std::align(kHugePage, kHugePage, block, size))
    madvise(block, size - size % kHugePage, MADV_HUGEPAGE);
}

}  // namespace win

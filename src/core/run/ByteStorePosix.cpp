#include <sys/mman.h>

#include "run/ByteStore.h"

namespace vostrel {

void ByteStore::AdviseBlock(std::uint8_t* block, std::size_t size) {
  // A block of one huge page, aligned to it: backed by that page where the
  // kernel has transparent huge pages (ignored where it has not).
  ::madvise(block, size, MADV_HUGEPAGE);
}

}  // namespace vostrel

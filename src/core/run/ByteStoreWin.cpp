#include "run/ByteStore.h"

namespace vostrel {

// Windows gives large pages only through VirtualAlloc(MEM_LARGE_PAGES) to a
// process that holds the right to lock pages in memory, which a desktop
// program does not; there is nothing to tell it about a block.
void ByteStore::AdviseBlock(std::uint8_t*, std::size_t) {}

}  // namespace vostrel

#include "run/ByteStore.h"

#include <algorithm>
#include <cstring>
#include <new>

namespace vostrel {

namespace {
// Large enough that the allocator maps each block on its own and gives it
// back whole; small enough that the last block wastes little of the bound.
// One huge page where the system has them: filling the store then costs a
// few page faults instead of one per 4 KB, which on a virtual machine cost
// more than reading the key files again.
constexpr std::size_t kBlockSize = std::size_t{2} << 20;

std::uint8_t* NewBlock(std::size_t size) {
  return static_cast<std::uint8_t*>(::operator new (size, std::align_val_t{kBlockSize}));
}
}  // namespace

void ByteStore::BlockDeleter::operator()(std::uint8_t* block) const {
  ::operator delete (block, std::align_val_t{kBlockSize});
}

std::span<const std::uint8_t> ByteStore::Keep(std::span<const std::uint8_t> bytes) {
  if (bytes.empty()) return {};
  if (blockSize_ - used_ < bytes.size()) {
    // The rest of the last block stays unused; a new one is made when the
    // bound leaves room for it.
    if (bound_ <= allocated_) return {};
    const std::size_t size = std::min(std::max(kBlockSize, bytes.size()), bound_ - allocated_);
    if (size < bytes.size()) return {};
    blocks_.emplace_back(NewBlock(size));
    if (size == kBlockSize) AdviseBlock(blocks_.back().get(), size);
    allocated_ += size;
    blockSize_ = size;
    used_ = 0;
  }
  std::uint8_t* at = blocks_.back().get() + used_;
  std::memcpy(at, bytes.data(), bytes.size());
  used_ += bytes.size();
  return {at, bytes.size()};
}

void ByteStore::Reset(std::size_t bound) {
  decltype(blocks_)().swap(blocks_);
  bound_ = bound;
  allocated_ = 0;
  blockSize_ = 0;
  used_ = 0;
}

}  // namespace vostrel

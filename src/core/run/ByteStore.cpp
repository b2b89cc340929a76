#include "run/ByteStore.h"

#include <algorithm>
#include <cstring>

namespace vostrel {

namespace {
// Large enough that the allocator maps each block on its own and gives it
// back whole; small enough that the last block wastes little of the bound.
constexpr std::size_t kBlockSize = std::size_t{1} << 20;
}  // namespace

std::span<const std::uint8_t> ByteStore::Keep(std::span<const std::uint8_t> bytes) {
  if (bytes.empty()) return {};
  if (blockSize_ - used_ < bytes.size()) {
    // The rest of the last block stays unused; a new one is made when the
    // bound leaves room for it.
    if (bound_ <= allocated_) return {};
    const std::size_t size = std::min(std::max(kBlockSize, bytes.size()), bound_ - allocated_);
    if (size < bytes.size()) return {};
    blocks_.push_back(std::make_unique_for_overwrite<std::uint8_t[]>(size));
    allocated_ += size;
    blockSize_ = size;
    used_ = 0;
  }
  std::uint8_t* at = blocks_.back().get() + used_;
  std::memcpy(at, bytes.data(), bytes.size());
  used_ += bytes.size();
  return {at, bytes.size()};
}

std::span<const std::uint8_t> ByteStore::Adopt(std::vector<std::uint8_t>& bytes) {
  if (bytes.empty() || bound_ < allocated_ || bound_ - allocated_ < bytes.capacity()) return {};
  allocated_ += bytes.capacity();
  // Moving a vector keeps its buffer where it is: the span stays valid.
  adopted_.push_back(std::move(bytes));
  bytes = {};
  return {adopted_.back().data(), adopted_.back().size()};
}

void ByteStore::Reset(std::size_t bound) {
  std::vector<std::unique_ptr<std::uint8_t[]>>().swap(blocks_);
  std::vector<std::vector<std::uint8_t>>().swap(adopted_);
  bound_ = bound;
  allocated_ = 0;
  blockSize_ = 0;
  used_ = 0;
}

}  // namespace vostrel

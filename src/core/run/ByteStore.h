#pragma once
// The bytes of many small files kept in a few large blocks, up to a bound:
// no allocation per file, nothing of the bound lost to the allocator's
// bookkeeping, and all of it handed back at once.
#include <cstddef>
#include <cstdint>
#include <memory>
#include <span>
#include <vector>

namespace vostrel {

class ByteStore {
 public:
  // bound: the most bytes the blocks may take together.
  explicit ByteStore(std::size_t bound = 0) : bound_(bound) {}

  // A copy of bytes that lives until Reset; an empty span when it does not
  // fit within the bound (or bytes is empty).
  std::span<const std::uint8_t> Keep(std::span<const std::uint8_t> bytes);
  // Lets go of every block and starts over with a new bound.
  void Reset(std::size_t bound);

  // Bytes taken by the blocks so far.
  std::size_t Allocated() const { return allocated_; }

 private:
  // Tells the system how the block will be used, where it can be told
  // (ByteStorePosix.cpp, ByteStoreWin.cpp); only a hint.
  static void AdviseBlock(std::uint8_t* block, std::size_t size);

  std::size_t bound_;
  struct BlockDeleter {
    void operator()(std::uint8_t* block) const;
  };
  std::vector<std::unique_ptr<std::uint8_t, BlockDeleter>> blocks_;
  std::size_t allocated_ = 0;
  std::size_t blockSize_ = 0;  // of the last block
  std::size_t used_ = 0;       // of the last block
};

}  // namespace vostrel

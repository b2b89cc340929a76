#pragma once
// Byte buffers that worker tasks hand back for the next task to fill. Each
// keeps the capacity it grew to, so reading thousands of small files
// allocates no buffer per file: a buffer allocated per file grows and
// shrinks the heap, and a new page costs more than a key file takes to
// read. Any thread may take and give back.
#include <cstdint>
#include <mutex>
#include <utility>
#include <vector>

namespace vostrel {

class SpareBuffers {
 public:
  // A spare buffer, empty but with capacity, or a new empty one.
  std::vector<std::uint8_t> Take() {
    std::lock_guard lock(mutex_);
    if (spares_.empty()) return {};
    std::vector<std::uint8_t> buffer = std::move(spares_.back());
    spares_.pop_back();
    return buffer;
  }
  void Give(std::vector<std::uint8_t>&& buffer) {
    buffer.clear();
    std::lock_guard lock(mutex_);
    spares_.push_back(std::move(buffer));
    buffer = {};
  }

 private:
  std::mutex mutex_;
  std::vector<std::vector<std::uint8_t>> spares_;
};

}  // namespace vostrel

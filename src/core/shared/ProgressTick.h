#pragma once
#include <cstdint>

namespace vostrel {

class Platform;

// True at most every 100 ms of the platform's 32-bit millisecond counter,
// robust against the counter wrapping around.
class ProgressTick {
 public:
  explicit ProgressTick(Platform& platform) : platform_(platform) {}
  bool operator()();

 private:
  Platform& platform_;
  std::uint32_t last_ = 0;
};

}  // namespace vostrel

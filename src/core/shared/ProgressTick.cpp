#include "shared/ProgressTick.h"

#include <algorithm>

#include "shared/Platform.h"

namespace vostrel {

bool ProgressTick::operator()() {
  std::uint32_t now = platform_.TickCount();
  // Unsigned arithmetic wraps with the counter; the smaller of the two
  // directions is the absolute difference.
  std::uint32_t distance = std::min<std::uint32_t>(now - last_, last_ - now);
  if (distance <= 100) return false;
  last_ = now;
  return true;
}

}  // namespace vostrel

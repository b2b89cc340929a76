#include "app/DownloadLink.h"

#include <bit>
#include <cmath>
#include <random>

namespace vostrel {

std::int32_t SecondsSinceMidnight(const LocalDateTime& moment) {
  return moment.Hour * 3600 + moment.Minute * 60 + moment.Second;
}

std::int32_t PickLinkIndex(double seed, std::int32_t count) {
  std::mt19937_64 generator(std::bit_cast<std::uint64_t>(seed));
  // 53 bits make an exact double in [0, 1).
  const double fraction = static_cast<double>(generator() >> 11) * 0x1.0p-53;
  return 1 + static_cast<std::int32_t>(std::floor(fraction * count));
}

std::int32_t ChooseLinkIndex(std::int32_t secondsSinceMidnight, std::int32_t lastIndex, std::int32_t count) {
  const double seconds = secondsSinceMidnight;
  const std::int32_t index = PickLinkIndex(seconds, count);
  if (index != lastIndex) return index;
  return PickLinkIndex(std::sqrt(seconds), count);
}

}  // namespace vostrel

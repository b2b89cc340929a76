#include "shared/Platform.h"

#include <chrono>
#include <ctime>

#include "shared/Paths.h"

namespace vostrel {

std::filesystem::path Platform::TempFolder() {
  const std::optional<std::string> temp = Environment("TEMP");
  return temp ? PathFromUtf8(*temp) : std::filesystem::path();
}

LocalDateTime SystemPlatform::Now() {
  std::time_t now = std::time(nullptr);
  // The key reader asks for today once per key; converting to local time
  // looks at the time zone file every time, so the answer is kept for the
  // rest of its second.
  if (now == cachedAt_) return cached_;
  LocalDateTime moment;
  // Only the thread that runs the window asks: the shared buffer of
  // localtime is safe here.
  const std::tm* local = std::localtime(&now);
  if (local == nullptr) return moment;
  moment.Day = Date{std::chrono::year{local->tm_year + 1900},
                    std::chrono::month{static_cast<unsigned>(local->tm_mon + 1)},
                    std::chrono::day{static_cast<unsigned>(local->tm_mday)}};
  moment.Hour = local->tm_hour;
  moment.Minute = local->tm_min;
  moment.Second = local->tm_sec;
  cachedAt_ = now;
  cached_ = moment;
  return moment;
}

std::uint32_t SystemPlatform::TickCount() {
  auto ms = std::chrono::duration_cast<std::chrono::milliseconds>(
      std::chrono::steady_clock::now().time_since_epoch());
  return static_cast<std::uint32_t>(ms.count());
}

}  // namespace vostrel

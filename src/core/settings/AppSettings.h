#pragma once
// The options: one record for the whole program. Flags are 16-bit 0/-1.
#include <cstdint>

#include "filter/KeyFilter.h"

namespace vostrel {

struct AppSettings {
  std::int16_t SelectElapsing = -1;
  std::int16_t ElapsingRange = 100;
  std::int16_t UseFilter = 0;
  KeyFilter Filter = MakePresetHome();
  std::int16_t ExtraSorting = -1;
  std::int16_t FixDate = -1;
  std::int16_t SimpleNames = 0;
  std::int16_t LowCase = 0;
  std::int16_t UseAltNames = 0;
  std::int16_t UANNoID = 0;
};

}  // namespace vostrel

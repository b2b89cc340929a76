#pragma once
// The options: one record for the whole program.
#include <cstdint>

#include "filter/KeyFilter.h"

namespace vostrel {

struct AppSettings {
  bool SelectElapsing = true;
  std::int16_t ElapsingRange = 100;
  bool UseFilter = false;
  KeyFilter Filter = PresetHome;
  bool ExtraSorting = true;
  bool FixDate = true;
  bool SimpleNames = false;
  bool LowCase = false;
  bool UseAltNames = false;
  bool UANNoID = false;
};

}  // namespace vostrel

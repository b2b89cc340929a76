#pragma once
// Which keys a sorting run leaves out. Flags are 16-bit 0/-1 values as they
// are compared and copied whole; readers test them for non-zero.
#include <cstdint>
#include <string>

namespace vostrel {

struct KeyFilter {
  std::int16_t ByProductCorp = 0;
  std::int16_t ByProductHome = 0;
  std::int32_t ByState = 0;    // bit 2^(KeyState-1)
  std::int32_t ByLicType = 0;  // bit 2^(LicenceType-1)
  std::int32_t ByLicCount = 0;
  std::int16_t InDirIgnored = 0;
  std::int16_t HasStr = 0;
  std::int16_t HasNotStr = 0;
  std::string Str;  // blank-separated patterns, at most 128 characters
};

KeyFilter MakeEmptyFilter();
KeyFilter MakePresetHome();
KeyFilter MakePresetWKS();
KeyFilter MakePresetMagazine();

}  // namespace vostrel

#pragma once
// Which keys a sorting run leaves out, and the four filters the program
// knows by heart.
#include <cstdint>
#include <string>

namespace vostrel {

struct KeyFilter {
  bool ByProductCorp = false;
  bool ByProductHome = false;
  std::int32_t ByState = 0;    // bit 2^(KeyState-1)
  std::int32_t ByLicType = 0;  // bit 2^(LicenceType-1)
  std::int32_t ByLicCount = 0;
  bool InDirIgnored = false;
  bool HasStr = false;
  bool HasNotStr = false;
  std::string Str;  // blank-separated patterns, at most 128 characters
};

// Blacklisted, expired and unknown-format keys.
inline constexpr std::int32_t UnusableStates = 4 | 8 | 16;

// No criterion at all.
inline const KeyFilter EmptyFilter{};
// Working or elapsing commercial keys of the home products KAV and KIS 6 to 8.
inline const KeyFilter PresetHome{.ByState = UnusableStates,
                                  .ByLicType = 2 | 4 | 8 | 16,
                                  .HasNotStr = true,
                                  .Str = "KAV[678][_!] KIS[678][_!]"};
// Working or elapsing commercial keys of the workstation and file server products.
inline const KeyFilter PresetWKS{.ByState = UnusableStates,
                                 .ByLicType = 2 | 4 | 8 | 16,
                                 .HasNotStr = true,
                                 .Str = "KAV#WKS[_!] KAV#FS[_!]"};
// Working or elapsing commercial or NFR keys as magazines hand them out.
inline const KeyFilter PresetMagazine{
    .ByState = UnusableStates, .ByLicType = 2 | 4 | 16, .HasNotStr = true, .Str = "*!_*=* NFR_*"};

}  // namespace vostrel

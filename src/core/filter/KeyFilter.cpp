#include "filter/KeyFilter.h"

namespace vostrel {

namespace {

// Blacklisted, expired and unknown-format keys.
constexpr std::int32_t kUnusableStates = 4 | 8 | 16;

KeyFilter KeepOnly(std::int32_t byLicType, std::string patterns) {
  KeyFilter filter;
  filter.ByState = kUnusableStates;
  filter.ByLicType = byLicType;
  filter.HasNotStr = -1;
  filter.Str = std::move(patterns);
  return filter;
}

}  // namespace

KeyFilter MakeEmptyFilter() { return KeyFilter{}; }

// Working or elapsing commercial keys of the home products KAV and KIS 6 to 8.
KeyFilter MakePresetHome() { return KeepOnly(2 | 4 | 8 | 16, "KAV[678][_!] KIS[678][_!]"); }

// Working or elapsing commercial keys of the workstation and file server products.
KeyFilter MakePresetWKS() { return KeepOnly(2 | 4 | 8 | 16, "KAV#WKS[_!] KAV#FS[_!]"); }

// Working or elapsing commercial or NFR keys as magazines hand them out.
KeyFilter MakePresetMagazine() { return KeepOnly(2 | 4 | 16, "*!_*=* NFR_*"); }

}  // namespace vostrel

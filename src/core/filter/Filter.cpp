#include "filter/Filter.h"

#include "keys/KeyRecord.h"
#include "settings/AppSettings.h"
#include "shared/Text.h"
#include "shared/Wildcard.h"

namespace vostrel {

namespace {

// New file names carry the licence-type prefixes "ВETA_" and "ТRIAL_" whose
// first letter is Cyrillic; folding those two letters to Latin lets a
// pattern typed in Latin letters find them.
void FoldLookalikes(std::u32string& text) {
  for (char32_t& c : text) {
    if (c == U'\u0412') c = U'B';
    if (c == U'\u0422') c = U'T';
  }
}

bool InMask(std::int32_t mask, std::int32_t value) {
  if (mask <= 0 || value < 1 || value > 5) return false;
  return (mask & (1 << (value - 1))) != 0;
}

bool On(std::int16_t flag) { return flag != 0; }

// The path's own bytes (UTF-8 where the system names are UTF-8), without
// the replacement that display text gets, so that no two paths collapse.
std::string PathBytes(const std::filesystem::path& path) {
  std::u8string text = path.u8string();
  return std::string(reinterpret_cast<const char*>(text.data()), text.size());
}

}  // namespace

void FilterPatterns::CompileFilterPatterns(const std::string& text) {
  patterns_.clear();
  std::u32string squeezed = ToU32(UpperCase(SqueezeChar(text, U' ')));
  FoldLookalikes(squeezed);
  ready_ = !squeezed.empty();
  if (!ready_) return;
  std::size_t start = 0;
  while (start <= squeezed.size()) {
    std::size_t blank = squeezed.find(U' ', start);
    if (blank == std::u32string::npos) blank = squeezed.size();
    std::u32string pattern = squeezed.substr(start, blank - start);
    if (!pattern.empty()) {
      // Without a star the pattern may stand anywhere in the name.
      if (pattern.find(U'*') == std::u32string::npos) pattern = U"*" + pattern + U"*";
      patterns_.push_back(std::move(pattern));
    }
    start = blank + 1;
  }
}

bool FilterPatterns::MatchFilterPatterns(const std::string& fileName) const {
  if (!ready_) return false;
  std::u32string name = ToU32(UpperCase(fileName));
  std::size_t begin = name.find_first_not_of(U' ');
  if (begin == std::u32string::npos) {
    name.clear();
  } else {
    name = name.substr(begin, name.find_last_not_of(U' ') - begin + 1);
  }
  FoldLookalikes(name);
  for (const std::u32string& pattern : patterns_) {
    if (WildcardMatch(name, pattern)) return true;
  }
  return false;
}

bool FiltersEqual(const KeyFilter& a, const KeyFilter& b, bool compareText) {
  // Flags are compared by meaning (any non-zero value is on), not by bits.
  bool same = On(a.ByProductCorp) == On(b.ByProductCorp) && On(a.ByProductHome) == On(b.ByProductHome) &&
              a.ByState == b.ByState && a.ByLicType == b.ByLicType && a.ByLicCount == b.ByLicCount &&
              On(a.InDirIgnored) == On(b.InDirIgnored) && On(a.HasStr) == On(b.HasStr) &&
              On(a.HasNotStr) == On(b.HasNotStr);
  if (!same) return false;
  return !compareText || UpperCase(a.Str) == UpperCase(b.Str);
}

bool ApplyFilter(const AppSettings& settings, const FilterPatterns& patterns, const KeyRecord& key,
                 const std::filesystem::path& ignoredFolder) {
  if (!On(settings.UseFilter)) return false;
  const KeyFilter& filter = settings.Filter;

  // The cheap numeric criteria first.
  if (On(filter.ByProductCorp) && key.ParseOk && !key.IsHomeProduct) return true;
  if (On(filter.ByProductHome) && key.ParseOk && key.IsHomeProduct) return true;
  if (InMask(filter.ByState, static_cast<std::int32_t>(key.State))) return true;
  if (InMask(filter.ByLicType, static_cast<std::int32_t>(key.LicenceType))) return true;
  if (filter.ByLicCount > 0 && key.LicenceCount < filter.ByLicCount) return true;

  if (On(filter.InDirIgnored) && !ignoredFolder.empty()) {
    // The separator keeps a sibling such as "Ignored2" out.
    std::string folder = PathBytes(ignoredFolder);
    if (folder.empty() || folder.back() != std::filesystem::path::preferred_separator) {
      folder += static_cast<char>(std::filesystem::path::preferred_separator);
    }
    if (StartsWith(UpperCase(PathBytes(key.Path)), UpperCase(folder))) return true;
  }

  if (On(filter.HasStr) || On(filter.HasNotStr)) {
    bool match = patterns.MatchFilterPatterns(key.NewFileName);
    return (On(filter.HasStr) && match) || (On(filter.HasNotStr) && !match);
  }
  return false;
}

}  // namespace vostrel

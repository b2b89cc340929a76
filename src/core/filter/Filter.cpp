#include "filter/Filter.h"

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
  bool same = a.ByProductCorp == b.ByProductCorp && a.ByProductHome == b.ByProductHome &&
              a.ByState == b.ByState && a.ByLicType == b.ByLicType && a.ByLicCount == b.ByLicCount &&
              a.InDirIgnored == b.InDirIgnored && a.HasStr == b.HasStr && a.HasNotStr == b.HasNotStr;
  if (!same) return false;
  return !compareText || UpperCase(a.Str) == UpperCase(b.Str);
}

}  // namespace vostrel

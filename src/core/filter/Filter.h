#pragma once
// The filter's compiled pattern list and the comparison of two filters.
#include <string>
#include <vector>

#include "filter/KeyFilter.h"

namespace vostrel {

class FilterPatterns {
 public:
  void CompileFilterPatterns(const std::string& text);
  bool MatchFilterPatterns(const std::string& fileName) const;
  bool FilterPatternsReady() const { return ready_; }
  const std::vector<std::u32string>& Patterns() const { return patterns_; }

 private:
  std::vector<std::u32string> patterns_;  // upper case, with "*" added where the user gave none
  bool ready_ = false;
};

bool FiltersEqual(const KeyFilter& a, const KeyFilter& b, bool compareText);

}  // namespace vostrel

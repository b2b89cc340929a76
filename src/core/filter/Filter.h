#pragma once
// The filter's decision for one key and its compiled pattern list.
#include <filesystem>
#include <string>
#include <vector>

#include "filter/KeyFilter.h"

namespace vostrel {

struct AppSettings;
struct KeyRecord;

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

// Whether the filter ignores the key just read. ignoredFolder is the key
// folder's sub-folder "Ignored" (empty when no key folder is set).
bool ApplyFilter(const AppSettings& settings, const FilterPatterns& patterns, const KeyRecord& key,
                 const std::filesystem::path& ignoredFolder);

}  // namespace vostrel

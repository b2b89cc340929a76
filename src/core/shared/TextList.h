#pragma once
// A list of texts with a case-blind presence test and a sorted text form.
// The key reader keeps the product rows of the alternative naming mode in it.
#include <cstdint>
#include <string>
#include <unordered_set>
#include <vector>

namespace vostrel {

class clsTXTList_MD5 {
 public:
  std::int32_t Count() const { return static_cast<std::int32_t>(items_.size()); }
  void Clear();
  void Add(const std::string& text);
  bool Exists(const std::string& text) const;
  // Sorts the stored texts (the stored order stays sorted) and joins them by CR LF.
  std::string ListToTXT();

  bool OriginalCase = false;

 private:
  std::vector<std::string> items_;
  // Every text added, lower-cased: answers Exists without a linear scan,
  // which a run asks once per key.
  std::unordered_set<std::string> lowered_;
};

}  // namespace vostrel

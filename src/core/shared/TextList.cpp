#include "shared/TextList.h"

#include <algorithm>

#include "shared/Text.h"

namespace vostrel {

void clsTXTList_MD5::Clear() {
  items_.clear();
  lowered_.clear();
  OriginalCase = false;
}

void clsTXTList_MD5::Add(const std::string& text) {
  std::string lowered = LowerCase(text);
  items_.push_back(OriginalCase ? text : lowered);
  lowered_.insert(std::move(lowered));
}

bool clsTXTList_MD5::Exists(const std::string& text) const {
  // A stored text lower-cased is the added text lower-cased whatever
  // OriginalCase said at the time, so the set gives the scan's answer.
  return lowered_.contains(LowerCase(text));
}

std::string clsTXTList_MD5::ListToTXT() {
  std::sort(items_.begin(), items_.end());
  return Join(items_, CRLF);
}

}  // namespace vostrel

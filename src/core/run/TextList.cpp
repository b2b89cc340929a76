#include "run/TextList.h"

#include "shared/Text.h"

namespace vostrel {

namespace {
constexpr std::int32_t kInitialCapacity = 120;
}

void clsTXTList_MD5::Clear() {
  count_ = 0;
  capacity_ = kInitialCapacity;
  items_.assign(static_cast<std::size_t>(capacity_) + 1, std::string());
  lowered_.clear();
  OriginalCase = false;
}

void clsTXTList_MD5::Add(const std::string& text) {
  if (count_ + 1 > capacity_) {
    // Grow by half, so a long run reallocates rarely: 120, 180, 270, 405, ...
    capacity_ = static_cast<std::int32_t>(static_cast<std::int64_t>(capacity_) * 3 / 2);
    items_.resize(static_cast<std::size_t>(capacity_) + 1);
  }
  std::string lowered = LowerCase(text);
  ++count_;
  items_[static_cast<std::size_t>(count_)] = OriginalCase ? text : lowered;
  lowered_.insert(std::move(lowered));
}

bool clsTXTList_MD5::Exists(const std::string& text) const {
  // A stored text lower-cased is the added text lower-cased whatever
  // OriginalCase said at the time, so the set gives the scan's answer.
  return lowered_.contains(LowerCase(text));
}

std::string clsTXTList_MD5::ListToTXT() {
  if (count_ == 0) return {};
  // Selection sort keeps the stored order sorted afterwards; the lists are
  // small (product rows, digests of one run), so its cost does not matter.
  for (std::int32_t i = 1; i < count_; ++i) {
    std::int32_t least = i;
    for (std::int32_t j = i + 1; j <= count_; ++j) {
      if (items_[static_cast<std::size_t>(j)] < items_[static_cast<std::size_t>(least)]) least = j;
    }
    if (least != i) std::swap(items_[static_cast<std::size_t>(i)], items_[static_cast<std::size_t>(least)]);
  }
  std::string out = items_[1];
  for (std::int32_t i = 2; i <= count_; ++i) {
    out += CRLF;
    out += items_[static_cast<std::size_t>(i)];
  }
  return out;
}

}  // namespace vostrel

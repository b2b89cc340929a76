#include "run/KeyPathList.h"

#include <algorithm>
#include <chrono>
#include <functional>
#include <future>
#include <iterator>
#include <system_error>
#include <utility>

#include "shared/Paths.h"
#include "shared/Text.h"

namespace vostrel {

namespace {

int CompareText(const std::string& x, const std::string& y) {
  int c = x.compare(y);
  return c < 0 ? -1 : (c > 0 ? 1 : 0);
}

// From this many items on, the duplicates pass sorts and hashes on two
// threads; below it a thread would cost more than it saves.
constexpr std::size_t kTwoThreadsFrom = 2048;

// Runs work(from, to, reports) over the items 0 .. count-1: from
// kTwoThreadsFrom on in two halves side by side, the second on a thread of
// its own, else whole. Only the calling thread reports (the window hears
// from it alone); it calls report now and then while it waits for the
// other. Without a thread to be had, the halves run one after the other.
// Answers where the second half begins (count when the items were whole).
using RangeWork = std::function<void(std::size_t from, std::size_t to, bool reports)>;
std::size_t InHalves(std::size_t count, const RangeWork& work, const std::function<void()>& report) {
  if (count < kTwoThreadsFrom) {
    work(0, count, true);
    return count;
  }
  const std::size_t half = count / 2;
  std::future<void> second;
  try {
    second = std::async(std::launch::async, [&] { work(half, count, false); });
  } catch (const std::system_error&) {
    work(half, count, false);
    work(0, half, true);
    return half;
  }
  work(0, half, true);  // should it throw, the future waits for the other half as it goes
  while (second.wait_for(std::chrono::milliseconds(10)) != std::future_status::ready) report();
  second.get();
  return half;
}

int DecimalDigits(std::int32_t n) {
  int digits = 1;
  while (n >= 10) {
    n /= 10;
    ++digits;
  }
  return digits;
}

}  // namespace

clsTXTList_Keyspaths::clsTXTList_Keyspaths(Progress& progress) : progress_(progress) { Clear(); }

void clsTXTList_Keyspaths::Clear() {
  std::vector<KeyPathItem>().swap(items_);
  retracted_.clear();
  sortedCount_ = 0;
}

void clsTXTList_Keyspaths::AddCurrentPath(std::filesystem::path::string_type str) {
  items_.push_back(KeyPathItem{std::move(str), std::string(), false});
}

std::filesystem::path clsTXTList_Keyspaths::GetCurrentPath(std::int32_t itemNum) const {
  if (itemNum < 1 || itemNum > Count()) return {};
  return items_[static_cast<std::size_t>(itemNum - 1)].CurrentPath;
}

void clsTXTList_Keyspaths::SetNewPath(std::int32_t itemNum, std::string newPath) {
  if (itemNum < 1 || itemNum > Count()) return;
  items_[static_cast<std::size_t>(itemNum - 1)].NewPath = std::move(newPath);
}

void clsTXTList_Keyspaths::SetWrittenAhead(std::int32_t itemNum) {
  if (itemNum < 1 || itemNum > Count()) return;
  items_[static_cast<std::size_t>(itemNum - 1)].WrittenAhead = true;
}

void clsTXTList_Keyspaths::Retract(std::size_t index) {
  KeyPathItem& item = items_[index];
  if (!item.WrittenAhead) return;
  item.WrittenAhead = false;
  retracted_.push_back(item.NewPath);
}

void clsTXTList_Keyspaths::Item(std::int32_t itemNum, std::filesystem::path& currentPath,
                                std::string& newPath) const {
  if (itemNum < 1 || itemNum > Count()) return;
  const KeyPathItem& item = items_[static_cast<std::size_t>(itemNum - 1)];
  currentPath = item.CurrentPath;
  newPath = item.NewPath;
}

bool clsTXTList_Keyspaths::ProcessDuplicates() {
  RemoveEmpty();
  if (Count() < 2) return false;

  // A fixed seed: the same list always takes the same steps. The order is
  // total (no two items share their source path), so two halves sorted side
  // by side and merged give exactly the order of one sort.
  sortedCount_ = 0;
  order_.resize(items_.size());
  for (std::size_t i = 0; i < order_.size(); ++i) order_[i] = static_cast<std::uint32_t>(i);
  const auto report = [this] { ReportProgress(); };
  const std::size_t half = InHalves(
      order_.size(),
      [this](std::size_t from, std::size_t to, bool reports) {
        std::minstd_rand random(20081105u);
        SortByNewPath(static_cast<std::int32_t>(from), static_cast<std::int32_t>(to) - 1, random, reports);
      },
      report);
  if (half < order_.size()) {
    std::vector<std::uint32_t> merged;
    merged.reserve(order_.size());
    const auto middle = order_.begin() + static_cast<std::ptrdiff_t>(half);
    std::merge(order_.begin(), middle, middle, order_.end(), std::back_inserter(merged),
               [this](std::uint32_t x, std::uint32_t y) { return CompareItems(x, y) < 0; });
    order_ = std::move(merged);
  }
  ApplyOrder();

  // A group is every item whose new path equals another's with letter case
  // ignored. Exactly equal paths are neighbours after the sort, but paths
  // that differ in case need not be ("A.key", "B.key", "a.key"), so the
  // groups are found on the upper-cased paths; the list keeps its order.
  // Only a hash of each upper-cased path is kept, so the search costs little
  // memory beside a large list; paths with equal hashes are compared whole.
  std::vector<std::pair<std::size_t, std::size_t>> byFolded(items_.size());  // hash, item index
  // Upper-casing every path takes a noticeable moment on a large list, so
  // the window keeps getting its progress (the sort is complete by now).
  InHalves(
      items_.size(),
      [&](std::size_t from, std::size_t to, bool reports) {
        for (std::size_t i = from; i < to; ++i) {
          byFolded[i] = {std::hash<std::string>{}(UpperCase(items_[i].NewPath)), i};
          if (reports) ReportProgress();
        }
      },
      report);
  // By hash, then by index, so the members of a group stay in list order.
  std::sort(byFolded.begin(), byFolded.end());

  bool marked = false;
  std::vector<std::size_t> group;
  // Folded hashes of the marked paths: an unmarked copy written ahead whose
  // path could equal one of them (the same hash) is copied anew in list
  // order, as if nothing had been written ahead.
  std::vector<std::size_t> markedHashes;
  std::vector<std::pair<std::string, std::size_t>> sameHash;  // upper-cased path, item index
  for (std::size_t i = 0; i < byFolded.size();) {
    ReportProgress();
    std::size_t end = i + 1;
    while (end < byFolded.size() && byFolded[end].first == byFolded[i].first) ++end;
    if (end - i >= 2) {
      sameHash.clear();
      for (std::size_t k = i; k < end; ++k) {
        sameHash.emplace_back(UpperCase(items_[byFolded[k].second].NewPath), byFolded[k].second);
      }
      std::stable_sort(sameHash.begin(), sameHash.end(),
                       [](const auto& x, const auto& y) { return x.first < y.first; });
      for (std::size_t g = 0; g < sameHash.size();) {
        std::size_t gEnd = g + 1;
        while (gEnd < sameHash.size() && sameHash[gEnd].first == sameHash[g].first) ++gEnd;
        if (gEnd - g >= 2) {
          group.clear();
          for (std::size_t k = g; k < gEnd; ++k) group.push_back(sameHash[k].second);
          MarkGroup(group);
          for (std::size_t member : group)
            markedHashes.push_back(std::hash<std::string>{}(UpperCase(items_[member].NewPath)));
          marked = true;
        }
        g = gEnd;
      }
    }
    i = end;
  }
  if (!markedHashes.empty()) {
    std::sort(markedHashes.begin(), markedHashes.end());
    for (const auto& [hash, index] : byFolded)
      if (std::binary_search(markedHashes.begin(), markedHashes.end(), hash)) Retract(index);
  }
  return marked;
}

void clsTXTList_Keyspaths::RemoveEmpty() {
  // Two indices walk towards each other and swap empty items to the back;
  // the order does not matter because the list is sorted next.
  std::size_t front = 0;
  std::size_t back = items_.size();
  while (true) {
    while (front < back && !items_[front].NewPath.empty()) ++front;
    while (back > front && items_[back - 1].NewPath.empty()) --back;
    if (front >= back) break;
    std::swap(items_[front], items_[back - 1]);
  }
  // No shrinking: that would hold the list twice for a moment, at the run's
  // busiest point for memory.
  items_.resize(front);
}

int clsTXTList_Keyspaths::CompareItems(std::uint32_t x, std::uint32_t y) const {
  if (int c = CompareText(items_[x].NewPath, items_[y].NewPath)) return c;
  int c = items_[x].CurrentPath.compare(items_[y].CurrentPath);
  return c < 0 ? -1 : (c > 0 ? 1 : 0);
}

int clsTXTList_Keyspaths::Compare(std::size_t i, std::size_t j) const {
  return CompareItems(order_[i], order_[j]);
}

void clsTXTList_Keyspaths::SwapItems(std::size_t i, std::size_t j) { std::swap(order_[i], order_[j]); }

void clsTXTList_Keyspaths::ApplyOrder() {
  // Cycle by cycle, so the list is never held twice.
  for (std::size_t start = 0; start < order_.size(); ++start) {
    if (order_[start] == start) continue;
    KeyPathItem moving = std::move(items_[start]);
    std::size_t place = start;
    while (order_[place] != start) {
      const std::size_t from = order_[place];
      items_[place] = std::move(items_[from]);
      order_[place] = static_cast<std::uint32_t>(place);
      place = from;
    }
    items_[place] = std::move(moving);
    order_[place] = static_cast<std::uint32_t>(place);
  }
  std::vector<std::uint32_t>().swap(order_);
}

void clsTXTList_Keyspaths::SortByNewPath(std::int32_t a, std::int32_t b, std::minstd_rand& random,
                                         bool reports) {
  // Recurse into the smaller part and loop on the larger, so the stack stays
  // shallow whatever the pivots turn out to be.
  while (b - a >= 1) {
    if (b - a < 10) {
      SelectionSortRange(a, b, reports);
      return;
    }
    std::uniform_int_distribution<std::int32_t> pick(a, b);
    SwapItems(static_cast<std::size_t>(a), static_cast<std::size_t>(pick(random)));

    // Three-way partition around the pivot now at a: items equal to it end
    // between lt and gt, so many equal items cannot make the sort quadratic.
    std::int32_t lt = a;
    std::int32_t gt = b;
    std::int32_t i = a + 1;
    while (i <= gt) {
      int c = Compare(static_cast<std::size_t>(i), static_cast<std::size_t>(lt));
      if (c < 0) {
        SwapItems(static_cast<std::size_t>(i), static_cast<std::size_t>(lt));
        ++lt;
        ++i;
      } else if (c > 0) {
        SwapItems(static_cast<std::size_t>(i), static_cast<std::size_t>(gt));
        --gt;
      } else {
        ++i;
      }
    }
    if (lt - 1 - a < b - (gt + 1)) {
      if (lt - 1 - a >= 1) SortByNewPath(a, lt - 1, random, reports);
      a = gt + 1;
    } else {
      if (b - (gt + 1) >= 1) SortByNewPath(gt + 1, b, random, reports);
      b = lt - 1;
    }
  }
}

void clsTXTList_Keyspaths::ReportProgress() {
  if (progress_.Tick()) progress_.RefreshProgress(sortedCount_, Count());
}

void clsTXTList_Keyspaths::SelectionSortRange(std::int32_t a, std::int32_t b, bool reports) {
  for (std::int32_t i = a; i < b; ++i) {
    std::int32_t smallest = i;
    for (std::int32_t j = i + 1; j <= b; ++j) {
      if (Compare(static_cast<std::size_t>(j), static_cast<std::size_t>(smallest)) < 0) smallest = j;
    }
    SwapItems(static_cast<std::size_t>(i), static_cast<std::size_t>(smallest));
  }
  sortedCount_ += b - a + 1;
  if (reports) ReportProgress();
}

void clsTXTList_Keyspaths::MarkGroup(const std::vector<std::size_t>& members) {
  const std::int32_t n = static_cast<std::int32_t>(members.size());
  const int width = DecimalDigits(n);
  for (std::int32_t k = 1; k <= n; ++k) {
    Retract(members[static_cast<std::size_t>(k - 1)]);
    std::string& path = items_[members[static_cast<std::size_t>(k - 1)]].NewPath;
    // Members of a group may differ in letter case, so each keeps its own
    // spelling and only gains the mark and its number.
    std::size_t nameStart = path.rfind(PathSeparator);
    nameStart = nameStart == std::string::npos ? 0 : nameStart + 1;
    std::size_t dot = path.rfind('.');
    if (dot == std::string::npos || dot < nameStart) dot = path.size();
    std::string marked;
    marked.reserve(path.size() + 2 + static_cast<std::size_t>(width));
    marked.append(path, 0, nameStart);
    marked += '~';
    marked.append(path, nameStart, dot - nameStart);
    marked += '.';
    marked += ZeroPadded(k, width);
    marked.append(path, dot, std::string::npos);
    path = std::move(marked);
  }
}

}  // namespace vostrel

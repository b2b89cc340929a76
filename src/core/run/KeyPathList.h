#pragma once
// The key files one scan found, each with the path its copy gets in the
// sorted folder. Item numbers are 1-based, as everywhere in the run.
#include <algorithm>
#include <atomic>
#include <cstdint>
#include <filesystem>
#include <random>
#include <span>
#include <string>
#include <vector>

#include "shared/Progress.h"

namespace vostrel {

struct KeyPathItem {
  // Relative to the key folder, without a leading separator, in the
  // platform's own form. Kept as text rather than as a path object, which
  // would hold each of its parts again: a scan lists up to 99999 of these.
  std::filesystem::path::string_type CurrentPath;
  // UTF-8, relative to the sorted folder, with the platform's separators;
  // empty when the file is not copied.
  std::string NewPath;
  // Whether the copy is in the sorted folder under NewPath already,
  // written by the reading pass.
  bool WrittenAhead = false;
};

class clsTXTList_Keyspaths {
 public:
  explicit clsTXTList_Keyspaths(Progress& progress);

  std::int32_t Count() const { return static_cast<std::int32_t>(items_.size()); }
  // Items placed by the selection step of the current sort: the progress
  // value while duplicates are processed.
  std::int32_t SortedCount() const { return sortedCount_; }

  void Clear();
  // Room for count items without moving any: an untouched reservation
  // costs no memory, while growing the list step by step moved every item
  // again and stalled a scan of 100,000 files for a sixth of a progress
  // interval.
  void Reserve(std::int32_t count) { items_.reserve(static_cast<std::size_t>(std::max(count, 0))); }
  void AddCurrentPath(std::filesystem::path::string_type str);
  // An empty path when itemNum is out of range.
  std::filesystem::path GetCurrentPath(std::int32_t itemNum) const;
  void SetNewPath(std::int32_t itemNum, std::string newPath);
  void SetWrittenAhead(std::int32_t itemNum);
  // Leaves both arguments as they were when itemNum is out of range.
  void Item(std::int32_t itemNum, std::filesystem::path& currentPath, std::string& newPath) const;
  // All items in list order, without copying them.
  std::span<const KeyPathItem> Items() const { return items_; }

  // Drops the items without a new path, sorts the rest by new path and
  // renames the members of every group of equal new paths with "~" and a
  // number. New paths that differ only in letter case form one group, so
  // that no copy can replace another on a file system that ignores case.
  // Answers whether a group was marked.
  //
  // A copy written ahead under a new path that changes here, or that a
  // marked path could now meet, is no longer taken as written: its path
  // is kept for RetractedPaths, and the copying pass copies it anew.
  bool ProcessDuplicates();
  // The new paths whose copies written ahead ProcessDuplicates gave up,
  // handed over once.
  std::vector<std::string> RetractedPaths() { return std::move(retracted_); }

 private:
  void RemoveEmpty();
  // Sorts order_ from a to b; only the calling thread reports progress.
  void SortByNewPath(std::int32_t a, std::int32_t b, std::minstd_rand& random, bool reports);
  void SelectionSortRange(std::int32_t a, std::int32_t b, bool reports);
  // At most every 100 ms: the items placed so far, out of all.
  void ReportProgress();
  // members: item indices (0-based) of one group, in list order.
  void MarkGroup(const std::vector<std::size_t>& members);
  // The copy of item index is no longer taken as written ahead.
  void Retract(std::size_t index);

  // Ordering of the items at two places of the order being sorted
  // (0-based): by the new path, code unit by code unit, then by the source
  // path, so the result never depends on the pivots chosen and a run is
  // reproducible.
  int Compare(std::size_t i, std::size_t j) const;
  // The same ordering of two items by their indices in the list.
  int CompareItems(std::uint32_t x, std::uint32_t y) const;
  void SwapItems(std::size_t i, std::size_t j);
  // Moves every item to its place in order_, in place.
  void ApplyOrder();

  Progress& progress_;
  std::vector<KeyPathItem> items_;
  // While sorting: item indices, swapped in place of the items, which are
  // moved once at the end.
  std::vector<std::uint32_t> order_;
  // Counted by both threads of the sort.
  std::atomic<std::int32_t> sortedCount_ = 0;
  std::vector<std::string> retracted_;
};

}  // namespace vostrel

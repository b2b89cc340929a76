#pragma once
// The sorting run: the key folder, its scan, the reading pass, duplicates,
// the copying pass and the summary.
#include <filesystem>

namespace vostrel {

struct Program;

class SortingRun {
 public:
  explicit SortingRun(Program& program) : program_(program) {}

  void SetKeyFolder(const std::filesystem::path& folder);
  void ScanKeyFolder();
  void RunSorting();

  std::filesystem::path KeyFolder;
  std::filesystem::path IgnoredFolder;

 private:
  Program& program_;
};

}  // namespace vostrel

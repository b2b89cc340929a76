#pragma once
// The sorting run's target folders, shared by the threads that write keys
// into them: the reading pass's writers and the copying pass's workers.
// Not for use outside the run.
#include <atomic>
#include <filesystem>
#include <memory>
#include <mutex>
#include <string_view>
#include <system_error>
#include <unordered_map>
#include <vector>

#include "run/SortingRun.h"
#include "shared/FileIo.h"
#include "shared/Paths.h"

namespace vostrel {

// The target folders known to exist, shared by the writing threads: each
// folder is looked up (and made) once per run, not once per key.
// Each is held open (up to a bound), so that the keys are made in it by
// their names alone.
class SortingRun::KnownFolders {
 public:
  using Spelling = std::basic_string_view<std::filesystem::path::value_type>;

  // The folder of target (a path spelt as the copying pass builds it: the
  // last separator ends the folder), held open in open (null when it
  // failed). A folder already known is found by its spelling alone.
  FileResult Ensure(const SystemPath& target, bool lookAgain, const OpenFolder*& open) {
    open = nullptr;
    const std::size_t cut = FolderEnd(target);
    const Spelling spelling(target.data(), cut == SystemPath::npos ? 0 : cut);
    if (!lookAgain) {
      std::lock_guard lock(mutex_);
      if (auto found = known_.find(spelling); found != known_.end()) {
        open = found->second.get();
        return {};
      }
    }
    const std::filesystem::path folder = std::filesystem::path(target).parent_path();
    // Two workers may make the same folder at once; both then find it made.
    std::error_code made;
    std::filesystem::create_directories(folder, made);
    if (made) {
      std::error_code ec;
      if (!std::filesystem::is_directory(folder, ec))
        return FileResult::FromSystem("cannot create", folder, made);
    }
    // Held open up to a bound, far below the system's limit of open files
    // per process (1024 on many systems): a run with more target folders
    // than that makes the rest of its keys by whole paths rather than fail
    // to open them.
    std::unique_ptr<OpenFolder> held;
    if (held_.fetch_add(1) < kHeldFolders) held = std::make_unique<OpenFolder>(folder);
    open = held.get();
    std::lock_guard lock(mutex_);
    // Looked at again (a retry), the folder may be a new one of the same
    // name; the handle of the old one lives on for copies under way.
    std::unique_ptr<OpenFolder>& known = known_[std::filesystem::path::string_type(spelling)];
    if (known) retired_.push_back(std::move(known));
    known = std::move(held);
    return {};
  }

 private:
  static constexpr std::size_t kHeldFolders = 256;
  std::atomic<std::size_t> held_ = 0;
  std::mutex mutex_;
  struct SpellingHash {
    using is_transparent = void;
    std::size_t operator()(Spelling spelling) const { return std::hash<Spelling>{}(spelling); }
  };
  std::unordered_map<std::filesystem::path::string_type, std::unique_ptr<OpenFolder>, SpellingHash,
                     std::equal_to<>>
      known_;
  std::vector<std::unique_ptr<OpenFolder>> retired_;
};

}  // namespace vostrel

#include <atomic>
#include <functional>
#include <memory>
#include <mutex>
#include <new>
#include <optional>
#include <string>
#include <string_view>
#include <system_error>
#include <unordered_map>
#include <utility>
#include <vector>

#include "run/OrderedPipeline.h"
#include "run/SortingRun.h"
#include "run/SortingRunParts.h"
#include "shared/Dates.h"
#include "shared/FileIo.h"
#include "shared/Paths.h"

namespace vostrel {

namespace fs = std::filesystem;

namespace {

// How far the workers may run ahead of the calling thread, and how many keys
// a worker takes at a time. The list is sorted by new path, so neighbouring
// keys go into one folder, and linking a key into a folder locks it: one
// worker works half the window ahead (the pipeline's spread), in another
// folder as long as folders hold fewer keys than that. Measured at 90,000
// keys: 2.29 s with a window of 64, 2.10 s with this one. What is written
// ahead of an Abort or a stop is removed again, at most this many keys.
constexpr std::size_t kCopyAhead = 4096;
constexpr std::size_t kCopyBatch = 16;

bool ExistsAtAll(const fs::path& path) {
  std::error_code ec;
  return fs::exists(fs::symlink_status(path, ec));
}

// Removes the empty folders of a tree, deepest first, and its top when
// nothing is left in it. A folder that holds anything stays.
void RemoveEmptyFolders(const fs::path& folder) {
  FolderListing listing;
  if (!ListFolder(folder, listing)) return;
  for (const fs::path& name : listing.Folders) RemoveEmptyFolders(folder / name);
  std::error_code ec;
  if (listing.Files.empty()) fs::remove(folder, ec);
}

}  // namespace

// A copy a worker put under its name ahead of the calling thread. Until the
// calling thread takes it in list order it may still have to go: a copy
// that is never taken (an Abort or a stop at an earlier key) is removed
// again, so the sorted folder ends as if the keys were copied one by one.
class PlacedCopy {
 public:
  PlacedCopy() = default;
  explicit PlacedCopy(SystemPath target) : target_(std::move(target)) {}
  PlacedCopy(PlacedCopy&& other) noexcept : target_(std::exchange(other.target_, {})) {}
  PlacedCopy& operator=(PlacedCopy&& other) noexcept {
    if (this != &other) {
      Undo();
      target_ = std::exchange(other.target_, {});
    }
    return *this;
  }
  PlacedCopy(const PlacedCopy&) = delete;
  PlacedCopy& operator=(const PlacedCopy&) = delete;
  ~PlacedCopy() { Undo(); }

  bool Placed() const { return !target_.empty(); }
  // The calling thread has taken the copy: it stays.
  void Keep() noexcept { target_.clear(); }

 private:
  void Undo() noexcept {
    if (target_.empty()) return;
    std::error_code ec;
    try {
      std::filesystem::remove(std::filesystem::path(std::move(target_)), ec);
    } catch (const std::bad_alloc&) {
      // Out of memory even for the path: the copy stays, as after a kill.
    }
    target_.clear();
  }
  SystemPath target_;
};

// What a worker made of one copy: the key in place (to be kept or undone),
// or the step that failed.
struct SortingRun::PreparedCopy {
  enum class Outcome { NoCopy, Written, FolderFailed, WriteFailed };
  Outcome Result = Outcome::NoCopy;
  PendingFile File;    // when Written but not yet in place (a retry on the calling thread)
  PlacedCopy Copy;     // when Written and in place
  SystemPath Target;   // where the copy goes, for every outcome but NoCopy
  FileResult Failure;  // why, when the folder or the copy failed
};

// The target folders known to exist, shared by the workers: each folder is
// looked up (and made) once per pass, not once per key.
// Each is held open (up to a bound), so that the keys are made in it by
// their names alone.
class SortingRun::KnownFolders {
 public:
  using Spelling = std::basic_string_view<fs::path::value_type>;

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
    const fs::path folder = fs::path(target).parent_path();
    // Two workers may make the same folder at once; both then find it made.
    std::error_code made;
    fs::create_directories(folder, made);
    if (made) {
      std::error_code ec;
      if (!fs::is_directory(folder, ec)) return FileResult::FromSystem("cannot create", folder, made);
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
    std::unique_ptr<OpenFolder>& known = known_[fs::path::string_type(spelling)];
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
  std::unordered_map<fs::path::string_type, std::unique_ptr<OpenFolder>, SpellingHash, std::equal_to<>>
      known_;
  std::vector<std::unique_ptr<OpenFolder>> retired_;
};

void SortingRun::ChooseSortedFolder() {
  std::string base(sorting::kSortedFolderName);
  Date listDate = blackList_.BlackListDate();
  if (listDate != UnknownDate) {
    base += ' ';
    base += FormatIsoDate(listDate, "");
  }
  SortedFolderBase = keyFolder_ / PathFromUtf8(base);
  sortedFolderMade_ = false;
  for (std::int32_t n = 1;; ++n) {
    SortedFolder =
        n == 1 ? SortedFolderBase : keyFolder_ / PathFromUtf8(base + " (" + std::to_string(n) + "й раз)");
    if (ExistsAtAll(SortedFolder)) continue;
    // Made the moment it is chosen: a name only found free could be taken
    // by another run of the same folder (a second window, a script) before
    // the first key is copied, and both would write into one folder.
    std::error_code ec;
    if (fs::create_directory(SortedFolder, ec)) {
      sortedFolderMade_ = true;
      return;
    }
    // Taken by another run since it was looked at: the next name.
    if (!ec || ec == std::errc::file_exists) continue;
    // Not to be made here at all (a read-only key folder): the copying
    // pass asks about it, as about any folder it cannot make.
    return;
  }
}

void SortingRun::DropEmptySortedFolder() {
  if (!sortedFolderMade_) return;
  RemoveEmptyFolders(SortedFolder);
  sortedFolderMade_ = false;
}

void SortingRun::CopyPass() {
  if (SortedFolder.empty()) ChooseSortedFolder();
  ownerAccessKnown_ = false;
  keysCopied_ = 0;
  FailedCopies.clear();
  CopyKeys();
  // Whether the pass ended or was ended, the held bytes are no longer needed.
  KeyPaths.ReleaseBytes();
  heldBytes_.Reset(MemoryBound);
}

void SortingRun::CopyKeys() {
  // Workers make folders and put each key in place a few keys ahead; this
  // thread takes them in list order and asks about every failure. A copy
  // it never takes (past an Abort or a stop) is removed again when the
  // pipeline goes, so the sorted folder ends exactly as with one thread. A
  // key being written has no name at all until it is complete (Linux), or
  // one the system deletes with a killed process (Windows), so even a run
  // killed outright leaves no trace of a half-written key.
  KnownFolders folders;
  const std::span<const KeyPathItem> items = KeyPaths.Items();
  OrderedPipeline<PreparedCopy> pipeline(
      items.size(), Workers, kCopyAhead, kCopyBatch,
      [&](std::size_t i) {
        if (items[i].NewPath.empty()) return PreparedCopy{};
        SystemPath target = JoinedPathUtf8(SortedFolder, items[i].NewPath);
        PreparedCopy prepared = PrepareCopy(items[i], target, folders, false);
        // Made once, on the worker: this thread finishes every copy by itself.
        prepared.Target = std::move(target);
        return prepared;
      },
      nullptr, true);
  const std::int32_t total = KeyPaths.Count();
  std::int32_t copied = 0;
  for (const KeyPathItem& item : items) {
    std::optional<PreparedCopy> prepared;
    while (!(prepared = pipeline.Next(sorting::kPollInterval))) {
      if (!ProgressStep(copied, total)) return;
    }
    if (prepared->Result != PreparedCopy::Outcome::NoCopy) {
      ++copied;
      const SystemPath target = std::move(prepared->Target);
      switch (FinishCopy(item, target, std::move(*prepared), folders)) {
        case CopyEnd::Copied: ++keysCopied_; break;
        case CopyEnd::Skipped: UncountFailedCopy(item); break;
        case CopyEnd::Aborted: return;
      }
    }
    if (!ProgressStep(copied, total)) return;
  }
}

SortingRun::PreparedCopy SortingRun::PrepareCopy(const KeyPathItem& item, const SystemPath& target,
                                                 KnownFolders& folders, bool lookAgain) const {
  const OpenFolder* open = nullptr;
  if (FileResult folder = folders.Ensure(target, lookAgain, open); !folder) {
    PreparedCopy failed;
    failed.Result = PreparedCopy::Outcome::FolderFailed;
    failed.Failure = std::move(folder);
    return failed;
  }
  PreparedCopy prepared = WriteCopy(item, target, open);
  // The link into place costs about as much as the write; done here it is
  // spread over the workers instead of queued on the calling thread.
  if (prepared.Result == PreparedCopy::Outcome::Written) {
    prepared.Failure = prepared.File.Commit();
    if (prepared.Failure)
      prepared.Copy = PlacedCopy(target);
    else
      prepared.Result = PreparedCopy::Outcome::WriteFailed;
  }
  return prepared;
}

SortingRun::PreparedCopy SortingRun::WriteCopy(const KeyPathItem& item, const SystemPath& target,
                                               const OpenFolder* folder) const {
  // Written without the target's name, which only FinishCopy gives, so a
  // failure never leaves a partial key behind, and a key written ahead of
  // an Abort disappears with its result.
  PreparedCopy prepared;
  if (!item.Bytes.empty()) {
    prepared.Failure = prepared.File.Write(target, item.Bytes, folder);
  } else {
    // Past the memory bound most keys of a large folder come this way: the
    // system copies them, where it can, without reading them up again.
    Bytes bytes = spareBuffers_.Take();
    prepared.Failure =
        prepared.File.WriteCopyOf(JoinedPath(keyFolder_, item.CurrentPath), target, bytes, folder);
    spareBuffers_.Give(std::move(bytes));
  }
  prepared.Result = prepared.Failure ? PreparedCopy::Outcome::Written : PreparedCopy::Outcome::WriteFailed;
  return prepared;
}

SortingRun::CopyEnd SortingRun::FinishCopy(const KeyPathItem& item, const SystemPath& target,
                                           PreparedCopy prepared, KnownFolders& folders) {
  using Outcome = PreparedCopy::Outcome;
  // Whether the user was just asked about this key's folder: the question
  // about its copy that follows is about the same failure.
  bool askedAboutFolder = false;
  while (true) {
    if (prepared.Result == Outcome::FolderFailed) {
      MessageAnswer answer = AskAbortRetryIgnore(
          {"Не могу создать папку", PathText(fs::path(target).parent_path()), FailureLine(prepared.Failure)});
      if (answer == MessageAnswer::Abort) return CopyEnd::Aborted;
      if (answer == MessageAnswer::Retry) {
        prepared = PrepareCopy(item, target, folders, true);
        continue;
      }
      // Ignore goes on to the copy, which then tells what it met.
      askedAboutFolder = true;
      prepared = WriteCopy(item, target);
    }
    if (prepared.Result == Outcome::Written) {
      if (prepared.Copy.Placed()) {
        prepared.Copy.Keep();
        break;
      }
      prepared.Failure = prepared.File.Commit();
      if (prepared.Failure) break;
      prepared.Result = Outcome::WriteFailed;
    }
    MessageAnswer answer =
        AskAbortRetryIgnore({"Не могу скопировать файл", PathText(keyFolder_ / item.CurrentPath), "в файл",
                             PathText(target), FailureLine(prepared.Failure)},
                            askedAboutFolder);
    askedAboutFolder = false;
    if (answer == MessageAnswer::Abort) return CopyEnd::Aborted;
    if (answer != MessageAnswer::Retry) return CopyEnd::Skipped;
    prepared = PrepareCopy(item, target, folders, true);
  }

  // The copy is a new plain file (no attribute of the source carried
  // over); the owner must be able to read and change it whatever the umask
  // says. The umask is the same for every copy, so one look suffices.
  constexpr fs::perms ownerAccess = fs::perms::owner_read | fs::perms::owner_write;
  std::error_code ec;
  if (!ownerAccessKnown_) {
    fs::file_status status = fs::status(target, ec);
    ownerAccessNeeded_ = ec || (status.permissions() & ownerAccess) != ownerAccess;
    ownerAccessKnown_ = !ec;
  }
  if (ownerAccessNeeded_) fs::permissions(target, ownerAccess, fs::perm_options::add, ec);
  return CopyEnd::Copied;
}

}  // namespace vostrel

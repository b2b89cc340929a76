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

#include "run/KnownFolders.h"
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
  enum class Outcome { WrittenAhead, Written, FolderFailed, WriteFailed };
  Outcome Result = Outcome::WriteFailed;
  PendingFile File;    // when Written but not yet in place (a retry on the calling thread)
  PlacedCopy Copy;     // when Written and in place
  SystemPath Target;   // where the copy goes
  FileResult Failure;  // why, when the folder or the copy failed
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
  // Copies written ahead under a name the duplicates pass changed go
  // before any key is copied, so that the pass meets the sorted folder
  // exactly as it would without them.
  RemoveRetractedCopies();
  CopyKeys();
  // The folders' handles are no longer needed.
  folders_.reset();
}

void SortingRun::RetractWrittenAhead(std::size_t from) {
  const std::span<const KeyPathItem> items = KeyPaths.Items();
  for (std::size_t i = from; i < items.size(); ++i)
    if (items[i].WrittenAhead) RemoveCopy(items[i].NewPath);
  RemoveRetractedCopies();
}

void SortingRun::RemoveRetractedCopies() {
  for (const std::string& path : KeyPaths.RetractedPaths()) RemoveCopy(path);
}

void SortingRun::RemoveCopy(std::string_view newPath) {
  std::error_code ec;
  fs::remove(fs::path(JoinedPathUtf8(SortedFolder, newPath)), ec);
}

SortingRun::KnownFolders& SortingRun::TargetFolders() {
  if (!folders_) folders_ = std::make_unique<KnownFolders>();
  return *folders_;
}

void SortingRun::CopyKeys() {
  // Workers make folders and put each key in place a few keys ahead; this
  // thread takes them in list order and asks about every failure. A copy
  // it never takes (past an Abort or a stop) is removed again when the
  // pipeline goes, so the sorted folder ends exactly as with one thread. A
  // key being written has no name at all until it is complete (Linux), or
  // one the system deletes with a killed process (Windows), so even a run
  // killed outright leaves no trace of a half-written key.
  //
  // Keys the reading pass wrote ahead are in place already: the workers
  // see only the rest, and this thread takes both in list order.
  KnownFolders& folders = TargetFolders();
  const std::span<const KeyPathItem> items = KeyPaths.Items();
  std::vector<std::uint32_t> toCopy;
  for (std::size_t i = 0; i < items.size(); ++i)
    if (!items[i].NewPath.empty() && !items[i].WrittenAhead) toCopy.push_back(static_cast<std::uint32_t>(i));
  OrderedPipeline<PreparedCopy> pipeline(
      toCopy.size(), Workers, kCopyAhead, kCopyBatch,
      [&](std::size_t k) {
        const KeyPathItem& item = items[toCopy[k]];
        SystemPath target = JoinedPathUtf8(SortedFolder, item.NewPath);
        PreparedCopy prepared = PrepareCopy(item, target, folders, false);
        // Made once, on the worker: this thread finishes every copy by itself.
        prepared.Target = std::move(target);
        return prepared;
      },
      nullptr, true);
  const std::int32_t total = KeyPaths.Count();
  std::int32_t copied = 0;
  for (std::size_t i = 0; i < items.size(); ++i) {
    const KeyPathItem& item = items[i];
    if (item.WrittenAhead && ownerAccessKnown_ && !ownerAccessNeeded_) {
      // In place with nothing left to change, as nearly every key written
      // ahead is: no path needs making.
      ++copied;
      ++keysCopied_;
    } else if (!item.NewPath.empty()) {
      std::optional<PreparedCopy> prepared;
      if (item.WrittenAhead) {
        prepared.emplace();
        prepared->Result = PreparedCopy::Outcome::WrittenAhead;
        prepared->Target = JoinedPathUtf8(SortedFolder, item.NewPath);
      }
      while (!prepared && !(prepared = pipeline.Next(sorting::kPollInterval))) {
        if (!ProgressStep(copied, total)) return RetractWrittenAhead(i);
      }
      ++copied;
      const SystemPath target = std::move(prepared->Target);
      switch (FinishCopy(item, target, std::move(*prepared), folders)) {
        case CopyEnd::Copied: ++keysCopied_; break;
        case CopyEnd::Skipped: UncountFailedCopy(item); break;
        case CopyEnd::Aborted: return RetractWrittenAhead(i + 1);
      }
    }
    if (!ProgressStep(copied, total)) return RetractWrittenAhead(i + 1);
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
  // Keys come this way when the reading pass did not write them (or they
  // had to change their names): the system copies them, where it can,
  // without reading them up again. Written without the target's name,
  // which only FinishCopy gives, so a failure never leaves a partial key
  // behind, and a key written ahead of an Abort disappears with its result.
  PreparedCopy prepared;
  Bytes bytes = spareBuffers_.Take();
  prepared.Failure =
      prepared.File.WriteCopyOf(JoinedPath(keyFolder_, item.CurrentPath), target, bytes, folder);
  spareBuffers_.Give(std::move(bytes));
  prepared.Result = prepared.Failure ? PreparedCopy::Outcome::Written : PreparedCopy::Outcome::WriteFailed;
  return prepared;
}

SortingRun::CopyEnd SortingRun::FinishCopy(const KeyPathItem& item, const SystemPath& target,
                                           PreparedCopy prepared, KnownFolders& folders) {
  using Outcome = PreparedCopy::Outcome;
  // Whether the user was just asked about this key's folder: the question
  // about its copy that follows is about the same failure.
  bool askedAboutFolder = false;
  while (prepared.Result != Outcome::WrittenAhead) {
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

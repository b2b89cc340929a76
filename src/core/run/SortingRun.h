#pragma once
// The sorting run: the key folder, its scan, the reading pass, duplicates,
// the copying pass and the summary. One class, its parts in files of their
// own: KeyScan.cpp (the scan), ReadingPass.cpp, NamingLayout.cpp (where
// each key goes, and the counts by state), CopyingPass.cpp, RunFiles.cpp
// (the read-me, the lists and the summary); SortingRun.cpp holds the run
// as a whole.
#include <array>
#include <cstdint>
#include <filesystem>
#include <functional>
#include <memory>
#include <string>
#include <string_view>
#include <unordered_set>
#include <vector>

#include "blacklist/BlackList.h"
#include "keys/KeyReader.h"
#include "products/ProductNames.h"
#include "run/KeyPathList.h"
#include "run/SpareBuffers.h"
#include "settings/AppSettings.h"
#include "shared/FileIo.h"
#include "shared/Md5.h"
#include "shared/Platform.h"
#include "shared/Progress.h"
#include "shared/StartupValues.h"
#include "shared/UserInterface.h"

namespace vostrel {

class SortingRun {
 public:
  // settings: a scan that finds an "Ignored" folder prepares the filter for
  // it; startup: the pickers' folder follows the key folder, and the scan's
  // message tells the start folder from a chosen one.
  SortingRun(Progress& progress, UserInterface& ui, Platform& platform, AppSettings& settings,
             KeyReader& reader, const BlackList& blackList, const ProductNames& products,
             StartupValues& startup);
  ~SortingRun();
  SortingRun(const SortingRun&) = delete;
  SortingRun& operator=(const SortingRun&) = delete;

  // The one way a folder becomes the key folder; does not scan.
  void SetKeyFolder(const std::filesystem::path& folder);
  const std::filesystem::path& KeyFolder() const { return keyFolder_; }
  const std::filesystem::path& IgnoredFolder() const { return ignoredFolder_; }
  // Empties the key list and resets every counter and flag of the run.
  void ResetRun();
  // Lists every key file of the key folder, the sub-folder "Ignored" first,
  // and leaves the window in GuiReady or GuiNoKeys.
  void ScanKeyFolder();
  // The whole run on the list the last scan left: reading, duplicates,
  // copying, run files, summary. Ends by closing the window.
  void RunSorting();

  // The passes, public for the command-line tool and the tests.
  void ReadingPass();
  void CopyPass();
  void WriteRunFiles();

  // The text before the last separator of a path; empty when it has none.
  static std::string ParentFolder(std::string_view path);
  // The folder of the new paths for a state in the normal naming mode.
  static std::string_view StateFolder(KeyState state);

  // The summary as lines, without the closing question; empty until a run
  // has shown it.
  const std::vector<std::string>& SummaryLines() const { return summaryLines_; }
  // The summary lines joined by lineEnd.
  std::string SummaryText(std::string_view lineEnd = "\n") const;

  clsTXTList_Keyspaths KeyPaths;

  std::int32_t FilesSeen = 0;
  std::int32_t KeysFound = 0;
  std::int32_t UniqueKeys = 0;
  std::int32_t IgnoredCount = 0;
  std::int32_t WorkingCount = 0;
  std::int32_t ElapsingCount = 0;
  std::int32_t BlacklistedCount = 0;
  std::int32_t ExpiredCount = 0;
  std::int32_t UnknownCount = 0;
  bool KeyFolderUnreadable = false;
  bool LimitReached = false;
  // Every folder the last scan could not list, the key folder included, in
  // the order met. Unlike the flags above it outlives the reset of a scan
  // that found no keys, so a caller can still tell what was passed over.
  std::vector<std::filesystem::path> UnreadableFolders;
  // The key files the reading pass could not read (no permission, an I/O
  // error), in list order: they are in no count of the summary.
  std::vector<std::filesystem::path> UnreadableFiles;
  // The keys whose copy failed and was skipped, as their source paths in
  // list order. The summary's counts leave them out: they count what is in
  // the sorted folder.
  std::vector<std::filesystem::path> FailedCopies;
  // The run files (read-me, lists) that could not be written.
  std::vector<std::filesystem::path> FailedRunFiles;
  // Whether different keys with equal new names were marked with "~".
  bool DuplicatesMarked = false;

  std::filesystem::path SortedFolderBase;
  std::filesystem::path SortedFolder;

  // The most key files one scan lists; a field so tests can lower it.
  std::int32_t KeyLimit = 99999;
  // Threads that read and write key files in the reading and copying
  // passes; with 0 the calling thread does it all.
  unsigned Workers = DefaultWorkers();
  // Whether the reading pass writes each kept key into the sorted folder
  // the moment it is decided, from the bytes just read; without, the
  // copying pass reads every key again. A field so tests can turn it off.
  bool WriteAheadKeys = true;

  // One worker per processor, at least one.
  static unsigned DefaultWorkers();

 private:
  struct DigestHash {
    std::size_t operator()(const Md5Digest& d) const noexcept;
  };

  // relative is the folder's path below the key folder, empty for the key
  // folder itself.
  void ScanFolder(const std::filesystem::path& folder, const std::filesystem::path& relative,
                  bool skipIgnored);
  bool IsIgnoredName(const std::filesystem::path& name) const;
  std::string NewPathOfCurrentKey();
  // A progress step for long waits and loops: shows count of total at most
  // every 100 ms; false when the user asked to stop.
  bool ProgressStep(std::int32_t count, std::int32_t total);

  // SortedFolder: the first name of the series that does not exist yet,
  // made at once, so that no other run can take it too.
  void ChooseSortedFolder();
  // Removes the sorted folder made for this run when no key went into it.
  void DropEmptySortedFolder();
  // Tells the user about the files the reading pass could not read.
  void ShowUnreadableFiles();
  // A key whose copy was skipped leaves the counts of the summary.
  void UncountFailedCopy(const KeyPathItem& item);
  // Writes one run file; false when the user chose to abort the run.
  bool WriteRunFile(const std::filesystem::path& path, const std::function<FileResult()>& write);
  // The copying pass after the sorted folder is chosen.
  void CopyKeys();
  struct PreparedCopy;
  class KnownFolders;
  class WriteAhead;
  // Removes the keys written ahead from list index from on (0-based) that
  // no pass has taken: after a stop, an Abort, or a change of name.
  void RetractWrittenAhead(std::size_t from);
  // Removes the copies written ahead that the duplicates pass gave up.
  void RemoveRetractedCopies();
  // Removes the copy at newPath in the sorted folder, if there is one.
  void RemoveCopy(std::string_view newPath);
  // The run's target folders, known from the first key written on.
  KnownFolders& TargetFolders();
  // The reading pass's loop over the keys; writer, when given, writes each
  // kept key.
  void ReadKeys(WriteAhead* writer);
  // The part of a copy that may run on a worker: the target's folder and
  // the key written, not yet under its name. lookAgain ignores what
  // folders remembers (a retry).
  PreparedCopy PrepareCopy(const KeyPathItem& item, const SystemPath& target, KnownFolders& folders,
                           bool lookAgain) const;
  // folder: the target's folder held open, if it is.
  PreparedCopy WriteCopy(const KeyPathItem& item, const SystemPath& target,
                         const OpenFolder* folder = nullptr) const;
  // The rest, on the calling thread in list order: the key's name, or the
  // questions about a failure.
  enum class CopyEnd { Copied, Skipped, Aborted };
  CopyEnd FinishCopy(const KeyPathItem& item, const SystemPath& target, PreparedCopy prepared,
                     KnownFolders& folders);
  MessageAnswer AskAbortRetryIgnore(std::vector<std::string> lines, bool followUp = false);
  void WriteAltNameLists();
  void ShowSummary();

  Progress& progress_;
  UserInterface& ui_;
  Platform& platform_;
  AppSettings& settings_;
  KeyReader& reader_;
  const BlackList& blackList_;
  const ProductNames& products_;
  StartupValues& startup_;
  std::filesystem::path keyFolder_;
  std::filesystem::path ignoredFolder_;
  // The digests of the keys read by this run, compared byte for byte.
  std::unordered_set<Md5Digest, DigestHash> RunDigests;
  // The Ignored folders of the key folder (any letter case), scanned first
  // and passed over by the scan of the key folder itself.
  std::vector<std::filesystem::path> ignoredFolders_;
  // The target folders made so far, from the first key written ahead to
  // the end of the copying pass.
  std::unique_ptr<KnownFolders> folders_;
  // Buffers the workers of both passes read into (the copying pass for keys
  // read again); shared between threads, hence usable from const members.
  mutable SpareBuffers spareBuffers_;
  // Whether this run made SortedFolder itself, and how many keys it put there.
  bool sortedFolderMade_ = false;
  std::int32_t keysCopied_ = 0;
  bool ownerAccessKnown_ = false;
  bool ownerAccessNeeded_ = true;
  std::vector<std::string> summaryLines_;
};

}  // namespace vostrel

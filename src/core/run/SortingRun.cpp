#include "run/SortingRun.h"

#include <algorithm>
#include <cstring>
#include <mutex>
#include <optional>
#include <span>
#include <system_error>
#include <utility>

#include "keys/KeyParser.h"
#include "run/OrderedPipeline.h"
#include "shared/Dates.h"
#include "shared/FileIo.h"
#include "shared/Paths.h"
#include "shared/Resources.h"
#include "shared/Text.h"
#include "shared/Version.h"

namespace vostrel {

namespace fs = std::filesystem;

namespace {

constexpr std::string_view kSortedFolderName = "!Отсортировано";
constexpr std::string_view kUnknownFolder = "Неизвестные";
// How far the workers may run ahead of the calling thread, and how many keys
// a worker takes at a time. Reading: enough to keep them busy while this
// thread finishes keys. Copying: little, as keys written ahead are thrown
// away when the user aborts.
constexpr std::size_t kReadAhead = 256;
constexpr std::size_t kReadBatch = 64;
constexpr std::size_t kCopyAhead = 64;
constexpr std::size_t kCopyBatch = 16;
// How long the calling thread waits for a worker before it looks at the
// progress tick and the stop request again.
constexpr std::chrono::milliseconds kPollInterval{20};

// Letter case ignored for the Latin letters only: that is all the ending
// ".key" holds, and it works on names that are not valid UTF-8.
template <typename Char>
bool EqualsAsciiNoCase(std::basic_string_view<Char> text, std::string_view latin) {
  if (text.size() != latin.size()) return false;
  for (std::size_t i = 0; i < text.size(); ++i) {
    Char c = text[i];
    if (c >= 'A' && c <= 'Z') c = static_cast<Char>(c - 'A' + 'a');
    if (c != static_cast<Char>(latin[i])) return false;
  }
  return true;
}

bool IsKeyFileName(const fs::path& name) {
  std::basic_string_view<fs::path::value_type> text = name.native();
  return text.size() >= 4 && EqualsAsciiNoCase(text.substr(text.size() - 4), ".key");
}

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

// Whether a file the reader did not load is one it could not read, rather
// than one that is no key: a plain file of a key's size, or one whose kind
// the system would not even tell. A file gone since the scan (or a broken
// link) is neither: it is not there to be read.
bool CouldNotRead(const fs::path& path) {
  std::error_code ec;
  const fs::file_status status = fs::status(path, ec);
  if (ec) return status.type() != fs::file_type::not_found && ec != std::errc::no_such_file_or_directory;
  if (!fs::is_regular_file(status)) return false;
  const std::uintmax_t size = fs::file_size(path, ec);
  return ec || (size >= static_cast<std::uintmax_t>(SmallestKeyFile) &&
                size <= static_cast<std::uintmax_t>(LargestKeyFile));
}

}  // namespace

SortingRun::SortingRun(Progress& progress, UserInterface& ui, Platform& platform, AppSettings& settings,
                       KeyReader& reader, const BlackList& blackList, const ProductNames& products,
                       StartupValues& startup)
    : KeyPaths(progress),
      progress_(progress),
      ui_(ui),
      platform_(platform),
      settings_(settings),
      reader_(reader),
      blackList_(blackList),
      products_(products),
      startup_(startup) {}

std::size_t SortingRun::DigestHash::operator()(const Md5Digest& d) const noexcept {
  // MD5 bytes are evenly spread already: eight of them make a good hash.
  std::uint64_t h;
  std::memcpy(&h, d.data(), sizeof h);
  return static_cast<std::size_t>(h);
}

void SortingRun::SetKeyFolder(const fs::path& folder) {
  keyFolder_ = folder;
  ignoredFolder_ = folder.empty() ? fs::path() : folder / "Ignored";
  reader_.SetIgnoredFolder(ignoredFolder_);
  ignoredFolders_.clear();
  startup_.LastFolder = folder;
}

void SortingRun::ResetRun() {
  KeyPaths.Clear();
  heldBytes_.Reset(MemoryBound);
  SortedFolderBase.clear();
  SortedFolder.clear();
  progress_.StopRequested = false;
  KeyFolderUnreadable = false;
  LimitReached = false;
  DuplicatesMarked = false;
  FilesSeen = 0;
  KeysFound = 0;
  UniqueKeys = 0;
  IgnoredCount = 0;
  WorkingCount = 0;
  ElapsingCount = 0;
  BlacklistedCount = 0;
  ExpiredCount = 0;
  UnknownCount = 0;
  UnreadableFiles.clear();
  FailedCopies.clear();
  FailedRunFiles.clear();
  sortedFolderMade_ = false;
  keysCopied_ = 0;
  summaryLines_.clear();
}

bool SortingRun::IsIgnoredName(const fs::path& name) const { return SameEntryName(name, "Ignored"); }

void SortingRun::ScanKeyFolder() {
  UnreadableFolders.clear();
  if (keyFolder_.empty()) {
    progress_.SetGuiState(GuiState::GuiNoKeys, KeysFound);
    return;
  }
  progress_.SetGuiState(GuiState::GuiSearching, KeysFound);
  ResetRun();
  KeyPaths.Reserve(KeyLimit);

  // "Ignored" is found in any letter case, as on Windows; where a file
  // system holds several spellings, all of them count.
  ignoredFolders_.clear();
  FolderListing top;
  if (ListFolder(keyFolder_, top)) {
    for (const fs::path& name : top.Folders) {
      if (IsIgnoredName(name)) ignoredFolders_.push_back(name);
    }
  }
  ignoredFolder_ = keyFolder_ / (ignoredFolders_.empty() ? fs::path("Ignored") : ignoredFolders_.front());
  reader_.SetIgnoredFolder(ignoredFolder_);

  if (!ignoredFolders_.empty()) {
    if (!settings_.UseFilter) {
      // Prepared for the user, who still has to turn the filter on.
      settings_.Filter = EmptyFilter;
      settings_.Filter.InDirIgnored = true;
      ui_.SettingsToGUI();
    }
    for (const fs::path& name : ignoredFolders_) ScanFolder(keyFolder_ / name, name, false);
  }
  ScanFolder(keyFolder_, fs::path(), true);

  if (progress_.StopRequested) KeysFound = 0;
  GuiState next = GuiState::GuiReady;
  if (KeysFound <= 0) {
    if (!progress_.StopRequested && !KeyFolderUnreadable) {
      progress_.RefreshProgress(KeysFound, FilesSeen);
      const StartupValues& start = startup_;
      bool automatic = !start.StartFolderGiven &&
                       UpperCase(PathText(keyFolder_)) == UpperCase(PathText(start.StartKeyFolder));
      if (!automatic || FilesSeen >= 100) {
        std::string first = automatic ? "В папке быстрого поиска" : "В выбранной папке";
        std::string last =
            automatic ? "Выберите папку с ключами вручную." : "Убедитесь что выбрана нужная папка.";
        ui_.Show(MessageIcon::Information, MessageButtons::Ok, 1,
                 {first, PathText(keyFolder_), "ключи не найдены.", "", last});
      }
    }
    ResetRun();
    next = GuiState::GuiNoKeys;
  }
  progress_.SetGuiState(next, KeysFound);
}

void SortingRun::ScanFolder(const fs::path& folder, const fs::path& relative, bool skipIgnored) {
  if (LimitReached || progress_.StopRequested) return;

  FolderListing listing;
  if (!ListFolder(folder, listing)) {
    if (relative.empty()) KeyFolderUnreadable = true;
    UnreadableFolders.push_back(folder);
    ui_.Show(MessageIcon::Warning, MessageButtons::Ok, 1,
             {"Не могу прочитать содержимое папки", PathText(folder)});
    return;
  }

  // Only the name decides whether an entry is a key file; the reading pass
  // drops what cannot be read as a key (and reads nothing but plain files,
  // so a pipe cannot block it).
  for (const fs::path& file : listing.Files) {
    ++FilesSeen;
    if (IsKeyFileName(file)) {
      if (KeysFound >= KeyLimit) {
        LimitReached = true;
        progress_.RefreshProgress(KeysFound, FilesSeen);
        ui_.Show(MessageIcon::Warning, MessageButtons::Ok, 1,
                 {"Достигнут предел в " + std::to_string(KeyLimit) + " ключей.",
                  "Для обработки всех имеющихся ключей", "разбейте их на несколько групп."});
        return;
      }
      ++KeysFound;
      // Joined as text: no path object (with its parts) per listed file.
      fs::path::string_type current = relative.native();
      if (!current.empty()) current += fs::path::preferred_separator;
      current += file.native();
      KeyPaths.AddCurrentPath(std::move(current));
    }
    if (progress_.Tick()) {
      progress_.RefreshProgress(KeysFound, FilesSeen);
      if (progress_.StopRequested) return;
    }
  }

  for (const fs::path& name : listing.Folders) {
    if (progress_.Tick()) {
      progress_.RefreshProgress(KeysFound, FilesSeen);
      if (progress_.StopRequested) return;
    }
    if (skipIgnored && relative.empty() &&
        std::find(ignoredFolders_.begin(), ignoredFolders_.end(), name) != ignoredFolders_.end()) {
      continue;
    }
    ScanFolder(folder / name, relative.empty() ? name : relative / name, skipIgnored);
    if (LimitReached || progress_.StopRequested) return;
  }
}

void SortingRun::RunSorting() {
  if (KeysFound < 1) return;
  summaryLines_.clear();
  DuplicatesMarked = false;

  progress_.SetGuiState(GuiState::GuiReading, KeysFound);
  ReadingPass();
  if (!progress_.StopRequested) {
    ShowUnreadableFiles();
    progress_.SetGuiState(GuiState::GuiDuplicates, KeysFound);
    DuplicatesMarked = KeyPaths.ProcessDuplicates();
    // A window closed while the list was sorted starts no further pass.
    if (KeyPaths.Count() >= 1 && !progress_.StopRequested) {
      // Named before the window shows the pass, so that the name is known
      // from its first moment.
      ChooseSortedFolder();
      progress_.SetGuiState(GuiState::GuiCopying, KeysFound);
      CopyPass();
      if (keysCopied_ == 0)
        DropEmptySortedFolder();
      else if (!progress_.StopRequested)
        WriteRunFiles();
    }
    progress_.SetGuiState(GuiState::GuiFinished, KeysFound);
  }
  if (progress_.StopRequested) return;
  ShowSummary();
}

unsigned SortingRun::DefaultWorkers() { return std::max(1u, std::thread::hardware_concurrency()); }

bool SortingRun::ProgressStep(std::int32_t count, std::int32_t total) {
  if (!progress_.Tick()) return true;
  progress_.RefreshProgress(count, total);
  return !progress_.StopRequested;
}

void SortingRun::ReadingPass() {
  const std::int32_t n = KeyPaths.Count();
  // The digests of exactly this run.
  RunDigests.clear();
  RunDigests.reserve(static_cast<std::size_t>(n));
  UnreadableFiles.clear();
  KeyPaths.ReleaseBytes();
  heldBytes_.Reset(MemoryBound);

  // The workers read and parse; this thread finishes each key in list
  // order, so the outcome never depends on their timing. They see only the
  // list's source paths, which nothing changes during the pass.
  //
  // Each index keeps its file's bytes in a buffer of a ring one longer than
  // the read-ahead: a worker starts index i + ring only once this thread
  // took index i + 1, so it is done with i by then. The buffers keep their
  // capacity from key to key. The parser's working copy is needed only
  // inside the task, so it comes from the spares.
  std::vector<std::vector<std::uint8_t>> ring(kReadAhead + 1);
  struct LoadedKey {
    ParsedKey Key;
    std::span<const std::uint8_t> FileBytes;
    bool Unreadable = false;
  };
  const std::span<const KeyPathItem> items = KeyPaths.Items();
  const fs::path& keyFolder = keyFolder_;
  const bool fixDate = settings_.FixDate;
  OrderedPipeline<LoadedKey> pipeline(items.size(), Workers, kReadAhead, kReadBatch, [&](std::size_t i) {
    std::vector<std::uint8_t>& fileBytes = ring[i % ring.size()];
    fileBytes.clear();
    LoadedKey loaded;
    loaded.Key.Record.Data = spareBuffers_.Take();
    loaded.Key.Record.Path = keyFolder / items[i].CurrentPath;
    KeyReader::LoadKey(loaded.Key, fixDate, &fileBytes);
    loaded.FileBytes = fileBytes;
    if (!loaded.Key.Loaded) loaded.Unreadable = CouldNotRead(loaded.Key.Record.Path);
    spareBuffers_.Give(std::move(loaded.Key.Record.Data));
    return loaded;
  });

  for (std::int32_t itemNum = 1; itemNum <= n; ++itemNum) {
    std::optional<LoadedKey> loaded;
    while (!(loaded = pipeline.Next(kPollInterval))) {
      if (!ProgressStep(itemNum - 1, KeysFound)) return;
    }
    if (loaded->Unreadable) UnreadableFiles.push_back(std::move(loaded->Key.Record.Path));
    std::string newPath;
    const std::optional<Md5Digest>& digest = loaded->Key.Record.Digest;
    const bool duplicate = digest && !RunDigests.insert(*digest).second;
    if (digest && !duplicate) ++UniqueKeys;
    // A duplicate has the bytes of a key finished before: it would come to
    // the same product row and is not copied, so it needs no finishing.
    if (!duplicate) {
      reader_.FinishKey(std::move(loaded->Key), false);
      const KeyRecord& key = reader_.Record();
      bool kept = key.Digest.has_value();
      if (kept && key.Ignored) {
        kept = false;
        ++IgnoredCount;
      }
      if (kept) {
        newPath = NewPathOfCurrentKey();
        KeyPaths.SetBytes(itemNum, heldBytes_.Keep(loaded->FileBytes));
      }
    }
    KeyPaths.SetNewPath(itemNum, std::move(newPath));
    if (!ProgressStep(itemNum, KeysFound)) return;
  }
}

std::string_view SortingRun::StateFolder(std::int32_t state) {
  // Two names mix Latin and Cyrillic letters on purpose: "P" of the first
  // and "a" of the second are Latin, which decides their order in listings.
  switch (state) {
    case static_cast<std::int32_t>(KeyState::Working): return "Pабочие";
    case static_cast<std::int32_t>(KeyState::Elapsing): return "Зaканчивающиеся";
    case static_cast<std::int32_t>(KeyState::Blacklisted): return "Заблокированные";
    case static_cast<std::int32_t>(KeyState::Expired): return "Истекшие";
    case static_cast<std::int32_t>(KeyState::UnknownFormat): return kUnknownFolder;
    default: return {};
  }
}

std::string SortingRun::NewPathOfCurrentKey() {
  const KeyRecord& key = reader_.Record();
  const bool altNames = settings_.UseAltNames;
  std::string path;
  switch (key.State) {
    case KeyState::Working:
    case KeyState::Elapsing:
    case KeyState::Blacklisted:
    case KeyState::Expired:
      if (altNames) {
        ++WorkingCount;
        path = key.ProductId;
        if (!key.ShortName.empty()) {
          path += " - ";
          path += key.ShortName;
          if (key.IdentifiedByName) path += " $$$";
        }
        path += PathSeparator;
        path += key.NewFileName;
        return path;
      }
      if (key.State == KeyState::Working) ++WorkingCount;
      if (key.State == KeyState::Elapsing) ++ElapsingCount;
      if (key.State == KeyState::Blacklisted) ++BlacklistedCount;
      if (key.State == KeyState::Expired) ++ExpiredCount;
      path = StateFolder(static_cast<std::int32_t>(key.State));
      path += PathSeparator;
      path += key.SubFolder;
      path += key.NewFileName;
      return path;
    case KeyState::UnknownFormat:
      ++UnknownCount;
      path = kUnknownFolder;
      path += PathSeparator;
      path += ZeroPadded(UnknownCount, 3);
      path += ".key";
      return path;
    default: return path;
  }
}

std::string SortingRun::ParentFolder(std::string_view path) {
  std::size_t last = path.rfind(PathSeparator);
  return last == std::string_view::npos ? std::string() : std::string(path.substr(0, last));
}

// A copy a worker put under its name ahead of the calling thread. Until the
// calling thread takes it in list order it may still have to go: a copy
// that is never taken (an Abort or a stop at an earlier key) is removed
// again, so the sorted folder ends as if the keys were copied one by one.
class PlacedCopy {
 public:
  PlacedCopy() = default;
  explicit PlacedCopy(std::filesystem::path target) : target_(std::move(target)) {}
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
    std::filesystem::remove(target_, ec);
    target_.clear();
  }
  std::filesystem::path target_;
};

// What a worker made of one copy: the key in place (to be kept or undone),
// or the step that failed.
struct SortingRun::PreparedCopy {
  enum class Outcome { NoCopy, Written, FolderFailed, WriteFailed };
  Outcome Result = Outcome::NoCopy;
  PendingFile File;              // when Written but not yet in place (a retry on the calling thread)
  PlacedCopy Copy;               // when Written and in place
  std::filesystem::path Target;  // where the copy goes, for every outcome but NoCopy
  FileResult Failure;            // why, when the folder or the copy failed
};

// The target folders known to exist, shared by the workers: each folder is
// looked up (and made) once per pass, not once per key.
class SortingRun::KnownFolders {
 public:
  FileResult Ensure(const fs::path& folder, bool lookAgain) {
    if (!lookAgain) {
      std::lock_guard lock(mutex_);
      if (known_.count(folder.native()) != 0) return {};
    }
    // Two workers may make the same folder at once; both then find it made.
    std::error_code made;
    fs::create_directories(folder, made);
    if (made) {
      std::error_code ec;
      if (!fs::is_directory(folder, ec)) return FileResult::FromSystem("cannot create", folder, made);
    }
    std::lock_guard lock(mutex_);
    known_.insert(folder.native());
    return {};
  }

 private:
  std::mutex mutex_;
  std::unordered_set<fs::path::string_type> known_;
};

void SortingRun::ChooseSortedFolder() {
  std::string base(kSortedFolderName);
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

void SortingRun::ShowUnreadableFiles() {
  if (UnreadableFiles.empty()) return;
  // One message for them all: a folder of keys without read permission
  // would otherwise ask as many times as it has keys.
  constexpr std::size_t kNamed = 10;
  std::vector<std::string> lines;
  if (UnreadableFiles.size() == 1) {
    lines = {"Не могу прочитать файл", PathText(UnreadableFiles.front())};
  } else {
    lines.push_back("Не могу прочитать файлы (" + std::to_string(UnreadableFiles.size()) + "):");
    for (std::size_t i = 0; i < UnreadableFiles.size() && i < kNamed; ++i)
      lines.push_back(PathText(UnreadableFiles[i]));
    if (UnreadableFiles.size() > kNamed)
      lines.push_back("и еще " + std::to_string(UnreadableFiles.size() - kNamed) + ".");
  }
  lines.push_back(UnreadableFiles.size() == 1 ? "Этот файл не обработан." : "Эти файлы не обработаны.");
  ui_.Show(MessageIcon::Warning, MessageButtons::Ok, 1, std::move(lines));
}

void SortingRun::UncountFailedCopy(const KeyPathItem& item) {
  FailedCopies.push_back(keyFolder_ / item.CurrentPath);
  --UniqueKeys;
  const std::string_view path = item.NewPath;
  auto inFolder = [path](std::string_view folder) {
    return path.size() > folder.size() && path.starts_with(folder) &&
           path.substr(folder.size()).starts_with(PathSeparator);
  };
  if (inFolder(kUnknownFolder)) {
    --UnknownCount;
    return;
  }
  if (settings_.UseAltNames) {
    --WorkingCount;
    return;
  }
  if (inFolder(StateFolder(static_cast<std::int32_t>(KeyState::Working)))) --WorkingCount;
  if (inFolder(StateFolder(static_cast<std::int32_t>(KeyState::Elapsing)))) --ElapsingCount;
  if (inFolder(StateFolder(static_cast<std::int32_t>(KeyState::Blacklisted)))) --BlacklistedCount;
  if (inFolder(StateFolder(static_cast<std::int32_t>(KeyState::Expired)))) --ExpiredCount;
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
  OrderedPipeline<PreparedCopy> pipeline(items.size(), Workers, kCopyAhead, kCopyBatch, [&](std::size_t i) {
    if (items[i].NewPath.empty()) return PreparedCopy{};
    fs::path target = SortedFolder / PathFromUtf8(items[i].NewPath);
    PreparedCopy prepared = PrepareCopy(items[i], target, folders, false);
    // Made once, on the worker: this thread finishes every copy by itself.
    prepared.Target = std::move(target);
    return prepared;
  });
  const std::int32_t total = KeyPaths.Count();
  std::int32_t copied = 0;
  for (const KeyPathItem& item : items) {
    std::optional<PreparedCopy> prepared;
    while (!(prepared = pipeline.Next(kPollInterval))) {
      if (!ProgressStep(copied, total)) return;
    }
    if (prepared->Result != PreparedCopy::Outcome::NoCopy) {
      ++copied;
      const fs::path target = std::move(prepared->Target);
      switch (FinishCopy(item, target, std::move(*prepared), folders)) {
        case CopyEnd::Copied: ++keysCopied_; break;
        case CopyEnd::Skipped: UncountFailedCopy(item); break;
        case CopyEnd::Aborted: return;
      }
    }
    if (!ProgressStep(copied, total)) return;
  }
}

SortingRun::PreparedCopy SortingRun::PrepareCopy(const KeyPathItem& item, const fs::path& target,
                                                 KnownFolders& folders, bool lookAgain) const {
  if (FileResult folder = folders.Ensure(target.parent_path(), lookAgain); !folder) {
    PreparedCopy failed;
    failed.Result = PreparedCopy::Outcome::FolderFailed;
    failed.Failure = std::move(folder);
    return failed;
  }
  PreparedCopy prepared = WriteCopy(item, target);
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

SortingRun::PreparedCopy SortingRun::WriteCopy(const KeyPathItem& item, const fs::path& target) const {
  // Written without the target's name, which only FinishCopy gives, so a
  // failure never leaves a partial key behind, and a key written ahead of
  // an Abort disappears with its result.
  PreparedCopy prepared;
  if (!item.Bytes.empty()) {
    prepared.Failure = prepared.File.Write(target, item.Bytes);
  } else {
    Bytes bytes = spareBuffers_.Take();
    const fs::path source = keyFolder_ / item.CurrentPath;
    if (ReadWholeFile(source, UINTMAX_MAX, bytes))
      prepared.Failure = prepared.File.Write(target, bytes);
    else
      prepared.Failure = FileResult(FileFailure::Other, "cannot read", source, "исходный файл не читается");
    spareBuffers_.Give(std::move(bytes));
  }
  prepared.Result = prepared.Failure ? PreparedCopy::Outcome::Written : PreparedCopy::Outcome::WriteFailed;
  return prepared;
}

SortingRun::CopyEnd SortingRun::FinishCopy(const KeyPathItem& item, const fs::path& target,
                                           PreparedCopy prepared, KnownFolders& folders) {
  using Outcome = PreparedCopy::Outcome;
  // Whether the user was just asked about this key's folder: the question
  // about its copy that follows is about the same failure.
  bool askedAboutFolder = false;
  while (true) {
    if (prepared.Result == Outcome::FolderFailed) {
      MessageAnswer answer = AskAbortRetryIgnore(
          {"Не могу создать папку", PathText(target.parent_path()), FailureLine(prepared.Failure)});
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

MessageAnswer SortingRun::AskAbortRetryIgnore(std::vector<std::string> lines, bool followUp) {
  Message message;
  message.Icon = MessageIcon::Warning;
  message.Buttons = MessageButtons::AbortRetryIgnore;
  message.DefaultButton = 2;
  message.Lines = std::move(lines);
  message.FollowUp = followUp;
  MessageAnswer answer = ui_.ShowMessage(message);
  if (answer == MessageAnswer::Abort) {
    ui_.ForceUnload();
    progress_.StopRequested = true;
  }
  return answer;
}

void SortingRun::WriteRunFiles() {
  std::error_code ec;
  if (SortedFolder.empty() || !fs::is_directory(SortedFolder, ec)) return;
  const AppSettings& settings = settings_;
  if (settings.UseAltNames) {
    WriteAltNameLists();
    return;
  }
  if (settings.SimpleNames) return;

  std::string block;
  block += CRLF;
  block += std::string(80, '-');
  block += CRLF;
  block += "Создано программой:\t";
  block += ProgramTitle;
  block += CRLF;
  block += "Дата черного списка:\t";
  block += FormatRussianDate(blackList_.BlackListDate(), "<неизвестно>");
  block += CRLF;
  block += "Дата обработки:\t\t";
  block += FormatRussianDate(platform_.Now(), true, "<неизвестно>");
  block += CRLF;

  std::span<const unsigned char> readme = Resource("README");
  std::string data(readme.begin(), readme.end());
  data += Utf8ToCp1251(block);
  const fs::path readMe = SortedFolder / "ReadMe.txt";
  WriteRunFile(readMe, [&] { return WriteFileReplacing(readMe, std::string_view(data)); });
}

bool SortingRun::WriteRunFile(const fs::path& path, const std::function<FileResult()>& write) {
  // Asked about as a key's copy is: the sorted folder is complete only
  // with its run files, and a skipped one is listed for the caller.
  while (true) {
    const FileResult written = write();
    if (written) return true;
    const MessageAnswer answer =
        AskAbortRetryIgnore({"Не могу записать файл", PathText(path), FailureLine(written)});
    if (answer == MessageAnswer::Retry) continue;
    FailedRunFiles.push_back(path);
    return answer != MessageAnswer::Abort;
  }
}

void SortingRun::WriteAltNameLists() {
  auto header = [](std::string_view title, std::int32_t count) {
    std::string text(ProgramTitle);
    text += CRLF;
    text += title;
    text += CRLF;
    text += "Количество элементов в списке: " + std::to_string(count);
    text += CRLF;
    text += CRLF;
    return Utf8ToCp1251(text);
  };
  auto resource = [](std::string_view name, bool lower) {
    std::span<const unsigned char> bytes = Resource(name);
    std::string data(bytes.begin(), bytes.end());
    return lower ? Utf8ToCp1251(LowerCase(Cp1251ToUtf8(data))) : data;
  };
  const bool lowCase = settings_.LowCase;

  const fs::path existing = SortedFolder / "ExistingNames.csv";
  const bool goOn = WriteRunFile(existing, [&]() -> FileResult {
    // The rows may come to far more than the other lists (one per distinct
    // product name, and a key's name may fill the key), so they go to the
    // file one by one rather than joined and converted whole.
    StreamedFile file(existing);
    file.Append(header("Список встретившихся названий продуктов", reader_.ProductRowsCount()));
    file.Append(Utf8ToCp1251("ID;По ID;По названию;Название;Поддержка"));
    file.Append(CRLF);
    bool first = true;
    const bool complete = reader_.ForEachProductRow([&file, &first](std::string_view row) {
      if (!first) file.Append(CRLF);
      first = false;
      file.Append(Utf8ToCp1251(row));
    });
    file.Append(CRLF);
    // A row that cannot be read back from the list's spill file leaves the
    // list unwritten rather than short.
    if (!complete)
      return FileResult::FromSystem("cannot write", existing, std::make_error_code(std::errc::io_error));
    return file.Commit();
  });
  if (!goOn) return;
  struct List {
    const char* Name;
    std::string Text;
  };
  const List lists[] = {
      {"KnownIDs.txt", header("Список поддерживаемых идентификаторов", products_.KnownIdsCount()) +
                           resource("KNOWNIDS", lowCase)},
      {"KnownNames.txt", header("Список сигнатур названий продуктов", products_.KnownNamesCount()) +
                             resource("KNOWNNAMES", lowCase)},
      {"OftenNames.txt", header("Список дополнительно сортируемых продуктов", products_.OftenNamesCount()) +
                             resource("OFTENNAMES", false)},
  };
  for (const List& list : lists) {
    const fs::path path = SortedFolder / list.Name;
    if (!WriteRunFile(path, [&] { return WriteFileReplacing(path, std::string_view(list.Text)); })) return;
  }
}

void SortingRun::ShowSummary() {
  std::vector<std::string> lines = {"Обработка завершена.", "",
                                    "Просмотрено файлов:\t" + std::to_string(KeysFound),
                                    "Уникальных ключей:\t" + std::to_string(UniqueKeys)};
  if (DuplicatesMarked) {
    progress_.RefreshProgress(0, KeyPaths.Count());
    ui_.Show(MessageIcon::Information, MessageButtons::Ok, 1,
             {"Обнаружены различные ключи с совпадающими именами.",
              "Они помечены символом ~ в начале имени файла."});
  }
  if (IgnoredCount == UniqueKeys && IgnoredCount > 0) {
    lines.push_back("Проигнорировано:\t\t" + std::to_string(IgnoredCount));
  }
  if (KeyPaths.Count() == 0) {
    lines.push_back("");
    lines.push_back("Никаких изменений в файловую систему не внесено.");
    summaryLines_ = lines;
    ui_.Show(MessageIcon::Warning, MessageButtons::Ok, 1, std::move(lines));
  } else {
    lines.push_back("");
    lines.push_back("в том числе");
    std::string working = "Рабочих:\t\t\t" + std::to_string(WorkingCount + ElapsingCount);
    if (ElapsingCount > 0) {
      working += " (" + std::to_string(WorkingCount) + "/" + std::to_string(ElapsingCount) + ")";
    }
    lines.push_back(working);
    if (BlacklistedCount > 0) lines.push_back("Заблокированных:\t" + std::to_string(BlacklistedCount));
    if (ExpiredCount > 0) lines.push_back("Истекших:\t\t" + std::to_string(ExpiredCount));
    if (UnknownCount > 0) lines.push_back("Неизвестных:\t\t" + std::to_string(UnknownCount));
    if (IgnoredCount > 0) lines.push_back("Проигнорированных:\t" + std::to_string(IgnoredCount));
    if (!FailedCopies.empty()) lines.push_back("Не скопировано:\t\t" + std::to_string(FailedCopies.size()));
    summaryLines_ = lines;
    if (keysCopied_ == 0) {
      // Every copy failed: there is no folder to open.
      lines.push_back("");
      lines.push_back("Ни один ключ не скопирован.");
      summaryLines_ = lines;
      ui_.Show(MessageIcon::Warning, MessageButtons::Ok, 1, std::move(lines));
      ui_.ForceUnload();
      return;
    }
    lines.push_back("");
    lines.push_back("Открыть папку с ключами в окне проводника?");
    MessageAnswer answer = ui_.Show(MessageIcon::Information, MessageButtons::YesNo, 1, std::move(lines));
    if (answer == MessageAnswer::Yes) platform_.ShellOpen(SortedFolder);
  }
  ui_.ForceUnload();
}

std::string SortingRun::SummaryText(std::string_view lineEnd) const { return Join(summaryLines_, lineEnd); }

}  // namespace vostrel

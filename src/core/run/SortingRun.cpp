#include "run/SortingRun.h"

#include <algorithm>
#include <cstring>
#include <mutex>
#include <optional>
#include <span>
#include <system_error>
#include <utility>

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
    progress_.SetGuiState(GuiState::GuiDuplicates, KeysFound);
    DuplicatesMarked = KeyPaths.ProcessDuplicates();
    // A window closed while the list was sorted starts no further pass.
    if (KeyPaths.Count() >= 1 && !progress_.StopRequested) {
      // Named before the window shows the pass, so that the name is known
      // from its first moment.
      ChooseSortedFolder();
      progress_.SetGuiState(GuiState::GuiCopying, KeysFound);
      CopyPass();
      if (!progress_.StopRequested) WriteRunFiles();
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
    spareBuffers_.Give(std::move(loaded.Key.Record.Data));
    return loaded;
  });

  for (std::int32_t itemNum = 1; itemNum <= n; ++itemNum) {
    std::optional<LoadedKey> loaded;
    while (!(loaded = pipeline.Next(kPollInterval))) {
      if (!ProgressStep(itemNum - 1, KeysFound)) return;
    }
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
};

// The target folders known to exist, shared by the workers: each folder is
// looked up (and made) once per pass, not once per key.
class SortingRun::KnownFolders {
 public:
  bool Ensure(const fs::path& folder, bool lookAgain) {
    if (!lookAgain) {
      std::lock_guard lock(mutex_);
      if (known_.count(folder.native()) != 0) return true;
    }
    // Two workers may make the same folder at once; both then find it made.
    std::error_code ec;
    fs::create_directories(folder, ec);
    if (ec && !fs::is_directory(folder, ec)) return false;
    std::lock_guard lock(mutex_);
    known_.insert(folder.native());
    return true;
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
  SortedFolder = SortedFolderBase;
  for (std::int32_t n = 2; ExistsAtAll(SortedFolder); ++n) {
    SortedFolder = keyFolder_ / PathFromUtf8(base + " (" + std::to_string(n) + "й раз)");
  }
}

void SortingRun::CopyPass() {
  if (SortedFolder.empty()) ChooseSortedFolder();
  ownerAccessKnown_ = false;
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
      if (!FinishCopy(item, target, std::move(*prepared), folders)) return;
    }
    if (!ProgressStep(copied, total)) return;
  }
}

SortingRun::PreparedCopy SortingRun::PrepareCopy(const KeyPathItem& item, const fs::path& target,
                                                 KnownFolders& folders, bool lookAgain) const {
  if (!folders.Ensure(target.parent_path(), lookAgain)) {
    PreparedCopy failed;
    failed.Result = PreparedCopy::Outcome::FolderFailed;
    return failed;
  }
  PreparedCopy prepared = WriteCopy(item, target);
  // The link into place costs about as much as the write; done here it is
  // spread over the workers instead of queued on the calling thread.
  if (prepared.Result == PreparedCopy::Outcome::Written) {
    if (prepared.File.Commit())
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
  bool written;
  if (!item.Bytes.empty()) {
    written = prepared.File.Write(target, item.Bytes);
  } else {
    Bytes bytes = spareBuffers_.Take();
    written = ReadWholeFile(keyFolder_ / item.CurrentPath, UINTMAX_MAX, bytes) &&
              prepared.File.Write(target, bytes);
    spareBuffers_.Give(std::move(bytes));
  }
  prepared.Result = written ? PreparedCopy::Outcome::Written : PreparedCopy::Outcome::WriteFailed;
  return prepared;
}

bool SortingRun::FinishCopy(const KeyPathItem& item, const fs::path& target, PreparedCopy prepared,
                            KnownFolders& folders) {
  using Outcome = PreparedCopy::Outcome;
  while (true) {
    if (prepared.Result == Outcome::FolderFailed) {
      MessageAnswer answer = AskAbortRetryIgnore({"Не могу создать папку", PathText(target.parent_path())});
      if (answer == MessageAnswer::Abort) return false;
      if (answer == MessageAnswer::Retry) {
        prepared = PrepareCopy(item, target, folders, true);
        continue;
      }
      // Ignore goes on to the copy, which then tells what it met.
      prepared = WriteCopy(item, target);
    }
    if (prepared.Result == Outcome::Written) {
      if (prepared.Copy.Placed()) {
        prepared.Copy.Keep();
        break;
      }
      if (prepared.File.Commit()) break;
      prepared.Result = Outcome::WriteFailed;
    }
    MessageAnswer answer = AskAbortRetryIgnore(
        {"Не могу скопировать файл", PathText(keyFolder_ / item.CurrentPath), "в файл", PathText(target)});
    if (answer == MessageAnswer::Abort) return false;
    if (answer != MessageAnswer::Retry) return true;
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
  return true;
}

MessageAnswer SortingRun::AskAbortRetryIgnore(std::vector<std::string> lines) {
  MessageAnswer answer =
      ui_.Show(MessageIcon::Warning, MessageButtons::AbortRetryIgnore, 2, std::move(lines));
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
  WriteFileReplacing(SortedFolder / "ReadMe.txt", std::string_view(data));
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

  {
    // The rows may come to far more than the other lists (one per distinct
    // product name, and a key's name may fill the key), so they go to the
    // file one by one rather than joined and converted whole. A row that
    // cannot be read back leaves the list unwritten, as a failed write does.
    StreamedFile file(SortedFolder / "ExistingNames.csv");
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
    if (complete) file.Commit();
  }
  WriteFileReplacing(SortedFolder / "KnownIDs.txt",
                     header("Список поддерживаемых идентификаторов", products_.KnownIdsCount()) +
                         resource("KNOWNIDS", lowCase));
  WriteFileReplacing(SortedFolder / "KnownNames.txt",
                     header("Список сигнатур названий продуктов", products_.KnownNamesCount()) +
                         resource("KNOWNNAMES", lowCase));
  WriteFileReplacing(SortedFolder / "OftenNames.txt",
                     header("Список дополнительно сортируемых продуктов", products_.OftenNamesCount()) +
                         resource("OFTENNAMES", false));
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
    summaryLines_ = lines;
    lines.push_back("");
    lines.push_back("Открыть папку с ключами в окне проводника?");
    MessageAnswer answer = ui_.Show(MessageIcon::Information, MessageButtons::YesNo, 1, std::move(lines));
    if (answer == MessageAnswer::Yes) platform_.ShellOpen(SortedFolder);
  }
  ui_.ForceUnload();
}

std::string SortingRun::SummaryText(std::string_view lineEnd) const { return Join(summaryLines_, lineEnd); }

}  // namespace vostrel

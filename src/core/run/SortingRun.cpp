#include "run/SortingRun.h"

#include <algorithm>
#include <cstring>
#include <thread>
#include <utility>

#include "run/KnownFolders.h"

namespace vostrel {

namespace fs = std::filesystem;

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

SortingRun::~SortingRun() = default;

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
  folders_.reset();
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

void SortingRun::RunSorting() {
  if (KeysFound < 1) return;
  summaryLines_.clear();
  DuplicatesMarked = false;
  // Every run its own sorted folder, named before the window shows the
  // pass that writes the first key into it, so that the name is known from
  // that pass's first moment.
  SortedFolder.clear();
  sortedFolderMade_ = false;
  keysCopied_ = 0;
  if (WriteAheadKeys) ChooseSortedFolder();

  progress_.SetGuiState(GuiState::GuiReading, KeysFound);
  ReadingPass();
  if (!progress_.StopRequested) {
    ShowUnreadableFiles();
    progress_.SetGuiState(GuiState::GuiDuplicates, KeysFound);
    DuplicatesMarked = KeyPaths.ProcessDuplicates();
    // A window closed while the list was sorted starts no further pass.
    if (KeyPaths.Count() >= 1 && !progress_.StopRequested) {
      if (SortedFolder.empty()) ChooseSortedFolder();
      progress_.SetGuiState(GuiState::GuiCopying, KeysFound);
      CopyPass();
      if (keysCopied_ != 0 && !progress_.StopRequested) WriteRunFiles();
    }
    progress_.SetGuiState(GuiState::GuiFinished, KeysFound);
  }
  // Nothing taken into the sorted folder (a stop before the copying pass,
  // or every copy skipped): whatever was written ahead goes, and the
  // folder with it.
  if (keysCopied_ == 0) {
    RetractWrittenAhead(0);
    DropEmptySortedFolder();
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

}  // namespace vostrel

#include <algorithm>
#include <string>

#include "run/SortingRun.h"
#include "shared/FileIo.h"
#include "shared/Paths.h"
#include "shared/Text.h"

namespace vostrel {

namespace fs = std::filesystem;

namespace {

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

bool IsKeyFileName(std::basic_string_view<fs::path::value_type> text) {
  return text.size() >= 4 && EqualsAsciiNoCase(text.substr(text.size() - 4), ".key");
}

}  // namespace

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
  for (const fs::path::string_type& file : listing.Files) {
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
      current += file;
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

}  // namespace vostrel

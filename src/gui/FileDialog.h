#pragma once
// The file and folder pickers. Every picker opens in the one remembered
// folder (LastFolder) and moves it to where the user chose. Filters come as
// one text, "Описание|шаблоны|Описание|шаблоны", the preselected filter is
// 1-based and the filter the user left selected is handed back.
//
// Tests switch to scripted picks: nothing is shown, every request is
// recorded, and each pick comes from the script (an empty path cancels;
// an empty script cancels too).
#include <deque>
#include <filesystem>
#include <string>
#include <utility>
#include <vector>

class QWidget;

namespace vostrel::gui {

enum class PickMode { Save = 1, Open = 2, Folder = 3 };

struct PickRequest {
  PickMode Mode = PickMode::Open;
  std::string Title;
  std::string FilterText;
  std::string InitialName;
  int FilterIndex = 1;
  std::filesystem::path StartFolder;
};

// The filter text as Qt's name filters: "Описание (*.key)". A Windows "*.*"
// means every file, which is "*" here (names need no dot).
std::vector<std::string> NameFilters(const std::string& filterText);

// What the system's own picker answers: the chosen file or folder (empty
// when the user cancelled) and, for a file, the 1-based filter left
// selected.
struct PickResult {
  std::filesystem::path Path;
  int FilterIndex = 0;
};

// The system's own pickers, modal over the owner's window; each system has
// its own. A start folder that went away leaves the choice of folder to the
// system.
PickResult ShowFilePicker(const PickRequest& request, QWidget* owner);
PickResult ShowFolderPicker(const PickRequest& request, QWidget* owner);

// The start folder when it still exists; empty otherwise.
std::filesystem::path ExistingFolder(const std::filesystem::path& folder);

class FileDialog {
 public:
  // The chosen file, or an empty path when the user cancelled; then
  // filterIndex and lastFolder stay as they were. A save picker asks before
  // an existing file is replaced.
  static std::filesystem::path GetFilePath(PickMode mode, QWidget* owner, const std::string& title,
                                           const std::string& filterText, std::filesystem::path& lastFolder,
                                           const std::string& initialName, int& filterIndex);
  // The chosen folder, or an empty path.
  static std::filesystem::path GetFolderPath(QWidget* owner, const std::string& prompt,
                                             std::filesystem::path& lastFolder);

  static void SetScripted(bool scripted);
  // The next pick; filterIndex 0 keeps the preselected filter.
  static void SetNextPath(std::filesystem::path path, int filterIndex = 0);
  static std::vector<PickRequest> TakeRequests();
  // How many scripted picks no picker has taken yet.
  static std::size_t UnusedPicks();

 private:
  static bool scripted_;
  static PickResult NextScriptedPick(const PickRequest& request);

  static std::deque<PickResult> picks_;
  static std::vector<PickRequest> requests_;
};

}  // namespace vostrel::gui

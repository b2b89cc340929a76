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

 private:
  static bool scripted_;
  static std::deque<std::pair<std::filesystem::path, int>> picks_;
  static std::vector<PickRequest> requests_;
};

}  // namespace vostrel::gui

/*
 * Turns one pick into a PickRequest, gets the answer from the system's picker or from the script,
 * and writes the folder and filter back only when a path came. The script and the recorded
 * requests are static, so they are shared by all callers and last between picks. SetScripted
 * clears both, so it has to come before SetNextPath.
 */
#include "gui/FileDialog.h"

namespace vostrel::gui {

bool FileDialog::scripted_ = false;
std::deque<PickResult> FileDialog::picks_;
std::vector<PickRequest> FileDialog::requests_;

namespace {

// Empty parts are kept, because NameFilters pairs the parts by position: "A||B" gives "A", "" and
// "B", and an empty text gives one empty part.
std::vector<std::string> SplitBars(const std::string& text) {
  std::vector<std::string> parts;
  std::size_t start = 0;
  while (true) {
    std::size_t bar = text.find('|', start);
    parts.push_back(text.substr(start, bar == std::string::npos ? std::string::npos : bar - start));
    if (bar == std::string::npos) return parts;
    start = bar + 1;
  }
}

}  // namespace

// "Keys|*.key;*.lic|All|*.*" becomes "Keys (*.key *.lic)" and "All (*)". A last description
// without patterns is dropped.
std::vector<std::string> NameFilters(const std::string& filterText) {
  std::vector<std::string> parts = SplitBars(filterText);
  std::vector<std::string> filters;
  for (std::size_t i = 0; i + 1 < parts.size(); i += 2) {
    std::string patterns = parts[i + 1];
    for (std::size_t p = patterns.find(';'); p != std::string::npos; p = patterns.find(';', p))
      patterns[p] = ' ';
    if (patterns == "*.*") patterns = "*";
    filters.push_back(parts[i] + " (" + patterns + ")");
  }
  return filters;
}

// The error_code overload makes a folder that can't be examined come back as empty instead of
// throwing.
std::filesystem::path ExistingFolder(const std::filesystem::path& folder) {
  std::error_code ec;
  if (!folder.empty() && std::filesystem::is_directory(folder, ec)) return folder;
  return {};
}

PickResult FileDialog::NextScriptedPick(const PickRequest& request) {
  requests_.push_back(request);
  if (picks_.empty()) return {};
  PickResult pick = picks_.front();
  picks_.pop_front();
  return pick;
}

std::filesystem::path FileDialog::GetFilePath(PickMode mode, QWidget* owner, const std::string& title,
                                              const std::string& filterText,
                                              std::filesystem::path& lastFolder,
                                              const std::string& initialName, int& filterIndex) {
  const PickRequest request{mode, title, filterText, initialName, filterIndex, lastFolder};
  const PickResult pick = scripted_ ? NextScriptedPick(request) : ShowFilePicker(request, owner);
  if (pick.Path.empty()) return {};
  // 0 means the picker named no filter: a preselected 2 then stays 2.
  if (pick.FilterIndex > 0) filterIndex = pick.FilterIndex;
  lastFolder = pick.Path.parent_path();
  return pick.Path;
}

std::filesystem::path FileDialog::GetFolderPath(QWidget* owner, const std::string& prompt,
                                                std::filesystem::path& lastFolder) {
  const PickRequest request{PickMode::Folder, prompt, {}, {}, 0, lastFolder};
  const PickResult pick = scripted_ ? NextScriptedPick(request) : ShowFolderPicker(request, owner);
  if (pick.Path.empty()) return {};
  lastFolder = pick.Path;
  return pick.Path;
}

void FileDialog::SetScripted(bool scripted) {
  scripted_ = scripted;
  picks_.clear();
  requests_.clear();
}

void FileDialog::SetNextPath(std::filesystem::path path, int filterIndex) {
  picks_.push_back({std::move(path), filterIndex});
}

std::vector<PickRequest> FileDialog::TakeRequests() {
  std::vector<PickRequest> taken;
  taken.swap(requests_);
  return taken;
}

std::size_t FileDialog::UnusedPicks() { return picks_.size(); }

}  // namespace vostrel::gui

#include "gui/FileDialog.h"

#include <QFileDialog>
#include <QStringList>

#include "gui/QtPaths.h"

namespace vostrel::gui {

bool FileDialog::scripted_ = false;
std::deque<std::pair<std::filesystem::path, int>> FileDialog::picks_;
std::vector<PickRequest> FileDialog::requests_;

namespace {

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

// A picker that starts in a folder that went away opens in the user's home
// rather than failing.
QString StartFolder(const std::filesystem::path& folder) {
  std::error_code ec;
  if (!folder.empty() && std::filesystem::is_directory(folder, ec)) return ToQString(folder);
  return {};
}

}  // namespace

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

std::filesystem::path FileDialog::GetFilePath(PickMode mode, QWidget* owner, const std::string& title,
                                              const std::string& filterText,
                                              std::filesystem::path& lastFolder,
                                              const std::string& initialName, int& filterIndex) {
  std::filesystem::path chosen;
  int chosenFilter = filterIndex;
  if (scripted_) {
    requests_.push_back({mode, title, filterText, initialName, filterIndex, lastFolder});
    if (picks_.empty()) return {};
    auto [path, index] = picks_.front();
    picks_.pop_front();
    if (path.empty()) return {};
    chosen = path;
    if (index > 0) chosenFilter = index;
  } else {
    QStringList filters;
    for (const std::string& f : NameFilters(filterText)) filters << Q(f);
    QFileDialog dialog(owner, Q(title), StartFolder(lastFolder));
    // Qt's own dialog: the same on every desktop, in Russian with Qt's
    // translation, and it hands back which filter was left selected.
    dialog.setOption(QFileDialog::DontUseNativeDialog, true);
    dialog.setNameFilters(filters);
    if (filterIndex >= 1 && filterIndex <= filters.size()) dialog.selectNameFilter(filters[filterIndex - 1]);
    if (mode == PickMode::Save) {
      dialog.setAcceptMode(QFileDialog::AcceptSave);
      dialog.setFileMode(QFileDialog::AnyFile);
      if (!initialName.empty()) dialog.selectFile(Q(initialName));
    } else {
      dialog.setAcceptMode(QFileDialog::AcceptOpen);
      dialog.setFileMode(QFileDialog::ExistingFile);
    }
    if (dialog.exec() != QDialog::Accepted || dialog.selectedFiles().isEmpty()) return {};
    chosen = ToPath(dialog.selectedFiles().front());
    int selected = static_cast<int>(filters.indexOf(dialog.selectedNameFilter()));
    if (selected >= 0) chosenFilter = selected + 1;
  }
  filterIndex = chosenFilter;
  lastFolder = chosen.parent_path();
  return chosen;
}

std::filesystem::path FileDialog::GetFolderPath(QWidget* owner, const std::string& prompt,
                                                std::filesystem::path& lastFolder) {
  std::filesystem::path chosen;
  if (scripted_) {
    requests_.push_back({PickMode::Folder, prompt, {}, {}, 0, lastFolder});
    if (picks_.empty()) return {};
    chosen = picks_.front().first;
    picks_.pop_front();
  } else {
    // A window title has one line: the prompt's lines follow each other.
    // Read-only: choosing a folder is no place to make one.
    QString title = Q(prompt).replace(QStringLiteral("\r\n"), QStringLiteral(" "));
    QString folder = QFileDialog::getExistingDirectory(
        owner, title, StartFolder(lastFolder),
        QFileDialog::ShowDirsOnly | QFileDialog::DontUseNativeDialog | QFileDialog::ReadOnly);
    if (!folder.isEmpty()) chosen = ToPath(folder);
  }
  if (chosen.empty()) return {};
  lastFolder = chosen;
  return chosen;
}

void FileDialog::SetScripted(bool scripted) {
  scripted_ = scripted;
  picks_.clear();
  requests_.clear();
}

void FileDialog::SetNextPath(std::filesystem::path path, int filterIndex) {
  picks_.emplace_back(std::move(path), filterIndex);
}

std::vector<PickRequest> FileDialog::TakeRequests() {
  std::vector<PickRequest> taken;
  taken.swap(requests_);
  return taken;
}

}  // namespace vostrel::gui

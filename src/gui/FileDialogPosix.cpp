#include <QFileDialog>
#include <QStringList>

#include "gui/FileDialog.h"
#include "gui/QtPaths.h"

namespace vostrel::gui {

// Qt's own dialogs: the same on every desktop, in Russian with Qt's
// translation, and they hand back which filter was left selected, which
// not every desktop's portal does.

PickResult ShowFilePicker(const PickRequest& request, QWidget* owner) {
  QStringList filters;
  for (const std::string& f : NameFilters(request.FilterText)) filters << Q(f);
  const std::filesystem::path start = ExistingFolder(request.StartFolder);
  QFileDialog dialog(owner, Q(request.Title), start.empty() ? QString() : ToQString(start));
  dialog.setOption(QFileDialog::DontUseNativeDialog, true);
  dialog.setNameFilters(filters);
  if (request.FilterIndex >= 1 && request.FilterIndex <= filters.size())
    dialog.selectNameFilter(filters[request.FilterIndex - 1]);
  if (request.Mode == PickMode::Save) {
    dialog.setAcceptMode(QFileDialog::AcceptSave);
    dialog.setFileMode(QFileDialog::AnyFile);
    if (!request.InitialName.empty()) dialog.selectFile(Q(request.InitialName));
  } else {
    dialog.setAcceptMode(QFileDialog::AcceptOpen);
    dialog.setFileMode(QFileDialog::ExistingFile);
  }
  if (dialog.exec() != QDialog::Accepted || dialog.selectedFiles().isEmpty()) return {};
  const int selected = static_cast<int>(filters.indexOf(dialog.selectedNameFilter()));
  return {ToPath(dialog.selectedFiles().front()), selected >= 0 ? selected + 1 : 0};
}

PickResult ShowFolderPicker(const PickRequest& request, QWidget* owner) {
  // A window title has one line: the prompt's lines follow each other.
  // Read-only: choosing a folder is no place to make one.
  const QString title = Q(request.Title).replace(QStringLiteral("\r\n"), QStringLiteral(" "));
  const std::filesystem::path start = ExistingFolder(request.StartFolder);
  const QString folder = QFileDialog::getExistingDirectory(
      owner, title, start.empty() ? QString() : ToQString(start),
      QFileDialog::ShowDirsOnly | QFileDialog::DontUseNativeDialog | QFileDialog::ReadOnly);
  if (folder.isEmpty()) return {};
  return {ToPath(folder), 0};
}

}  // namespace vostrel::gui

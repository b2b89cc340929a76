// clang-format off
// windows.h first: the others take their types from it.
#include <windows.h>
#include <commdlg.h>
#include <shlobj.h>
// clang-format on

#include <QGuiApplication>
#include <QWidget>
#include <algorithm>
#include <string>
#include <vector>

#include "gui/FileDialog.h"
#include "gui/QtPaths.h"

namespace vostrel::gui {

// The system's own dialogs: they speak the language of the user's Windows,
// look as every other program's pickers do, and hand back the filter left
// selected. Everything passes through the wide API, so Cyrillic names and
// long paths arrive whole.

namespace {

// A picker is owned by the top window of its owner, which it disables while
// it is open. Only the windows platform's windows are system windows (the
// tests' minimal platform has none).
HWND OwnerWindow(QWidget* owner) {
  if (!owner || QGuiApplication::platformName() != QLatin1String("windows")) return nullptr;
  return reinterpret_cast<HWND>(owner->window()->winId());
}

std::wstring Wide(const std::string& utf8) { return Q(utf8).toStdWString(); }

// "Описание|*.key|Все файлы|*.*" as the list of NUL-ended texts, closed by
// one more NUL, that the dialogs take.
std::wstring FilterList(const std::string& filterText) {
  std::wstring list = Wide(filterText);
  for (wchar_t& c : list) {
    if (c == L'|') c = L'\0';
  }
  list.push_back(L'\0');
  return list;
}

// Room for a long path: the manifest lets the program use them.
constexpr std::size_t NameRoom = 32768;

// COM, which the folder dialog's new style needs, for the time of one
// dialog; the windows platform has started it already on this thread.
class ComScope {
 public:
  ComScope()
      : started_(SUCCEEDED(CoInitializeEx(nullptr, COINIT_APARTMENTTHREADED | COINIT_DISABLE_OLE1DDE))) {}
  ~ComScope() {
    if (started_) CoUninitialize();
  }
  ComScope(const ComScope&) = delete;
  ComScope& operator=(const ComScope&) = delete;

 private:
  bool started_;
};

// The folder dialog's start folder, and whether the dialog has shown it.
struct FolderStart {
  std::wstring Folder;
  bool Selected = false;
};

bool IsFolder(PCIDLIST_ABSOLUTE item, const std::wstring& folder) {
  std::vector<wchar_t> path(NameRoom, L'\0');
  return SHGetPathFromIDListEx(item, path.data(), static_cast<DWORD>(path.size()), GPFIDL_DEFAULT) &&
         lstrcmpiW(path.data(), folder.c_str()) == 0;
}

// Selects the start folder once the dialog is ready. Wine's dialog can still
// be filling its tree then and stop half-way; it is asked once more when
// the dialog has settled (asked again after a success, it loses the
// selection).
int CALLBACK FolderDialogEvent(HWND dialog, UINT message, LPARAM item, LPARAM data) {
  auto* start = reinterpret_cast<FolderStart*>(data);
  if (!start || start->Folder.empty()) return 0;
  if (message == BFFM_SELCHANGED)
    start->Selected = IsFolder(reinterpret_cast<PCIDLIST_ABSOLUTE>(item), start->Folder);
  if (message == BFFM_INITIALIZED) {
    SendMessageW(dialog, BFFM_SETSELECTIONW, TRUE, LPARAM(start->Folder.c_str()));
    if (!start->Selected) PostMessageW(dialog, BFFM_SETSELECTIONW, TRUE, LPARAM(start->Folder.c_str()));
  }
  return 0;
}

}  // namespace

PickResult ShowFilePicker(const PickRequest& request, QWidget* owner) {
  const std::wstring filters = FilterList(request.FilterText);
  const std::wstring title = Wide(request.Title);
  const std::wstring start = ExistingFolder(request.StartFolder).native();
  std::vector<wchar_t> name(NameRoom, L'\0');
  const std::wstring initial = Wide(request.InitialName);
  initial.copy(name.data(), std::min(initial.size(), name.size() - 1));

  OPENFILENAMEW dialog{};
  dialog.lStructSize = sizeof(dialog);
  dialog.hwndOwner = OwnerWindow(owner);
  dialog.lpstrFilter = filters.c_str();
  dialog.nFilterIndex = static_cast<DWORD>(std::max(request.FilterIndex, 1));
  dialog.lpstrFile = name.data();
  dialog.nMaxFile = static_cast<DWORD>(name.size());
  dialog.lpstrInitialDir = start.empty() ? nullptr : start.c_str();
  dialog.lpstrTitle = title.c_str();
  // The current folder stays where it was: relative paths of the program
  // (the help file without TEMP) must not follow the user's browsing.
  dialog.Flags = OFN_EXPLORER | OFN_LONGNAMES | OFN_HIDEREADONLY | OFN_PATHMUSTEXIST | OFN_NOCHANGEDIR;
  dialog.Flags |= request.Mode == PickMode::Save ? OFN_OVERWRITEPROMPT : OFN_FILEMUSTEXIST;
  const BOOL chosen = request.Mode == PickMode::Save ? GetSaveFileNameW(&dialog) : GetOpenFileNameW(&dialog);
  if (!chosen) return {};
  return {std::filesystem::path(std::wstring(name.data())), static_cast<int>(dialog.nFilterIndex)};
}

PickResult ShowFolderPicker(const PickRequest& request, QWidget* owner) {
  ComScope com;
  // The prompt keeps its two lines: the dialog shows it above the tree.
  const std::wstring prompt = Wide(request.Title);
  FolderStart start{ExistingFolder(request.StartFolder).native()};
  PIDLIST_ABSOLUTE computer = nullptr;
  if (FAILED(SHGetSpecialFolderLocation(nullptr, CSIDL_DRIVES, &computer))) computer = nullptr;
  std::vector<wchar_t> shownName(MAX_PATH, L'\0');

  BROWSEINFOW dialog{};
  dialog.hwndOwner = OwnerWindow(owner);
  dialog.pidlRoot = computer;
  dialog.pszDisplayName = shownName.data();
  dialog.lpszTitle = prompt.c_str();
  dialog.ulFlags = BIF_RETURNONLYFSDIRS | BIF_NEWDIALOGSTYLE | BIF_NONEWFOLDERBUTTON;
  dialog.lpfn = FolderDialogEvent;
  dialog.lParam = reinterpret_cast<LPARAM>(&start);
  PIDLIST_ABSOLUTE chosen = SHBrowseForFolderW(&dialog);

  PickResult pick;
  if (chosen) {
    // A virtual folder (the control panel, a phone) has no path and counts
    // as no choice.
    std::vector<wchar_t> path(NameRoom, L'\0');
    if (SHGetPathFromIDListEx(chosen, path.data(), static_cast<DWORD>(path.size()), GPFIDL_DEFAULT))
      pick.Path = std::filesystem::path(std::wstring(path.data()));
    CoTaskMemFree(chosen);
  }
  CoTaskMemFree(computer);
  return pick;
}

}  // namespace vostrel::gui

// The system's own pickers behind the program's wrappers: the title, the
// filters, the preselected filter, the proposed name and the remembered
// folder go in; the chosen path, the filter left selected and the new
// remembered folder come back. A helper thread plays the user: it waits for
// the dialog, reads it, fills it in and presses a button.
// clang-format off
// windows.h first: the others take their types from it.
#include <windows.h>
#include <commdlg.h>
#include <dlgs.h>
// A macro of windows.h that would eat the user interface's Yield.
#undef Yield
// clang-format on

#include <QScopeGuard>
#include <atomic>
#include <chrono>
#include <filesystem>
#include <fstream>
#include <functional>
#include <string>
#include <thread>

#include "GuiTest.h"
#include "gui/FileDialog.h"
#include "shared/Paths.h"
#include "support/Fakes.h"

namespace vostrel::gui::test {

namespace fs = std::filesystem;

namespace {

// Wine makes windows only on an X display; without one the dialogs cannot
// open, so the tests say so rather than fail.
bool CanMakeWindows() {
  HWND probe = CreateWindowExW(0, L"STATIC", L"", WS_POPUP, 0, 0, 1, 1, nullptr, nullptr,
                               GetModuleHandleW(nullptr), nullptr);
  if (!probe) return false;
  DestroyWindow(probe);
  return true;
}

#define REQUIRE_WINDOWS()                                                                             \
  do {                                                                                                \
    if (!CanMakeWindows())                                                                            \
      QSKIP("no window can be made here (Wine without an X display): the system's dialogs need one"); \
  } while (false)

std::wstring Text(HWND window) {
  std::wstring text(static_cast<std::size_t>(GetWindowTextLengthW(window)) + 1, L'\0');
  text.resize(static_cast<std::size_t>(GetWindowTextW(window, text.data(), static_cast<int>(text.size()))));
  return text;
}

QString Q(const std::wstring& text) { return QString::fromStdWString(text); }

// What the user saw in a dialog.
struct Seen {
  QString Title;
  QStringList Statics;  // the texts of its labels
  QStringList Filters;  // the lines of its file type list
  int Filter = -1;      // the 1-based filter selected when it opened
  QString Name;         // the file name box when it opened
  fs::path Folder;      // the folder it opened in
};

// The user at the next dialog the test's thread opens: waits for it, notes
// what it shows, lets `act` fill it in, and presses `button`.
class DialogUser {
 public:
  DialogUser(std::function<void(HWND)> act, int button)
      : act_(std::move(act)), button_(button), owner_(GetCurrentThreadId()) {
    thread_ = std::thread([this] { Run(); });
  }
  ~DialogUser() { thread_.join(); }
  DialogUser(const DialogUser&) = delete;
  DialogUser& operator=(const DialogUser&) = delete;

  bool Found() const { return found_; }
  const Seen& Saw() const { return seen_; }

 private:
  static BOOL CALLBACK Match(HWND window, LPARAM found) {
    wchar_t kind[16] = {};
    GetClassNameW(window, kind, 16);
    if (std::wstring(kind) != L"#32770" || !IsWindowVisible(window)) return TRUE;
    *reinterpret_cast<HWND*>(found) = window;
    return FALSE;
  }

  static BOOL CALLBACK NoteStatic(HWND window, LPARAM seen) {
    wchar_t kind[16] = {};
    GetClassNameW(window, kind, 16);
    if (std::wstring(kind) == L"Static" && GetWindowTextLengthW(window) > 0)
      reinterpret_cast<Seen*>(seen)->Statics << Q(Text(window));
    return TRUE;
  }

  void Run() {
    HWND dialog = nullptr;
    for (int tries = 0; tries < 600 && !dialog; ++tries) {
      EnumThreadWindows(owner_, Match, reinterpret_cast<LPARAM>(&dialog));
      if (!dialog) std::this_thread::sleep_for(std::chrono::milliseconds(50));
    }
    if (!dialog) return;
    found_ = true;
    // Let the dialog finish its start (the folder dialog selects its start
    // folder once it is up).
    std::this_thread::sleep_for(std::chrono::milliseconds(500));
    seen_.Title = Q(Text(dialog));
    EnumChildWindows(dialog, NoteStatic, reinterpret_cast<LPARAM>(&seen_));
    if (HWND types = GetDlgItem(dialog, cmb1)) {
      const auto count = SendMessageW(types, CB_GETCOUNT, 0, 0);
      for (LRESULT i = 0; i < count; ++i) {
        std::wstring item(static_cast<std::size_t>(SendMessageW(types, CB_GETLBTEXTLEN, i, 0)) + 1, L'\0');
        item.resize(static_cast<std::size_t>(SendMessageW(types, CB_GETLBTEXT, i, LPARAM(item.data()))));
        seen_.Filters << Q(item);
      }
      seen_.Filter = static_cast<int>(SendMessageW(types, CB_GETCURSEL, 0, 0)) + 1;
      // Only a file dialog: the folder dialog reads the same message number
      // as a folder to select.
      std::wstring folder(MAX_PATH * 4, L'\0');
      if (SendMessageW(dialog, CDM_GETFOLDERPATH, folder.size(), LPARAM(folder.data())) > 0)
        seen_.Folder = fs::path(std::wstring(folder.c_str()));
    }
    if (HWND name = NameBox(dialog)) seen_.Name = Q(Text(name));
    act_(dialog);
    Press(dialog, button_);
    // A dialog that stays (it did not take what was typed) is cancelled, so
    // that the test fails instead of waiting.
    for (int tries = 0; tries < 100 && IsWindow(dialog); ++tries)
      std::this_thread::sleep_for(std::chrono::milliseconds(50));
    if (IsWindow(dialog)) Press(dialog, IDCANCEL);
  }

  static void Press(HWND dialog, int button) {
    PostMessageW(dialog, WM_COMMAND, MAKEWPARAM(button, BN_CLICKED), LPARAM(GetDlgItem(dialog, button)));
  }

 public:
  // The file name box: an edit inside a combo box (inside another one in
  // the explorer-style dialog), or an edit of its own in older dialogs.
  static HWND NameBox(HWND dialog) {
    HWND edit = nullptr;
    if (HWND combo = GetDlgItem(dialog, cmb13)) EnumChildWindows(combo, FindEdit, LPARAM(&edit));
    if (!edit) edit = GetDlgItem(dialog, edt1);
    return edit && IsWindowVisible(edit) ? edit : nullptr;
  }

  static BOOL CALLBACK FindEdit(HWND window, LPARAM found) {
    wchar_t kind[16] = {};
    GetClassNameW(window, kind, 16);
    if (std::wstring(kind) != L"Edit") return TRUE;
    *reinterpret_cast<HWND*>(found) = window;
    return FALSE;
  }

  static void ChooseFilter(HWND dialog, int filter) {
    HWND types = GetDlgItem(dialog, cmb1);
    SendMessageW(types, CB_SETCURSEL, WPARAM(filter - 1), 0);
    SendMessageW(dialog, WM_COMMAND, MAKEWPARAM(cmb1, CBN_SELCHANGE), LPARAM(types));
    SendMessageW(dialog, WM_COMMAND, MAKEWPARAM(cmb1, CBN_SELENDOK), LPARAM(types));
  }

  static void TypeName(HWND dialog, const fs::path& name) {
    SendMessageW(NameBox(dialog), WM_SETTEXT, 0, LPARAM(name.c_str()));
  }

 private:
  std::function<void(HWND)> act_;
  int button_;
  DWORD owner_;
  std::thread thread_;
  std::atomic<bool> found_{false};
  Seen seen_;
};

bool SameFile(const fs::path& a, const fs::path& b) {
  std::error_code ec;
  return fs::equivalent(a, b, ec);
}

const char* const KeyFilters = "Файлы-ключи Лаборатории Касперского|*.key|Все файлы|*.*";

}  // namespace

class FileDialogWinTest : public QObject {
  Q_OBJECT

  vostrel::test::TempDir dir_;
  fs::path keys_ = dir_.path() / PathFromUtf8("Ключи");

 private slots:
  void initTestCase() {
    fs::create_directories(keys_);
    std::ofstream(keys_ / PathFromUtf8("ключ.key")) << "key";
  }
  void init() { FileDialog::SetScripted(false); }
  void cleanup() { FileDialog::SetScripted(true); }

  void theOpenPickerHandsBackTheFileAndTheFilterLeftSelected() {
    REQUIRE_WINDOWS();
    const fs::path key = keys_ / PathFromUtf8("ключ.key");
    fs::path lastFolder = keys_;
    int filterIndex = 1;
    fs::path chosen;
    {
      DialogUser user(
          [&](HWND dialog) {
            DialogUser::ChooseFilter(dialog, 2);
            DialogUser::TypeName(dialog, key);
          },
          IDOK);
      chosen = FileDialog::GetFilePath(PickMode::Open, nullptr, "Выберите файл-ключ", KeyFilters, lastFolder,
                                       {}, filterIndex);
      QVERIFY(user.Found());
      QCOMPARE(user.Saw().Title, QStringLiteral("Выберите файл-ключ"));
      QCOMPARE(user.Saw().Filters, QStringList({QStringLiteral("Файлы-ключи Лаборатории Касперского"),
                                                QStringLiteral("Все файлы")}));
      QCOMPARE(user.Saw().Filter, 1);
      QVERIFY(SameFile(user.Saw().Folder, keys_));
    }
    QCOMPARE(chosen, key);
    QCOMPARE(filterIndex, 2);
    QCOMPARE(lastFolder, keys_);
  }

  void theSavePickerProposesTheNameAndCancelKeepsEverything() {
    REQUIRE_WINDOWS();
    fs::path lastFolder = keys_;
    int filterIndex = 2;
    {
      DialogUser user([](HWND) {}, IDCANCEL);
      const fs::path chosen =
          FileDialog::GetFilePath(PickMode::Save, nullptr, "Выберите файл", "Текстовый|*.txt|Бинарный|*.lst",
                                  lastFolder, "black_2024-01-31", filterIndex);
      QVERIFY(user.Found());
      QVERIFY(chosen.empty());
      QCOMPARE(user.Saw().Name, QStringLiteral("black_2024-01-31"));
      QCOMPARE(user.Saw().Filter, 2);
    }
    QCOMPARE(filterIndex, 2);
    QCOMPARE(lastFolder, keys_);

    // A new name in another folder: that folder is remembered.
    const fs::path target = dir_.path() / PathFromUtf8("черный список.txt");
    {
      DialogUser user(
          [&](HWND dialog) {
            DialogUser::ChooseFilter(dialog, 1);
            DialogUser::TypeName(dialog, target);
          },
          IDOK);
      const fs::path chosen =
          FileDialog::GetFilePath(PickMode::Save, nullptr, "Выберите файл", "Текстовый|*.txt|Бинарный|*.lst",
                                  lastFolder, "black_2024-01-31", filterIndex);
      QVERIFY(user.Found());
      QCOMPARE(chosen, target);
    }
    QCOMPARE(filterIndex, 1);
    QCOMPARE(lastFolder, dir_.path());
    QVERIFY(!fs::exists(target));  // the picker only picks
  }

  void theFolderPickerShowsThePromptAndStartsInTheRememberedFolder() {
    REQUIRE_WINDOWS();
    fs::path lastFolder = keys_;
    fs::path chosen;
    {
      DialogUser user([](HWND) {}, IDOK);
      chosen = FileDialog::GetFolderPath(
          nullptr, "Выберите папку с ключами.\r\nЕе подпапки будут обработаны автоматически.", lastFolder);
      QVERIFY(user.Found());
      QVERIFY2(user.Saw()
                   .Statics.join(QLatin1Char('\n'))
                   .contains(QStringLiteral("Выберите папку с ключами.\r\nЕе подпапки будут обработаны "
                                            "автоматически.")),
               qPrintable(user.Saw().Statics.join(QLatin1Char('|'))));
    }
    // OK at once takes the folder the picker started in.
    QVERIFY2(SameFile(chosen, keys_), qPrintable(QString::fromStdWString(chosen.native())));
    QCOMPARE(lastFolder, chosen);

    fs::path before = lastFolder;
    {
      DialogUser user([](HWND) {}, IDCANCEL);
      QVERIFY(FileDialog::GetFolderPath(nullptr, "Выберите папку", lastFolder).empty());
      QVERIFY(user.Found());
    }
    QCOMPARE(lastFolder, before);
  }
};

VOSTREL_GUI_TEST(FileDialogWinTest);

}  // namespace vostrel::gui::test

#include "FileDialogWinTest.moc"

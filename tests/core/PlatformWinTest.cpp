// The system platform on Windows, against the system itself (under Wine in
// the build): the registry source of the black list end to end, the
// version query, wide environment variables, the temporary folder, the
// clipboard and the shell.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <functional>
#include <iterator>
#include <map>
#include <optional>
#include <string>
#include <vector>

#include "app/Program.h"
#include "app/WindowLifecycle.h"
#include "app/WindowsVersion.h"
#include "blacklist/BlackList.h"
#include "shared/Paths.h"
#include "shared/Platform.h"
#include "shared/StartupValues.h"
#include "support/BlackListBuilder.h"
#include "support/Fakes.h"

// Last: windows.h defines macros (Yield among them) that would eat names of
// the headers above.
#include <windows.h>

namespace vostrel {
namespace {

namespace fs = std::filesystem;
using test::SoundBlackList;
using test::Ymd;

const std::wstring kAvp6 = L"SOFTWARE\\KasperskyLab\\AVP6\\environment";
const std::wstring kAvp7 = L"SOFTWARE\\KasperskyLab\\protected\\AVP7\\environment";
const std::wstring kAvp8 = L"SOFTWARE\\KasperskyLab\\protected\\AVP8\\environment";

std::string Utf8(const std::wstring& wide) { return PathUtf8(fs::path(wide)); }

// A key of HKEY_LOCAL_MACHINE, created for writing in the given view.
class WrittenKey {
 public:
  explicit WrittenKey(const std::wstring& path, REGSAM view = 0) {
    EXPECT_EQ(RegCreateKeyExW(HKEY_LOCAL_MACHINE, path.c_str(), 0, nullptr, 0, KEY_SET_VALUE | view, nullptr,
                              &key_, nullptr),
              ERROR_SUCCESS);
  }
  ~WrittenKey() { RegCloseKey(key_); }
  WrittenKey(const WrittenKey&) = delete;
  WrittenKey& operator=(const WrittenKey&) = delete;

  void Bytes(const wchar_t* name, DWORD type, const void* data, std::size_t size) {
    EXPECT_EQ(RegSetValueExW(key_, name, 0, type, static_cast<const BYTE*>(data), static_cast<DWORD>(size)),
              ERROR_SUCCESS);
  }
  // The text as written, with the closing NUL the registry's writers add
  // (a REG_MULTI_SZ gives its inner NULs and its final pair itself).
  void Text(const wchar_t* name, const std::wstring& text, DWORD type = REG_SZ) {
    Bytes(name, type, text.c_str(), (text.size() + 1) * sizeof(wchar_t));
  }
  void Number(const wchar_t* name, DWORD value) { Bytes(name, REG_DWORD, &value, sizeof(value)); }

 private:
  HKEY key_ = nullptr;
};

// Sets or removes a variable of this process's environment for one test.
class ScopedVariable {
 public:
  ScopedVariable(const wchar_t* name, const wchar_t* value) : name_(name) {
    std::wstring saved(32768, L'\0');
    const DWORD n = GetEnvironmentVariableW(name, saved.data(), static_cast<DWORD>(saved.size()));
    if (n > 0 || GetLastError() != ERROR_ENVVAR_NOT_FOUND) saved_ = saved.substr(0, n);
    SetEnvironmentVariableW(name, value);
  }
  ~ScopedVariable() { SetEnvironmentVariableW(name_.c_str(), saved_ ? saved_->c_str() : nullptr); }
  ScopedVariable(const ScopedVariable&) = delete;
  ScopedVariable& operator=(const ScopedVariable&) = delete;

 private:
  std::wstring name_;
  std::optional<std::wstring> saved_;
};

// Gives this process a HKEY_LOCAL_MACHINE of its own: a fresh key inside
// the real one. What a test writes there reaches this process's registry
// reads only, never a program that another test starts meanwhile in the
// same Wine prefix (which would take the list for an installed product's).
class PrivateLocalMachine : public ::testing::Test {
 protected:
  void SetUp() override {
    path_ = L"SOFTWARE\\VostrelTest-" + std::to_wstring(GetCurrentProcessId());
    ASSERT_EQ(RegCreateKeyExW(HKEY_LOCAL_MACHINE, path_.c_str(), 0, nullptr, 0, KEY_ALL_ACCESS, nullptr,
                              &root_, nullptr),
              ERROR_SUCCESS);
    ASSERT_EQ(RegOverridePredefKey(HKEY_LOCAL_MACHINE, root_), ERROR_SUCCESS);
  }
  void TearDown() override {
    RegOverridePredefKey(HKEY_LOCAL_MACHINE, nullptr);
    if (root_ != nullptr) RegCloseKey(root_);
    RegDeleteTreeW(HKEY_LOCAL_MACHINE, path_.c_str());
  }

  SystemPlatform os{fs::path()};

 private:
  std::wstring path_;
  HKEY root_ = nullptr;
};

// ---------------------------------------------------------------- registry values

using RegistryValues = PrivateLocalMachine;

TEST_F(RegistryValues, StringTypesGiveTheirTextBeforeTheFirstNulOthersNothing) {
  const std::wstring key = L"SOFTWARE\\Vostrel\\values";
  // 1023 letters and the NUL fill the first buffer of 2048 bytes exactly.
  const std::wstring fits(1023, L'ж');
  const std::wstring longer(1024, L'ж');
  const std::wstring huge(5000, L'Ы');
  struct Case {
    const char* what;
    std::function<void(WrittenKey&)> write;
    std::string expected;
  };
  const Case cases[] = {
      {"REG_SZ", [](WrittenKey& k) { k.Text(L"v", L"C:\\Программы\\Антивирус"); },
       "C:\\Программы\\Антивирус"},
      {"REG_EXPAND_SZ, not expanded",
       [](WrittenKey& k) { k.Text(L"v", L"%SystemRoot%\\Базы", REG_EXPAND_SZ); }, "%SystemRoot%\\Базы"},
      {"REG_MULTI_SZ, its first string",
       [](WrittenKey& k) { k.Text(L"v", std::wstring(L"первая\0вторая\0", 14), REG_MULTI_SZ); }, "первая"},
      {"REG_SZ with a NUL inside", [](WrittenKey& k) { k.Text(L"v", std::wstring(L"до\0после", 8)); }, "до"},
      {"REG_SZ beginning with a NUL", [](WrittenKey& k) { k.Text(L"v", std::wstring(L"\0после", 6)); }, ""},
      {"REG_SZ without its closing NUL",
       [](WrittenKey& k) { k.Bytes(L"v", REG_SZ, L"без", 3 * sizeof(wchar_t)); }, "без"},
      {"an empty REG_SZ", [](WrittenKey& k) { k.Text(L"v", L""); }, ""},
      {"exactly the first buffer", [&](WrittenKey& k) { k.Text(L"v", fits); }, Utf8(fits)},
      {"one letter more than the first buffer", [&](WrittenKey& k) { k.Text(L"v", longer); }, Utf8(longer)},
      {"far more than the first buffer", [&](WrittenKey& k) { k.Text(L"v", huge, REG_EXPAND_SZ); },
       Utf8(huge)},
      {"a long REG_MULTI_SZ, its first string",
       [&](WrittenKey& k) { k.Text(L"v", L"первая" + std::wstring(1, L'\0') + huge + L'\0', REG_MULTI_SZ); },
       "первая"},
      {"REG_DWORD", [](WrittenKey& k) { k.Number(L"v", 0x00330032); }, ""},
      {"REG_BINARY holding a text", [](WrittenKey& k) { k.Bytes(L"v", REG_BINARY, L"C:\\Data", 16); }, ""},
      {"a long REG_BINARY", [&](WrittenKey& k) { k.Bytes(L"v", REG_BINARY, huge.c_str(), huge.size() * 2); },
       ""},
      {"another value only", [](WrittenKey& k) { k.Text(L"other", L"C:\\Data"); }, ""},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    RegDeleteTreeW(HKEY_LOCAL_MACHINE, key.c_str());
    {
      WrittenKey written(key);
      c.write(written);
    }
    EXPECT_EQ(os.ReadRegistryString(Utf8(key), "v"), c.expected);
  }
  EXPECT_EQ(os.ReadRegistryString("SOFTWARE\\Vostrel\\no such key", "v"), "");
}

TEST_F(RegistryValues, KeyAndValueNamesMayBeCyrillic) {
  WrittenKey(L"SOFTWARE\\Вострел\\окружение").Text(L"Корень", L"D:\\Данные");
  EXPECT_EQ(os.ReadRegistryString("SOFTWARE\\Вострел\\окружение", "Корень"), "D:\\Данные");
  // The registry ignores letter case in names, Cyrillic ones too.
  EXPECT_EQ(os.ReadRegistryString("software\\ВОСТРЕЛ\\Окружение", "КОРЕНЬ"), "D:\\Данные");
}

// The 32-bit programs whose keys are read write them where a 64-bit program
// sees them only when it asks for the 32-bit view. The views cannot be told
// apart inside a private HKEY_LOCAL_MACHINE, so this test writes into the
// real one, under a key of its own that no program looks for.
TEST(RegistryViews, TheThirtyTwoBitViewAnswersFirstTheOtherWhenItHasNoKey) {
  const std::wstring key = L"SOFTWARE\\VostrelViewTest-" + std::to_wstring(GetCurrentProcessId());
  const std::wstring environment = key + L"\\environment";
  auto clean = [&] {
    for (REGSAM view : {KEY_WOW64_32KEY, KEY_WOW64_64KEY}) {
      HKEY software = nullptr;
      if (RegOpenKeyExW(HKEY_LOCAL_MACHINE, L"SOFTWARE", 0, KEY_ALL_ACCESS | view, &software) ==
          ERROR_SUCCESS) {
        RegDeleteTreeW(software, key.substr(9).c_str());
        RegCloseKey(software);
      }
    }
  };
  struct Case {
    bool in32, in64;
    std::string expected;
  };
  const Case cases[] = {{true, false, "32"}, {false, true, "64"}, {true, true, "32"}, {false, false, ""}};
  SystemPlatform os{fs::path()};
  for (const Case& c : cases) {
    SCOPED_TRACE(std::string(c.in32 ? "32" : "") + "/" + (c.in64 ? "64" : ""));
    clean();
    if (c.in32) WrittenKey(environment, KEY_WOW64_32KEY).Text(L"DataRoot", L"32");
    if (c.in64) WrittenKey(environment, KEY_WOW64_64KEY).Text(L"DataRoot", L"64");
    EXPECT_EQ(os.ReadRegistryString(Utf8(environment), "DataRoot"), c.expected);
  }
  clean();
}

// ---------------------------------------------------------------- the black list's registry source

class RegistrySource : public PrivateLocalMachine {
 protected:
  RegistrySource() {
    startup.ProgramFolder = dir / "prog";
    lists.SetBuiltInImage(builtIn);
  }

  // A product's bases folder under a Cyrillic root, holding a list of the
  // given date (of 203 entries, as every list here); its key names the root and the bases folder within it.
  fs::path Install(const std::wstring& key, const std::string& name, Date date) {
    const fs::path root = dir.path() / PathFromUtf8("Лаборатория " + name);
    test::WriteBytes(root / u8"Базы" / "black.lst", SoundBlackList(date, {7}));
    WrittenKey written(key);
    written.Text(L"DataRoot", root.native());
    written.Text(L"Bases", L"%DataRoot%\\Базы");
    return root / u8"Базы" / "black.lst";
  }

  test::TempDir dir;
  test::FakeUi ui;
  StartupValues startup;
  std::vector<std::uint8_t> builtIn = SoundBlackList(Ymd(2008, 11, 5));
  BlackList lists{ui, os, startup};
};

TEST_F(RegistrySource, TheNewestOfTheThreeKeysWinsTheFirstAmongEqualDates) {
  struct Case {
    const char* what;
    std::optional<Date> avp6, avp7, avp8;
    int winner;  // 6, 7, 8, or 0 for the carried list
    std::string summary;
  };
  const Case cases[] = {
      {"the newest in the middle", Ymd(2009, 1, 1), Ymd(2009, 3, 3), Ymd(2009, 2, 2), 7, "2009-03-03/203"},
      {"equal dates: the first key tried", Ymd(2009, 2, 2), std::nullopt, Ymd(2009, 2, 2), 6,
       "2009-02-02/203"},
      {"the last key alone", std::nullopt, std::nullopt, Ymd(2009, 1, 1), 8, "2009-01-01/203"},
      {"older than the carried list: shown, not used", Ymd(2008, 1, 1), std::nullopt, std::nullopt, 0,
       "2008-01-01/203"},
      {"no key at all", std::nullopt, std::nullopt, std::nullopt, 0, ""},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    RegDeleteTreeW(HKEY_LOCAL_MACHINE, L"SOFTWARE\\KasperskyLab");
    std::map<int, fs::path> installed;
    if (c.avp6) installed[6] = Install(kAvp6, "6", *c.avp6);
    if (c.avp7) installed[7] = Install(kAvp7, "7", *c.avp7);
    if (c.avp8) installed[8] = Install(kAvp8, "8", *c.avp8);
    ASSERT_TRUE(lists.LoadBlackLists());
    if (c.winner == 0) {
      EXPECT_EQ(lists.Source(), BlackListSource::SourceBuiltIn);
    } else {
      EXPECT_EQ(lists.Source(), BlackListSource::SourceAntivirus);
      EXPECT_EQ(lists.SourcePath(), installed[c.winner]);
      EXPECT_TRUE(lists.IsBlackListed(7));
    }
    EXPECT_EQ(lists.SourceSummary(BlackListSource::SourceAntivirus), c.summary);
    EXPECT_TRUE(ui.Messages.empty());
  }
}

// The first key holds a newer list than the second, written in many ways:
// where the first key's values are read right, its list wins; where a value
// is missing or of a type that holds no text, the key gives no path and
// the second key's list is used.
TEST_F(RegistrySource, EachKeysValuesAreReadByTheirType) {
  const fs::path root = dir.path() / u8"Новый антивирус";
  const std::wstring bases = L"%DataRoot%\\Базы";
  const std::wstring padding(1500, L'ш');  // with it a value is past 2048 bytes
  struct Case {
    const char* what;
    std::function<void(WrittenKey&)> write;
    bool found;
  };
  const Case cases[] = {
      {"two REG_SZ",
       [&](WrittenKey& k) {
         k.Text(L"DataRoot", root.native());
         k.Text(L"Bases", bases);
       },
       true},
      {"REG_EXPAND_SZ, its own variable replaced",
       [&](WrittenKey& k) {
         k.Text(L"DataRoot", root.native(), REG_EXPAND_SZ);
         k.Text(L"Bases", bases, REG_EXPAND_SZ);
       },
       true},
      {"REG_MULTI_SZ, the first string",
       [&](WrittenKey& k) {
         k.Text(L"DataRoot", root.native() + L'\0' + L"C:\\elsewhere" + L'\0', REG_MULTI_SZ);
         k.Text(L"Bases", bases);
       },
       true},
      {"values past 2048 bytes, read whole",
       [&](WrittenKey& k) {
         k.Text(L"DataRoot", root.native() + L'\0' + padding + L'\0', REG_MULTI_SZ);
         k.Text(L"Bases", bases + L'\0' + padding);
       },
       true},
      {"no Bases",
       [&](WrittenKey& k) {
         k.Text(L"DataRoot", root.native());
         k.Text(L"Base", bases);
       },
       false},
      {"no DataRoot", [&](WrittenKey& k) { k.Text(L"Bases", root.native() + L"\\Базы"); }, false},
      {"Bases a REG_DWORD",
       [&](WrittenKey& k) {
         k.Text(L"DataRoot", root.native());
         k.Number(L"Bases", 1);
       },
       false},
      {"DataRoot a REG_BINARY holding the text",
       [&](WrittenKey& k) {
         k.Bytes(L"DataRoot", REG_BINARY, root.c_str(), (root.native().size() + 1) * sizeof(wchar_t));
         k.Text(L"Bases", bases);
       },
       false},
      // The system's variables stay as written, even where one would lead
      // to the list (TEMP names the product's root meanwhile).
      {"a system variable in REG_EXPAND_SZ",
       [&](WrittenKey& k) {
         k.Text(L"DataRoot", root.native());
         k.Text(L"Bases", L"%TEMP%\\Базы", REG_EXPAND_SZ);
       },
       false},
  };
  test::WriteBytes(root / u8"Базы" / "black.lst", SoundBlackList(Ymd(2009, 6, 6), {6}));
  const fs::path older = Install(kAvp7, "7", Ymd(2009, 1, 1));
  ScopedVariable temp(L"TEMP", root.c_str());
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    RegDeleteTreeW(HKEY_LOCAL_MACHINE, kAvp6.c_str());
    {
      WrittenKey written(kAvp6);
      c.write(written);
    }
    ASSERT_TRUE(lists.LoadBlackLists());
    EXPECT_EQ(lists.SourcePath(), c.found ? root / u8"Базы" / "black.lst" : older);
    EXPECT_EQ(lists.SourceSummary(BlackListSource::SourceAntivirus),
              c.found ? "2009-06-06/203" : "2009-01-01/203");
  }
}

// ---------------------------------------------------------------- version, environment, temporary folder

// What the registry records of the installed Windows: since Windows 10 a
// major and a minor number, before it a "major.minor" text. Under Wine the
// version the prefix claims (winecfg /v keeps the registry in step; a
// Version value set by hand in HKCU\Software\Wine does not).
std::optional<std::pair<DWORD, DWORD>> RecordedVersion() {
  const wchar_t* key = L"SOFTWARE\\Microsoft\\Windows NT\\CurrentVersion";
  DWORD major = 0, minor = 0, size = sizeof(DWORD);
  if (RegGetValueW(HKEY_LOCAL_MACHINE, key, L"CurrentMajorVersionNumber", RRF_RT_REG_DWORD, nullptr, &major,
                   &size) == ERROR_SUCCESS) {
    size = sizeof(DWORD);
    RegGetValueW(HKEY_LOCAL_MACHINE, key, L"CurrentMinorVersionNumber", RRF_RT_REG_DWORD, nullptr, &minor,
                 &size);
    return std::pair(major, minor);
  }
  wchar_t text[32] = {};
  size = sizeof(text);
  if (RegGetValueW(HKEY_LOCAL_MACHINE, key, L"CurrentVersion", RRF_RT_REG_SZ, nullptr, text, &size) !=
      ERROR_SUCCESS)
    return std::nullopt;
  if (swscanf(text, L"%lu.%lu", &major, &minor) != 2) return std::nullopt;
  return std::pair(major, minor);
}

std::string RecordedServicePack() {
  wchar_t text[128] = {};
  DWORD size = sizeof(text);
  if (RegGetValueW(HKEY_LOCAL_MACHINE, L"SOFTWARE\\Microsoft\\Windows NT\\CurrentVersion", L"CSDVersion",
                   RRF_RT_REG_SZ, nullptr, text, &size) != ERROR_SUCCESS)
    return {};
  return Utf8(text);
}

// The query reports the Windows that runs, not the Windows 8 that the
// system tells programs without a manifest naming newer ones.
TEST(SystemPlatformWin, TheVersionQueryAnswersWithTheRealVersion) {
  SystemPlatform os{fs::path()};
  const std::optional<WindowsVersionInfo> version = os.WindowsVersion();
  ASSERT_TRUE(version);
  EXPECT_EQ(version->PlatformId, 2u);
  EXPECT_GE(WindowsVersionCode(version), 6);
  const auto recorded = RecordedVersion();
  ASSERT_TRUE(recorded);
  EXPECT_EQ(std::pair(static_cast<DWORD>(version->Major), static_cast<DWORD>(version->Minor)), *recorded);
  EXPECT_EQ(version->ServicePack, RecordedServicePack());

  // And so the program starts.
  test::TempDir dir;
  test::FakeUi ui;
  SystemPlatform beside(dir / "Vostrel.exe");
  Program program(ui, beside);
  EXPECT_TRUE(InitProgram(program, ""));
  EXPECT_TRUE(ui.Messages.empty());
}

TEST(SystemPlatformWin, EnvironmentVariablesComeWholeInUtf8) {
  const std::wstring huge(5000, L'я');
  ScopedVariable cyrillic(L"VOSTREL_ПАПКА", L"C:\\Пользователи\\Пётр\\Ключи");
  ScopedVariable longValue(L"VOSTREL_LONG", huge.c_str());
  ScopedVariable empty(L"VOSTREL_EMPTY", L"");
  ScopedVariable unset(L"VOSTREL_UNSET", nullptr);
  SystemPlatform os{fs::path()};
  EXPECT_EQ(os.Environment("VOSTREL_ПАПКА"), "C:\\Пользователи\\Пётр\\Ключи");
  EXPECT_EQ(os.Environment("vostrel_папка"), "C:\\Пользователи\\Пётр\\Ключи");  // names ignore case
  EXPECT_EQ(os.Environment("VOSTREL_LONG"), Utf8(huge));
  EXPECT_EQ(os.Environment("VOSTREL_EMPTY"), "");
  EXPECT_EQ(os.Environment("VOSTREL_UNSET"), std::nullopt);
}

// The help file lies in the system's temporary folder, which the system
// takes from TMP before TEMP.
TEST(SystemPlatformWin, TheHelpFileLiesInTheTemporaryFolder) {
  test::TempDir dir;
  const fs::path temp = dir.path() / u8"Временные";
  const fs::path tmp = dir.path() / u8"Другие временные";
  const std::wstring tempSlash = temp.native() + L"\\";
  struct Case {
    const wchar_t* tmp;
    const wchar_t* temp;
    fs::path folder;
  };
  const Case cases[] = {
      {nullptr, temp.c_str(), temp},
      {nullptr, tempSlash.c_str(), temp},
      {tmp.c_str(), temp.c_str(), tmp},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(PathText(c.folder));
    ScopedVariable tmpVariable(L"TMP", c.tmp);
    ScopedVariable tempVariable(L"TEMP", c.temp);
    SystemPlatform os{dir / "Vostrel.exe"};
    EXPECT_EQ(PathUtf8(ComputeStartupValues(os).HelpFilePath),
              PathUtf8(c.folder) + "\\" + "Справка Vostrel.chm");
  }
}

// ---------------------------------------------------------------- clipboard and shell

TEST(SystemPlatformWin, ClipboardTakesTheTextAsUnicode) {
  SystemPlatform os{fs::path()};
  const std::string link = "ftp://ftp.kaspersky.com/bases/blst/black.lst — ссылка";
  os.SetClipboardText(link);
  ASSERT_TRUE(OpenClipboard(nullptr));
  std::string pasted;
  if (HANDLE data = GetClipboardData(CF_UNICODETEXT); data != nullptr) {
    pasted = Utf8(static_cast<const wchar_t*>(GlobalLock(data)));
    GlobalUnlock(data);
  }
  CloseClipboard();
  EXPECT_EQ(pasted, link);
}

// A file type and a link scheme of the test's own, each opened by a command
// that leaves a trace in the test's folder: so the test sees what the shell
// was handed, without a window. Their keys are removed afterwards.
class ShellTest : public ::testing::Test {
 protected:
  void SetUp() override {
    const std::wstring id = std::to_wstring(GetCurrentProcessId());
    extension_ = L".vostrel" + id;
    fileType_ = L"VostrelTest" + id;
    scheme_ = L"vostrel" + id;
    const std::wstring cmd = SystemFolder() + L"\\cmd.exe";
    WrittenKey(L"SOFTWARE\\Classes\\" + extension_).Text(nullptr, fileType_);
    WrittenKey(L"SOFTWARE\\Classes\\" + fileType_ + L"\\shell\\open\\command")
        .Text(nullptr, L"\"" + cmd + L"\" /c copy \"%1\" \"" + (dir.path() / "opened.txt").native() + L"\"");
    WrittenKey link(L"SOFTWARE\\Classes\\" + scheme_);
    link.Text(nullptr, L"URL:Vostrel test");
    link.Text(L"URL Protocol", L"");
    WrittenKey(L"SOFTWARE\\Classes\\" + scheme_ + L"\\shell\\open\\command")
        .Text(nullptr, L"\"" + cmd + L"\" /c echo %1> \"" + (dir.path() / "link.txt").native() + L"\"");
  }
  void TearDown() override {
    for (const std::wstring& key : {extension_, fileType_, scheme_})
      RegDeleteTreeW(HKEY_LOCAL_MACHINE, (L"SOFTWARE\\Classes\\" + key).c_str());
  }

  static std::wstring SystemFolder() {
    wchar_t folder[MAX_PATH] = {};
    GetSystemDirectoryW(folder, MAX_PATH);
    return folder;
  }
  // The command runs on its own; the test waits, a minute at most, until
  // its trace is there and no longer open for writing.
  static std::string Trace(const fs::path& file) {
    for (int i = 0; i < 600; ++i, Sleep(100)) {
      HANDLE alone = CreateFileW(file.c_str(), GENERIC_READ, 0, nullptr, OPEN_EXISTING, 0, nullptr);
      if (alone == INVALID_HANDLE_VALUE) continue;
      CloseHandle(alone);
      break;
    }
    std::ifstream in(file, std::ios::binary);
    return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
  }

  test::TempDir dir;
  std::wstring extension_;
  std::wstring fileType_;
  std::wstring scheme_;
};

TEST_F(ShellTest, ShellOpenHandsTheDocumentWithItsCyrillicNameToItsProgram) {
  fs::path name = PathFromUtf8("Справка по ключам");
  name += extension_;
  const fs::path document = dir.path() / u8"Папка с ключами" / name;
  fs::create_directories(document.parent_path());
  std::ofstream(document, std::ios::binary) << "the document";
  SystemPlatform os{fs::path()};
  os.ShellOpen(document);
  EXPECT_EQ(Trace(dir / "opened.txt"), "the document");
}

TEST_F(ShellTest, OpenLinkHandsTheLinkToItsProgram) {
  SystemPlatform os{fs::path()};
  const std::string link = Utf8(scheme_) + "://ftp.kaspersky.com/bases/blst/black.lst";
  os.OpenLink(link);
  const std::string trace = Trace(dir / "link.txt");
  EXPECT_EQ(trace.substr(0, trace.find_first_of("\r\n")), link);
}

// Wine has no date and time settings to show: the command starts and ends
// at once. Windows shows them. Either way nobody waits for them.
TEST(SystemPlatformWin, DateSettingsStart) {
  SystemPlatform os{fs::path()};
  EXPECT_TRUE(os.OpenDateSettings());
}

}  // namespace
}  // namespace vostrel

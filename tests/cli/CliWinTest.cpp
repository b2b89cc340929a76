// vostrel-cli end to end, what only Windows has: the console with its code
// page, Ctrl+C and Ctrl+Break sent to a console's programs, and the console
// window being closed. The tool runs in a pseudo console, as in cmd.exe or
// PowerShell; the test attaches to that console to read its screen and to
// send it the user's keys.
// windows.h first; its Yield() macro would eat the user interface's Yield
// in the headers that follow.
#include <windows.h>
#undef Yield
// clang-format off
#include <tlhelp32.h>
// clang-format on

#include <array>
#include <chrono>
#include <fstream>
#include <nlohmann/json.hpp>
#include <string>
#include <thread>

#include "ChildWin.h"
#include "CliFixture.h"
#include "shared/Paths.h"
#include "support/KeyBuilder.h"

namespace vostrel::test {
namespace {

namespace fs = std::filesystem;
using nlohmann::json;

// Windows 10 has pseudo consoles; older headers leave them out, so the
// test looks them up and skips where there are none.
using PseudoConsole = void*;
using CreatePseudoConsoleCall = HRESULT(WINAPI*)(COORD, HANDLE, HANDLE, DWORD, PseudoConsole*);
using ClosePseudoConsoleCall = void(WINAPI*)(PseudoConsole);
constexpr DWORD_PTR kPseudoConsoleAttribute = 0x00020016;

template <typename Call>
Call Lookup(HMODULE module, const char* name) {
  // Through the generic function type: the address stands for a function
  // of another type.
  return reinterpret_cast<Call>(reinterpret_cast<void (*)()>(GetProcAddress(module, name)));
}

// Started with this argument, the test program only keeps a console open:
// a program attached to it through which the test attaches too, before the
// tool starts and after it has ended. It says nothing and waits to be ended.
constexpr const wchar_t* kKeeperArgument = L"--vostrel-console-keeper";
const bool kIsKeeper = [] {
  if (wcsstr(GetCommandLineW(), kKeeperArgument) != nullptr) Sleep(INFINITE);
  return false;
}();

bool UnderWine() { return GetProcAddress(GetModuleHandleW(L"ntdll.dll"), "wine_get_version") != nullptr; }

// Ctrl+C and Ctrl+Break sent to a console reach every program attached to
// it, the test among them; they are not for the test.
BOOL WINAPI IgnoreConsoleKeys(DWORD event) { return event == CTRL_C_EVENT || event == CTRL_BREAK_EVENT; }

std::wstring Wide(const std::string& utf8) { return PathFromUtf8(utf8).native(); }

// vostrel-cli in a console of its own. The test stays attached to that
// console while the tool runs (not while the console is closed, which
// would end the test too), having set its output code page before the tool
// starts.
class ConsoleRun {
 public:
  ConsoleRun(const std::vector<std::string>& args, UINT codePage) {
    const HMODULE kernel = GetModuleHandleW(L"kernel32.dll");
    create_ = Lookup<CreatePseudoConsoleCall>(kernel, "CreatePseudoConsole");
    close_ = Lookup<ClosePseudoConsoleCall>(kernel, "ClosePseudoConsole");
    if (create_ == nullptr || close_ == nullptr) return;
    HANDLE inputRead, outputWrite;
    if (!CreatePipe(&inputRead, &input_, nullptr, 0) || !CreatePipe(&output_, &outputWrite, nullptr, 0))
      return;
    const HRESULT made = create_(COORD{200, 60}, inputRead, outputWrite, 0, &console_);
    // The console holds its own copies.
    CloseHandle(inputRead);
    CloseHandle(outputWrite);
    if (FAILED(made)) {
      error_ = static_cast<DWORD>(made);
      return;
    }
    // The console writes what it shows to this pipe and stops when it is full.
    reader_ = std::thread([this] {
      char buffer[4096];
      DWORD n = 0;
      while (ReadFile(output_, buffer, sizeof buffer, &n, nullptr) && n > 0) {
      }
    });

    SIZE_T size = 0;
    InitializeProcThreadAttributeList(nullptr, 1, 0, &size);
    attributes_.resize(size);
    InitializeProcThreadAttributeList(Attributes(), 1, 0, &size);
    UpdateProcThreadAttribute(Attributes(), 0, kPseudoConsoleAttribute, console_, sizeof console_, nullptr,
                              nullptr);

    // The keeper first: the test attaches to the console through it, sets
    // the code page, and still reads the screen after the tool has ended.
    std::wstring self(MAX_PATH, L'\0');
    self.resize(GetModuleFileNameW(nullptr, self.data(), static_cast<DWORD>(self.size())));
    if (!StartInConsole(self, QuotedArgument(self) + L" " + kKeeperArgument, keeper_, false)) return;
    // A program is attached to its console once it has started up.
    for (int tries = 0;
         !attached_ && tries < 3000 && WaitForSingleObject(keeper_.hProcess, 10) == WAIT_TIMEOUT; ++tries)
      Attach(keeper_.dwProcessId);
    if (!attached_) {
      error_ = GetLastError();
      return;
    }
    SetConsoleOutputCP(codePage);
    const HANDLE screen = Screen();
    GetConsoleMode(screen, &modeBefore_);
    CloseHandle(screen);

    const fs::path program = CliProgram();
    started_ = StartInConsole(program.native(), CommandLine(program, args), process_, true);
  }

  ~ConsoleRun() {
    for (PROCESS_INFORMATION* started : {&process_, &keeper_}) {
      if (started->hProcess == nullptr) continue;
      TerminateProcess(started->hProcess, 1);
      WaitForSingleObject(started->hProcess, INFINITE);
      CloseHandle(started->hProcess);
      CloseHandle(started->hThread);
    }
    Detach();
    if (console_ != nullptr) close_(console_);
    if (input_ != nullptr) CloseHandle(input_);
    if (reader_.joinable()) reader_.join();
    if (output_ != nullptr) CloseHandle(output_);
  }

  // Why the run could not be made; empty when it runs.
  std::string Missing() const {
    if (create_ == nullptr) return "this system has no pseudo console";
    return started_ ? std::string() : "the tool could not be started in a console: " + std::to_string(error_);
  }

  bool Running() { return WaitForSingleObject(process_.hProcess, 0) == WAIT_TIMEOUT; }

  int Wait() {
    WaitForSingleObject(process_.hProcess, INFINITE);
    DWORD code = 0;
    GetExitCodeProcess(process_.hProcess, &code);
    return static_cast<int>(code);
  }

  // The user's key press, as the console hands it to its programs.
  bool Send(DWORD event) { return GenerateConsoleCtrlEvent(event, 0) != 0; }

  // The console window goes away, as by its close box.
  void Close() {
    Detach();
    close_(console_);
    console_ = nullptr;
  }

  // The console's screen, line by line without trailing blanks, and the
  // console mode of its screen now and before the tool started.
  std::vector<std::wstring> Lines() {
    const HANDLE screen = Screen();
    CONSOLE_SCREEN_BUFFER_INFO info{};
    GetConsoleScreenBufferInfo(screen, &info);
    std::vector<std::wstring> lines;
    for (SHORT row = 0; row < info.dwSize.Y; ++row) {
      std::wstring line(static_cast<std::size_t>(info.dwSize.X), L' ');
      DWORD read = 0;
      ReadConsoleOutputCharacterW(screen, line.data(), static_cast<DWORD>(line.size()), COORD{0, row}, &read);
      line.resize(read);
      line.erase(line.find_last_not_of(L' ') + 1);
      lines.push_back(line);
    }
    CloseHandle(screen);
    while (!lines.empty() && lines.back().empty()) lines.pop_back();
    return lines;
  }
  DWORD Mode() {
    const HANDLE screen = Screen();
    DWORD mode = 0;
    GetConsoleMode(screen, &mode);
    CloseHandle(screen);
    return mode;
  }
  DWORD ModeBefore() const { return modeBefore_; }

  // Waits until the screen shows something, or the tool has ended.
  void AwaitText() {
    while (Running()) {
      for (const std::wstring& line : Lines())
        if (!line.empty()) return;
      std::this_thread::sleep_for(std::chrono::milliseconds(20));
    }
  }

 private:
  LPPROC_THREAD_ATTRIBUTE_LIST Attributes() {
    return reinterpret_cast<LPPROC_THREAD_ATTRIBUTE_LIST>(attributes_.data());
  }

  // Started as cmd.exe starts a program: attached to the console, with
  // the console's input and screen as its standard handles where given
  // (the keeper needs none).
  bool StartInConsole(const std::wstring& program, std::wstring line, PROCESS_INFORMATION& into,
                      bool withHandles) {
    STARTUPINFOEXW startup{};
    startup.StartupInfo.cb = sizeof startup;
    startup.lpAttributeList = Attributes();
    startup.StartupInfo.dwFlags = STARTF_USESTDHANDLES;
    SECURITY_ATTRIBUTES inherited{sizeof(SECURITY_ATTRIBUTES), nullptr, TRUE};
    if (withHandles) {
      startup.StartupInfo.hStdInput = Open(L"CONIN$", &inherited);
      startup.StartupInfo.hStdOutput = Open(L"CONOUT$", &inherited);
      startup.StartupInfo.hStdError = startup.StartupInfo.hStdOutput;
    }
    const BOOL started =
        CreateProcessW(program.c_str(), line.data(), nullptr, nullptr, withHandles,
                       EXTENDED_STARTUPINFO_PRESENT, nullptr, nullptr, &startup.StartupInfo, &into);
    error_ = started ? 0 : GetLastError();
    if (withHandles) {
      CloseHandle(startup.StartupInfo.hStdInput);
      CloseHandle(startup.StartupInfo.hStdOutput);
    }
    return started;
  }

  // Attaching puts the console in place of the test's own standard handles
  // where it can, and detaching closes what it put there: the test's own
  // output keeps going where it went meanwhile.
  void Attach(DWORD process) {
    const std::array<HANDLE, 3> own = StandardHandles();
    FreeConsole();
    attached_ = AttachConsole(process) != 0;
    consoles_ = StandardHandles();
    SetStandardHandles(own);
    static const bool ignoring = SetConsoleCtrlHandler(IgnoreConsoleKeys, TRUE) != 0;
    (void)ignoring;
  }
  void Detach() {
    if (!attached_) return;
    const std::array<HANDLE, 3> own = StandardHandles();
    SetStandardHandles(consoles_);
    FreeConsole();
    SetStandardHandles(own);
    attached_ = false;
  }
  static std::array<HANDLE, 3> StandardHandles() {
    return {GetStdHandle(STD_INPUT_HANDLE), GetStdHandle(STD_OUTPUT_HANDLE), GetStdHandle(STD_ERROR_HANDLE)};
  }
  static void SetStandardHandles(const std::array<HANDLE, 3>& handles) {
    SetStdHandle(STD_INPUT_HANDLE, handles[0]);
    SetStdHandle(STD_OUTPUT_HANDLE, handles[1]);
    SetStdHandle(STD_ERROR_HANDLE, handles[2]);
  }
  static HANDLE Open(const wchar_t* name, SECURITY_ATTRIBUTES* inheritance = nullptr) {
    return CreateFileW(name, GENERIC_READ | GENERIC_WRITE, FILE_SHARE_READ | FILE_SHARE_WRITE, inheritance,
                       OPEN_EXISTING, 0, nullptr);
  }
  static HANDLE Screen() { return Open(L"CONOUT$"); }

  CreatePseudoConsoleCall create_ = nullptr;
  ClosePseudoConsoleCall close_ = nullptr;
  PseudoConsole console_ = nullptr;
  HANDLE input_ = nullptr;
  HANDLE output_ = nullptr;
  std::thread reader_;
  std::vector<char> attributes_;
  PROCESS_INFORMATION keeper_{};
  PROCESS_INFORMATION process_{};
  bool attached_ = false;
  std::array<HANDLE, 3> consoles_{};
  bool started_ = false;
  DWORD error_ = 0;
  DWORD modeBefore_ = 0;
};

std::wstring Screenful(const std::vector<std::wstring>& lines) {
  std::wstring all;
  for (const std::wstring& line : lines) all += line + L"\n";
  return all;
}

bool Shows(const std::vector<std::wstring>& lines, const std::string& text) {
  return Screenful(lines).find(Wide(text)) != std::wstring::npos;
}

std::string Narrow(const std::wstring& text) { return PathUtf8(fs::path(text)); }

// Russian text in a console whose code page (866 here, as a Russian cmd.exe
// has it) could not show it from UTF-8 bytes: stdout's report and stderr's
// message read right on the screen, Cyrillic file names included, and the
// console is left in the mode it had.
TEST_F(CliTest, RussianTextReadsRightInAConsole) {
  const fs::path key = WriteKey(dir.path() / PathFromUtf8("Ключи") / PathFromUtf8("ключ.key"), TypicalKey(1));
  std::ofstream(dir / "small.lst") << std::string(100, '\0');
  ConsoleRun run(WithDefaults({"--blacklist", U8(dir / "small.lst"), "info", U8(key)}), 866);
  if (!run.Missing().empty()) GTEST_SKIP() << run.Missing();
  EXPECT_EQ(run.Wait(), 2);
  const std::vector<std::wstring> screen = run.Lines();
  EXPECT_TRUE(Shows(screen, "не является файлом черного списка.")) << Narrow(Screenful(screen));
  EXPECT_TRUE(Shows(screen, "Новое имя файла:")) << Narrow(Screenful(screen));
  EXPECT_TRUE(Shows(screen, "ключ.key")) << Narrow(Screenful(screen));
  EXPECT_EQ(run.Mode(), run.ModeBefore());
}

// The progress line is drawn over and over on one line and cleared before
// the summary: no escape shows as text, and the summary reads right.
TEST_F(CliTest, TheProgressLineLeavesNoTraceInAConsole) {
  const fs::path keys = dir / "keys";
  WriteKeyTree(keys, 200);
  ConsoleRun run(WithDefaults({"--progress", "sort", U8(keys)}), 866);
  if (!run.Missing().empty()) GTEST_SKIP() << run.Missing();
  EXPECT_EQ(run.Wait(), 0);
  const std::vector<std::wstring> screen = run.Lines();
  const std::wstring all = Screenful(screen);
  EXPECT_EQ(all.find(L"[K"), std::wstring::npos) << Narrow(all);
  EXPECT_EQ(all.find(L'\x1b'), std::wstring::npos) << Narrow(all);
  EXPECT_EQ(all.find(L'%'), std::wstring::npos) << "the progress line was cleared: " << Narrow(all);
  ASSERT_FALSE(screen.empty());
  EXPECT_EQ(screen.front(), Wide("Обработка завершена.")) << Narrow(all);
}

// A sort run by a script opens no window, whatever the answer to the
// question that offers the sorted folder: the Windows system platform
// would open it in Explorer (which under Wine stays to be counted).
TEST_F(CliTest, ASortOpensNoWindow) {
  auto explorers = [] {
    int count = 0;
    const HANDLE all = CreateToolhelp32Snapshot(TH32CS_SNAPPROCESS, 0);
    PROCESSENTRY32W entry{};
    entry.dwSize = sizeof entry;
    for (BOOL more = Process32FirstW(all, &entry); more; more = Process32NextW(all, &entry))
      if (_wcsicmp(entry.szExeFile, L"explorer.exe") == 0) ++count;
    CloseHandle(all);
    return count;
  };
  const fs::path keys = dir / "keys";
  WriteKeyTree(keys, 3);
  const int before = explorers();
  const Result r = Run({"--yes", "sort", U8(keys)});
  ASSERT_EQ(r.Status, 0) << r.Err;
  EXPECT_EQ(explorers(), before);
}

// Ctrl+C and Ctrl+Break stop a run as SIGINT does on Linux: at its next
// progress step, no summary, exit status 130, and the sorted folder holds
// only whole keys. Each is sent once the tool shows progress, and again as
// the copying pass begins.
class ConsoleStop : public CliTest, public ::testing::WithParamInterface<DWORD> {};

TEST_P(ConsoleStop, StopsTheRun) {
  const DWORD event = GetParam();
  const fs::path keys = dir / "keys";
  WriteKeyTree(keys, 1000);
  const Result whole = Run({"--json", "sort", U8(keys)});
  ASSERT_EQ(whole.Status, 0) << whole.Err;
  const FinishedSort finished = FinishedSort::From(json::parse(whole.Out), keys);

  for (bool atCopying : {false, true}) {
    SCOPED_TRACE(atCopying ? "as the copying begins" : "as progress shows");
    ConsoleRun run(WithDefaults({"--progress", "sort", U8(keys)}), 866);
    if (!run.Missing().empty()) GTEST_SKIP() << run.Missing();
    run.AwaitText();
    while (atCopying && SortedFolderIn(keys).empty() && run.Running())
      std::this_thread::sleep_for(std::chrono::microseconds(100));
    if (!run.Send(event)) {
      // Wine 8 delivers Ctrl+C only.
      run.Wait();
      GTEST_SKIP() << "this system sends no such event to a console's programs (" << GetLastError() << ")";
    }
    EXPECT_EQ(run.Wait(), 130);
    EXPECT_FALSE(Shows(run.Lines(), "Обработка завершена.")) << Narrow(Screenful(run.Lines()));
    finished.CheckWhatIsLeft(atCopying ? "copying" : "reading");
  }
}

INSTANTIATE_TEST_SUITE_P(CtrlCAndCtrlBreak, ConsoleStop, ::testing::Values(CTRL_C_EVENT, CTRL_BREAK_EVENT),
                         [](const ::testing::TestParamInfo<DWORD>& info) {
                           return info.param == CTRL_C_EVENT ? std::string("CtrlC")
                                                             : std::string("CtrlBreak");
                         });

// Closing the console window while a sort runs: Windows ends the tool's
// process once its handler returns, and gives it a few seconds. The tool
// holds on until the run has stopped as a stop leaves it, then exits as
// after Ctrl+C.
TEST_F(CliTest, ClosingTheConsoleStopsTheRun) {
  if (UnderWine()) GTEST_SKIP() << "Wine ends the programs of a closed console without telling them";
  const fs::path keys = dir / "keys";
  WriteKeyTree(keys, 1000);
  const Result whole = Run({"--json", "sort", U8(keys)});
  ASSERT_EQ(whole.Status, 0) << whole.Err;
  const FinishedSort finished = FinishedSort::From(json::parse(whole.Out), keys);

  ConsoleRun run(WithDefaults({"--progress", "sort", U8(keys)}), 866);
  if (!run.Missing().empty()) GTEST_SKIP() << run.Missing();
  run.AwaitText();
  run.Close();
  EXPECT_EQ(run.Wait(), 130);
  finished.CheckWhatIsLeft("closed");
}

}  // namespace
}  // namespace vostrel::test

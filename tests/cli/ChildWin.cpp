#include "ChildWin.h"

// windows.h first; its Yield() macro would eat the user interface's Yield
// in the headers that follow.
#include <windows.h>
#undef Yield

#include <algorithm>
#include <condition_variable>
#include <mutex>
#include <stdexcept>
#include <thread>

#include "CliFixture.h"
#include "shared/Paths.h"

namespace vostrel::test {

namespace fs = std::filesystem;

std::wstring QuotedArgument(const std::wstring& argument) {
  // The rules by which the C runtime splits a command line: a quote inside
  // is escaped with a backslash, and backslashes before a quote (or before
  // the closing one) are doubled.
  if (!argument.empty() && argument.find_first_of(L" \t\n\v\"") == std::wstring::npos) return argument;
  std::wstring quoted = L"\"";
  std::size_t backslashes = 0;
  for (wchar_t c : argument) {
    if (c == L'\\') {
      ++backslashes;
      continue;
    }
    quoted.append(c == L'"' ? backslashes * 2 + 1 : backslashes, L'\\');
    backslashes = 0;
    quoted += c;
  }
  quoted.append(backslashes * 2, L'\\');
  quoted += L'"';
  return quoted;
}

std::wstring CommandLine(const fs::path& program, const std::vector<std::string>& args,
                         const std::string& argv0) {
  std::wstring line = QuotedArgument(argv0.empty() ? program.native() : PathFromUtf8(argv0).native());
  for (const std::string& arg : args) line += L" " + QuotedArgument(PathFromUtf8(arg).native());
  return line;
}

struct Child::Process {
  PROCESS_INFORMATION Info{};
  std::mutex Lock;
  std::condition_variable Changed;
  std::string Out, Err;
  bool ErrClosed = false;
  std::thread OutReader, ErrReader;

  // Reads until the pipe closes, or until the child has ended and the pipe
  // is empty. The child's end of the pipe may outlive the child in a
  // process that inherited it: under Wine, a child killed while it was
  // still starting up (making its console host) left the end open for
  // good, and the test waited for the pipe to close until it timed out.
  // Everything the child wrote is in the pipe once it has ended.
  void Read(HANDLE pipe, std::string& into, bool* closed) {
    char buffer[4096];
    for (bool ended = false;;) {
      DWORD available = 0;
      DWORD n = 0;
      bool more = PeekNamedPipe(pipe, nullptr, 0, nullptr, &available, nullptr) != FALSE;
      if (more && available == 0) {
        if (ended) {
          more = false;
        } else {
          // Woken at once by the end; the short wait otherwise keeps a
          // child that writes much from waiting long on a full pipe.
          ended = WaitForSingleObject(Info.hProcess, 1) == WAIT_OBJECT_0;
          continue;
        }
      }
      if (more)
        more = ReadFile(pipe, buffer, std::min<DWORD>(available, sizeof buffer), &n, nullptr) && n > 0;
      std::lock_guard<std::mutex> guard(Lock);
      if (!more) {
        if (closed != nullptr) *closed = true;
        Changed.notify_all();
        break;
      }
      into.append(buffer, n);
      Changed.notify_all();
    }
    CloseHandle(pipe);
  }
};

namespace {

// An environment block with PATH replaced, or none (the test's own).
std::wstring EnvironmentWith(const std::string& searchPath) {
  std::wstring block;
  if (searchPath.empty()) return block;
  wchar_t* all = GetEnvironmentStringsW();
  for (const wchar_t* e = all; *e != L'\0'; e += wcslen(e) + 1) {
    if (_wcsnicmp(e, L"PATH=", 5) == 0) continue;
    block += e;
    block += L'\0';
  }
  FreeEnvironmentStringsW(all);
  block += L"PATH=" + PathFromUtf8(searchPath).native();
  block += L'\0';
  block += L'\0';
  return block;
}

}  // namespace

Child::Child(const fs::path& program, const std::vector<std::string>& args, const How& how)
    : process_(std::make_unique<Process>()) {
  SECURITY_ATTRIBUTES inherited{sizeof(SECURITY_ATTRIBUTES), nullptr, TRUE};
  HANDLE outRead, outWrite, errRead, errWrite;
  if (!CreatePipe(&outRead, &outWrite, &inherited, 0) || !CreatePipe(&errRead, &errWrite, &inherited, 0))
    throw std::runtime_error("CreatePipe");
  SetHandleInformation(outRead, HANDLE_FLAG_INHERIT, 0);
  SetHandleInformation(errRead, HANDLE_FLAG_INHERIT, 0);
  const HANDLE nothing = CreateFileW(L"NUL", GENERIC_READ, FILE_SHARE_READ | FILE_SHARE_WRITE, &inherited,
                                     OPEN_EXISTING, 0, nullptr);
  STARTUPINFOW startup{};
  startup.cb = sizeof startup;
  startup.dwFlags = STARTF_USESTDHANDLES;
  startup.hStdInput = nothing;
  startup.hStdOutput = outWrite;
  startup.hStdError = errWrite;
  std::wstring line = CommandLine(program, args, how.Argv0);
  std::wstring environment = EnvironmentWith(how.SearchPath);
  // Wine now and then refuses a start with "internal error" right after a
  // child was killed (seen once in CI, after the kill test); that is no
  // answer a test is about, so the start is tried again a few times.
  BOOL started = FALSE;
  DWORD reason = 0;
  for (int attempt = 0; attempt < 5; ++attempt) {
    if (attempt > 0) Sleep(200);
    started = CreateProcessW(
        program.c_str(), line.data(), nullptr, nullptr, TRUE, CREATE_UNICODE_ENVIRONMENT | CREATE_NO_WINDOW,
        environment.empty() ? nullptr : environment.data(),
        how.WorkingFolder.empty() ? nullptr : how.WorkingFolder.c_str(), &startup, &process_->Info);
    reason = GetLastError();
    if (started || reason != ERROR_INTERNAL_ERROR) break;
  }
  CloseHandle(outWrite);
  CloseHandle(errWrite);
  CloseHandle(nothing);
  if (!started) {
    CloseHandle(outRead);
    CloseHandle(errRead);
    throw std::runtime_error("CreateProcessW failed: " + std::to_string(reason));
  }
  CloseHandle(process_->Info.hThread);
  Process& p = *process_;
  p.OutReader = std::thread([&p, outRead] { p.Read(outRead, p.Out, nullptr); });
  p.ErrReader = std::thread([&p, errRead] { p.Read(errRead, p.Err, &p.ErrClosed); });
}

Child::~Child() {
  if (Running()) Kill();
  Finish();
  CloseHandle(process_->Info.hProcess);
}

bool Child::Running() { return WaitForSingleObject(process_->Info.hProcess, 0) == WAIT_TIMEOUT; }

void Child::AwaitErr() {
  Process& p = *process_;
  std::unique_lock<std::mutex> guard(p.Lock);
  p.Changed.wait(guard, [&] { return !p.Err.empty() || p.ErrClosed; });
}

void Child::Kill() {
  TerminateProcess(process_->Info.hProcess, 1);
  WaitForSingleObject(process_->Info.hProcess, INFINITE);
}

Result Child::Finish() {
  Process& p = *process_;
  WaitForSingleObject(p.Info.hProcess, INFINITE);
  if (p.OutReader.joinable()) p.OutReader.join();
  if (p.ErrReader.joinable()) p.ErrReader.join();
  DWORD code = 0;
  GetExitCodeProcess(p.Info.hProcess, &code);
  Result r;
  r.Status = static_cast<int>(code);
  r.Out = p.Out;
  r.Err = p.Err;
  return r;
}

fs::path CliProgram() {
  // The build names the program with the host's path: under Wine a path
  // from the root without a drive, which is the drive the test runs from.
  fs::path program = PathFromUtf8(VOSTREL_CLI);
  if (program.has_root_name()) return program;
  std::wstring own(MAX_PATH, L'\0');
  own.resize(GetModuleFileNameW(nullptr, own.data(), static_cast<DWORD>(own.size())));
  return fs::path(own).root_name() / program;
}

}  // namespace vostrel::test

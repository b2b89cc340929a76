// clang-format off
// windows.h first: the others take their types from it.
#include <windows.h>
#include <shellapi.h>
// clang-format on
#include <fcntl.h>
#include <io.h>

#include <algorithm>
#include <cstdio>
#include <iostream>
#include <memory>
#include <streambuf>
#include <string>
#include <vector>

#include "CliPlatform.h"
#include "shared/Paths.h"

namespace vostrel::cli {

namespace fs = std::filesystem;

namespace {

// What the progress line erases with, the one escape the tool writes. The
// stream does its work itself rather than turn on the console's escape
// processing: consoles before Windows 10 have none, Wine's takes the
// setting and still shows the escape as text, and the user's console stays
// as it was.
constexpr std::wstring_view kEraseToLineEnd = L"\x1b[K";

// The length of the UTF-8 text without an incomplete sequence at its end:
// a stream may be flushed in the middle of a letter, whose last bytes come
// with the next flush.
std::size_t CompleteUtf8(std::string_view text) {
  std::size_t start = text.size();
  for (std::size_t back = 1; back <= 3 && back <= text.size(); ++back) {
    const unsigned char c = static_cast<unsigned char>(text[text.size() - back]);
    if ((c & 0xC0) == 0x80) continue;  // a continuation byte: look further back
    start = text.size() - back;
    const std::size_t length = c >= 0xF0 ? 4 : c >= 0xE0 ? 3 : c >= 0xC0 ? 2 : 1;
    return length > back ? start : text.size();
  }
  return text.size();
}

std::wstring WideFrom(std::string_view utf8) {
  if (utf8.empty()) return {};
  // Bytes that are not UTF-8 (a name from a Linux archive) show as U+FFFD.
  const int n = MultiByteToWideChar(CP_UTF8, 0, utf8.data(), static_cast<int>(utf8.size()), nullptr, 0);
  std::wstring wide(static_cast<std::size_t>(n), L'\0');
  MultiByteToWideChar(CP_UTF8, 0, utf8.data(), static_cast<int>(utf8.size()), wide.data(), n);
  return wide;
}

// A stream buffer that shows UTF-8 text in a console through the wide API:
// letters come out right whatever the console's code page (866, 437 or
// 65001), and nothing of the console is changed for that.
class ConsoleBuffer : public std::streambuf {
 public:
  explicit ConsoleBuffer(HANDLE console) : console_(console) {}
  ~ConsoleBuffer() override { Flush(); }

 protected:
  int_type overflow(int_type c) override {
    if (traits_type::eq_int_type(c, traits_type::eof())) return traits_type::not_eof(c);
    pending_ += traits_type::to_char_type(c);
    if (c == '\n' || pending_.size() >= kChunk) Flush();
    return c;
  }
  std::streamsize xsputn(const char* text, std::streamsize n) override {
    pending_.append(text, static_cast<std::size_t>(n));
    if (pending_.size() >= kChunk ||
        std::string_view(text, static_cast<std::size_t>(n)).find('\n') != std::string_view::npos)
      Flush();
    return n;
  }
  int sync() override {
    Flush();
    return 0;
  }

 private:
  static constexpr std::size_t kChunk = 4096;

  void Flush() {
    const std::size_t complete = CompleteUtf8(pending_);
    std::wstring wide = WideFrom(std::string_view(pending_).substr(0, complete));
    pending_.erase(0, complete);
    std::wstring_view rest(wide);
    while (!rest.empty()) {
      const std::size_t erase = rest.find(kEraseToLineEnd);
      Write(rest.substr(0, erase));
      if (erase == std::wstring_view::npos) break;
      EraseToLineEnd();
      rest.remove_prefix(erase + kEraseToLineEnd.size());
    }
  }

  // A console that has gone (its window closed while a stop is written)
  // takes nothing more; there is no one left to tell.
  void Write(std::wstring_view text) {
    while (!text.empty()) {
      // Older consoles take at most 64 KB at a time.
      const DWORD n = static_cast<DWORD>(std::min<std::size_t>(text.size(), 8192));
      DWORD written = 0;
      if (!WriteConsoleW(console_, text.data(), n, &written, nullptr) || written == 0) return;
      text.remove_prefix(written);
    }
  }

  void EraseToLineEnd() {
    CONSOLE_SCREEN_BUFFER_INFO info;
    if (!GetConsoleScreenBufferInfo(console_, &info)) return;
    const DWORD width = static_cast<DWORD>(info.dwSize.X - info.dwCursorPosition.X);
    DWORD done = 0;
    FillConsoleOutputCharacterW(console_, L' ', width, info.dwCursorPosition, &done);
    FillConsoleOutputAttribute(console_, info.wAttributes, width, info.dwCursorPosition, &done);
  }

  HANDLE console_;
  std::string pending_;
};

// One of the two output streams: the C runtime's descriptor, the system's
// handle and the C++ stream on it.
struct Output {
  std::FILE* File;
  DWORD Handle;
  std::ostream& Stream;
};

BOOL WINAPI OnConsoleEvent(DWORD event) {
  Interrupted.store(true);
  switch (event) {
    case CTRL_C_EVENT:
    case CTRL_BREAK_EVENT: return TRUE;
    default:
      // The console window closes, the user logs off or the system shuts
      // down: the system ends the process as soon as this returns. Held
      // here, it ends when the tool exits by itself, the run stopped as a
      // stop leaves it (within the few seconds the system allows).
      Sleep(INFINITE);
      return TRUE;
  }
}

}  // namespace

struct ConsoleText::State {
  // A stream that was turned to a console, and what it was before.
  struct Change {
    std::ostream* Stream;
    std::streambuf* Before;
    std::unique_ptr<ConsoleBuffer> Buffer;
  };
  std::vector<Change> Changes;
};

std::vector<std::string> ProgramArguments(int argc, char** argv) {
  // The C runtime's argv went through the ANSI code page, which holds no
  // Cyrillic where it is 1252 and no Greek where it is 1251.
  int count = 0;
  wchar_t** wide = CommandLineToArgvW(GetCommandLineW(), &count);
  if (wide == nullptr) return {argv, argv + argc};
  std::vector<std::string> arguments;
  // Through the one boundary between paths and text, so that an argument
  // naming a file becomes that file's path again, whatever its name holds.
  for (int i = 0; i < count; ++i) arguments.push_back(PathUtf8(fs::path(std::wstring(wide[i]))));
  LocalFree(wide);
  return arguments;
}

fs::path OwnProgramPath(const std::string& argv0) {
  std::wstring buffer(MAX_PATH, L'\0');
  for (;;) {
    const DWORD n = GetModuleFileNameW(nullptr, buffer.data(), static_cast<DWORD>(buffer.size()));
    if (n == 0) break;
    if (n < buffer.size()) return fs::path(buffer.substr(0, n));
    buffer.resize(buffer.size() * 2);
  }
  return ProgramPathFromArgv0(argv0, ';');
}

bool StderrIsTerminal() {
  // _isatty says yes to any character device, NUL among them.
  DWORD mode = 0;
  return GetConsoleMode(GetStdHandle(STD_ERROR_HANDLE), &mode) != 0;
}

ConsoleText::ConsoleText() : state_(std::make_unique<State>()) {
  for (const Output& output :
       {Output{stdout, STD_OUTPUT_HANDLE, std::cout}, Output{stderr, STD_ERROR_HANDLE, std::cerr}}) {
    // A file or a pipe gets the bytes as on Linux: UTF-8 with LF line ends.
    _setmode(_fileno(output.File), _O_BINARY);
    const HANDLE handle = GetStdHandle(output.Handle);
    DWORD mode = 0;
    if (handle == INVALID_HANDLE_VALUE || handle == nullptr || !GetConsoleMode(handle, &mode)) continue;
    output.Stream.flush();
    auto buffer = std::make_unique<ConsoleBuffer>(handle);
    std::streambuf* before = output.Stream.rdbuf(buffer.get());
    state_->Changes.push_back({&output.Stream, before, std::move(buffer)});
  }
}

ConsoleText::~ConsoleText() {
  for (State::Change& change : state_->Changes) {
    change.Stream->flush();
    change.Stream->rdbuf(change.Before);
  }
}

void WatchForStopRequests() {
  // A console program started with Ctrl+C turned off (in a process group of
  // its own) keeps it off, as its starter asked.
  SetConsoleCtrlHandler(OnConsoleEvent, TRUE);
}

int StoppedStatus() { return 130; }

}  // namespace vostrel::cli

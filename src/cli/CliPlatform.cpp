#include "CliPlatform.h"

#include <string>
#include <system_error>

#include "shared/Paths.h"
#include "shared/Text.h"

#ifdef _WIN32
#ifndef NOMINMAX
#define NOMINMAX
#endif
#ifndef WIN32_LEAN_AND_MEAN
#define WIN32_LEAN_AND_MEAN
#endif
#include <io.h>
#include <windows.h>

#include <cstdio>
#else
#include <unistd.h>
#endif

namespace vostrel::cli {

namespace fs = std::filesystem;

namespace {

#ifdef _WIN32
constexpr char kPathListSeparator = ';';
#else
constexpr char kPathListSeparator = ':';
#endif

// Where the system cannot tell, the name we were started by: with a folder
// in it, relative to the working folder; without, the first match along
// PATH (an empty entry of PATH is the working folder).
fs::path FromArgv0(const char* argv0) {
  if (argv0 == nullptr || *argv0 == '\0') return {};
  const fs::path typed(argv0);
  if (!typed.has_parent_path()) {
    std::optional<std::string> searchPath = SystemPlatform(fs::path()).Environment("PATH");
    for (const std::string& folder : Split(searchPath.value_or(std::string()), kPathListSeparator)) {
      const fs::path candidate = (folder.empty() ? fs::path(".") : PathFromUtf8(folder)) / typed;
      std::error_code ec;
      if (fs::is_regular_file(candidate, ec)) return AbsolutePath(candidate);
    }
  }
  return AbsolutePath(typed);
}

}  // namespace

LocalDateTime CliPlatform::Now() {
  LocalDateTime now = SystemPlatform::Now();
  if (today_) now.Day = *today_;
  return now;
}

fs::path OwnProgramPath(const char* argv0) {
#ifdef _WIN32
  std::wstring buffer(MAX_PATH, L'\0');
  for (;;) {
    const DWORD n = GetModuleFileNameW(nullptr, buffer.data(), static_cast<DWORD>(buffer.size()));
    if (n == 0) break;
    if (n < buffer.size()) return fs::path(buffer.substr(0, n));
    buffer.resize(buffer.size() * 2);
  }
#endif
  return FromArgv0(argv0);
}

bool StderrIsTerminal() {
#ifdef _WIN32
  return _isatty(_fileno(stderr)) != 0;
#else
  return isatty(STDERR_FILENO) != 0;
#endif
}

}  // namespace vostrel::cli

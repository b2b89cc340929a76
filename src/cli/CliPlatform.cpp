#include "CliPlatform.h"

#include <string>
#include <system_error>

#include "shared/Paths.h"
#include "shared/Text.h"

namespace vostrel::cli {

namespace fs = std::filesystem;

std::atomic<bool> Interrupted{false};

LocalDateTime CliPlatform::Now() {
  LocalDateTime now = SystemPlatform::Now();
  if (today_) now.Day = *today_;
  return now;
}

// With a folder in it, the name is relative to the working folder; without,
// the first match along PATH counts (an empty entry of PATH is the working
// folder).
fs::path ProgramPathFromArgv0(const std::string& argv0, char pathListSeparator) {
  if (argv0.empty()) return {};
  const fs::path typed = PathFromUtf8(argv0);
  if (!typed.has_parent_path()) {
    std::optional<std::string> searchPath = SystemPlatform(fs::path()).Environment("PATH");
    for (const std::string& folder : Split(searchPath.value_or(std::string()), pathListSeparator)) {
      const fs::path candidate = (folder.empty() ? fs::path(".") : PathFromUtf8(folder)) / typed;
      std::error_code ec;
      if (fs::is_regular_file(candidate, ec)) return AbsolutePath(candidate);
    }
  }
  return AbsolutePath(typed);
}

}  // namespace vostrel::cli

#pragma once
// The system the command-line tool runs on: the platform the engine sees
// (with an optional fixed "today"), the program's own file and whether
// stderr is a terminal. The tool's only code that differs per system lives
// in CliPlatform.cpp.
#include <filesystem>
#include <optional>

#include "shared/Dates.h"
#include "shared/Platform.h"

namespace vostrel::cli {

// The system platform with an optional fixed "today".
class CliPlatform : public SystemPlatform {
 public:
  CliPlatform(std::filesystem::path programPath, std::optional<Date> today)
      : SystemPlatform(std::move(programPath)), today_(today) {}
  LocalDateTime Now() override;

 private:
  std::optional<Date> today_;
};

// The running program's file: the system's answer where it gives one;
// otherwise argv[0] made absolute, a bare name looked up along PATH as the
// shell that started us did.
std::filesystem::path OwnProgramPath(const char* argv0);

// Whether stderr goes to a terminal: progress is drawn only there.
bool StderrIsTerminal();

}  // namespace vostrel::cli

// The system platform on Linux and other Unix-like systems: what standard
// C++ and the environment offer. The shell, the clipboard and the date
// settings belong to the desktop, so only the desktop program has them.
#include <cstdlib>

#include "shared/Paths.h"
#include "shared/Platform.h"

namespace vostrel {

std::string SystemPlatform::ReadRegistryString(const std::string&, const std::string&) { return {}; }

void SystemPlatform::ShellOpen(const std::filesystem::path&) {}

void SystemPlatform::OpenLink(const std::string&) {}

void SystemPlatform::SetClipboardText(const std::string&) {}

bool SystemPlatform::OpenDateSettings() { return false; }

std::optional<std::string> SystemPlatform::Environment(const std::string& name) {
  const char* value = std::getenv(name.c_str());
  if (value == nullptr) return std::nullopt;
  return std::string(value);
}

std::filesystem::path SystemPlatform::TempFolder() {
  for (const char* name : {"TEMP", "TMPDIR"}) {
    const std::optional<std::string> value = Environment(name);
    if (value && !value->empty()) return PathFromUtf8(*value);
  }
  return "/tmp";
}

std::optional<WindowsVersionInfo> SystemPlatform::WindowsVersion() { return std::nullopt; }

}  // namespace vostrel

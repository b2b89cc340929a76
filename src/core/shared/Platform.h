#pragma once
// The operating-system services the engine needs, behind one interface so
// that tests can fix the date, the clock and the environment.
#include <cstdint>
#include <ctime>
#include <filesystem>
#include <optional>
#include <string>

#include "shared/Dates.h"

namespace vostrel {

// What the Windows version query reports. PlatformId: 0 Win32s, 1 the
// Windows 9x line, 2 the NT line.
struct WindowsVersionInfo {
  std::uint32_t PlatformId = 0;
  std::uint32_t Major = 0;
  std::uint32_t Minor = 0;
  std::string ServicePack;
};

class Platform {
 public:
  virtual ~Platform() = default;

  virtual LocalDateTime Now() = 0;
  Date Today() { return Now().Day; }
  // Milliseconds, 32 bits, wrapping around.
  virtual std::uint32_t TickCount() = 0;
  // A string value under HKEY_LOCAL_MACHINE; empty when missing or not a
  // string. Platforms without a registry find nothing.
  virtual std::string ReadRegistryString(const std::string& keyPath, const std::string& valueName) = 0;
  // Asks the shell to open a folder or a document; the result is not
  // examined by callers.
  virtual void ShellOpen(const std::filesystem::path& target) = 0;
  // Asks the shell to open a link ("ftp://..."), as the user's browser or
  // file manager would.
  virtual void OpenLink(const std::string& url) = 0;
  virtual void SetClipboardText(const std::string& text) = 0;
  // Opens the system's date and time settings without waiting for them;
  // false when the platform cannot.
  virtual bool OpenDateSettings() = 0;
  // The running program's own file.
  virtual std::filesystem::path ProgramPath() = 0;
  virtual std::optional<std::string> Environment(const std::string& name) = 0;
  // The folder for temporary files the user opens (the help file); empty
  // when the system names none. Unless a platform knows better, the
  // variable TEMP.
  virtual std::filesystem::path TempFolder();
  // The Windows version. Nothing where there is none to tell: on another
  // system, or when Windows could not be asked; only an answer can refuse
  // a system older than Windows 2000.
  virtual std::optional<WindowsVersionInfo> WindowsVersion() = 0;
};

// The real platform of the system the program was built for. On Windows
// every service is the system's own, through the wide API. Elsewhere it
// has no registry, no Windows version, no shell, no clipboard and no date
// settings (the desktop program overrides those with its toolkit's).
class SystemPlatform : public Platform {
 public:
  explicit SystemPlatform(std::filesystem::path programPath) : programPath_(std::move(programPath)) {}
  LocalDateTime Now() override;
  std::uint32_t TickCount() override;
  // On Windows the 32-bit view of the registry is asked first, then the
  // 64-bit one: the anti-virus products whose keys are read were 32-bit
  // programs, and on a 64-bit Windows their keys live where only the 32-bit
  // view shows them. The first view that has the key answers.
  std::string ReadRegistryString(const std::string& keyPath, const std::string& valueName) override;
  void ShellOpen(const std::filesystem::path& target) override;
  void OpenLink(const std::string& url) override;
  void SetClipboardText(const std::string& text) override;
  bool OpenDateSettings() override;
  std::filesystem::path ProgramPath() override { return programPath_; }
  std::optional<std::string> Environment(const std::string& name) override;
  // Windows: the system's temporary folder (TMP, TEMP, the user's profile,
  // the Windows folder, as the system looks). Elsewhere: TEMP, then TMPDIR,
  // then /tmp, as those systems seldom set TEMP.
  std::filesystem::path TempFolder() override;
  std::optional<WindowsVersionInfo> WindowsVersion() override;

 private:
  std::filesystem::path programPath_;
  std::time_t cachedAt_ = -1;
  LocalDateTime cached_;
};

}  // namespace vostrel

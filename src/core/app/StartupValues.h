#pragma once
// Values fixed at start-up from the program's own path and the environment.
#include <cstdint>
#include <filesystem>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace vostrel {

class Platform;
struct Program;

// The help file's name in the temporary folder.
inline constexpr std::string_view HelpFileName = "Справка Vostrel.chm";
// The vendor's two FTP hosts that serve the black list.
inline constexpr std::string_view DownloadHost1 = "ftp.kaspersky.com";
inline constexpr std::string_view DownloadHost2 = "ftp.kaspersky-labs.com";

struct StartupValues {
  std::filesystem::path ProgramPath;
  std::string ProgramFileName;
  std::filesystem::path ProgramFolder;
  // ProgramFolder with a trailing separator (empty when ProgramFolder is).
  std::filesystem::path ProgramFolderSlash;
  std::string ProgramBaseName;
  std::filesystem::path StartKeyFolder;
  bool StartFolderGiven = false;
  // The folder in which the next file or folder picker opens.
  std::filesystem::path LastFolder;
  std::filesystem::path HelpFilePath;
  // Four links without a scheme: host 1 bases, host 1 updates, host 2
  // bases, host 2 updates (entries 1 to 4 are [0] to [3]).
  std::vector<std::string> DownloadLinks;
};

// Fills every value from the program's path and the environment. The help
// file goes to TEMP; where TEMP is unset or empty, Unix-like systems fall
// back to TMPDIR and then /tmp, Windows to the bare file name.
StartupValues ComputeStartupValues(Platform& platform);

// When StartKeyFolder names an existing folder, makes it absolute (so a
// relative folder from the command line shows as the real place);
// otherwise leaves it as it is.
void NormalizeStartFolder(StartupValues& values);

// A UTF-8 text (a command-line value, an environment value) as a path.
std::filesystem::path PathFromUtf8(const std::string& text);

// What the Windows version query reports. PlatformId: 0 Win32s, 1 the
// Windows 9x line, 2 the NT line.
struct WindowsVersionInfo {
  std::uint32_t PlatformId = 0;
  std::uint32_t Major = 0;
  std::uint32_t Minor = 0;
  std::string ServicePack;
};

// 0 (unknown, or the query failed: nullopt) to 10 (newer than Vista).
int WindowsVersionCode(const std::optional<WindowsVersionInfo>& version);
std::string WindowsVersionName(int code);

// True when the system is Windows 2000 or newer; otherwise shows the
// refusal message and answers false. Only the Windows build asks.
bool CheckWindowsVersion(Program& program, const std::optional<WindowsVersionInfo>& version);

}  // namespace vostrel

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
// file goes to the platform's temporary folder, or without one to the
// working folder under its bare name.
StartupValues ComputeStartupValues(Platform& platform);

// When StartKeyFolder names an existing folder, makes it absolute (so a
// relative folder from the command line shows as the real place);
// otherwise leaves it as it is.
void NormalizeStartFolder(StartupValues& values);

}  // namespace vostrel

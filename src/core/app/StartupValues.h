#pragma once
// Values fixed at start-up from the program's own path and the environment.
#include <filesystem>
#include <string>
#include <vector>

namespace vostrel {

class Platform;

struct StartupValues {
  std::filesystem::path ProgramPath;
  std::string ProgramFileName;
  std::filesystem::path ProgramFolder;
  std::filesystem::path ProgramFolderSlash;
  std::string ProgramBaseName;
  std::filesystem::path StartKeyFolder;
  bool StartFolderGiven = false;
  std::filesystem::path HelpFilePath;
  std::vector<std::string> DownloadLinks;
};

// Fills every value from the program's path and the environment.
StartupValues ComputeStartupValues(Platform& platform);

}  // namespace vostrel

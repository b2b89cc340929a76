#include "shared/StartupValues.h"

#include <system_error>

#include "shared/Paths.h"
#include "shared/Platform.h"

namespace vostrel {

namespace {

namespace fs = std::filesystem;

// The operating system may hand over a buffer with a NUL in it; the path
// ends there.
fs::path CutAtNul(const fs::path& path) {
  const fs::path::string_type& s = path.native();
  const auto nul = s.find(fs::path::value_type{0});
  return nul == fs::path::string_type::npos ? path : fs::path(s.substr(0, nul));
}

fs::path FolderOf(const fs::path& programPath) {
  // A bare file name (or no path at all) leaves the folder empty, which
  // reads as the current folder, rather than taking the file name for a
  // folder.
  fs::path folder = programPath.parent_path();
  // A drive without a root ("C:") means the drive's root here.
  if (folder.has_root_name() && !folder.has_root_directory() && !folder.has_relative_path()) {
    folder += fs::path::preferred_separator;
  }
  return folder;
}

fs::path HelpFilePathFor(Platform& platform) {
  const fs::path name = PathFromUtf8(std::string(HelpFileName));
  const fs::path folder = platform.TempFolder();
  // Without a temporary folder the name alone stands, in the working folder.
  return folder.empty() ? name : folder / name;
}

}  // namespace

StartupValues ComputeStartupValues(Platform& platform) {
  StartupValues v;
  v.ProgramPath = CutAtNul(platform.ProgramPath());
  // Turned into the settings file's name: the exact name, not its shown form.
  v.ProgramFileName = PathUtf8(v.ProgramPath.filename());
  v.ProgramFolder = FolderOf(v.ProgramPath);
  v.ProgramFolderSlash = v.ProgramFolder.empty() ? fs::path() : v.ProgramFolder / "";
  const auto dot = v.ProgramFileName.rfind('.');
  v.ProgramBaseName = dot == std::string::npos ? v.ProgramFileName : v.ProgramFileName.substr(0, dot);
  v.StartKeyFolder = v.ProgramFolderSlash / "Keys";
  v.StartFolderGiven = false;
  v.LastFolder = v.ProgramFolder;
  v.HelpFilePath = HelpFilePathFor(platform);
  for (std::string_view host : {DownloadHost1, DownloadHost2}) {
    v.DownloadLinks.push_back(std::string(host) + "/bases/blst/black.lst");
    v.DownloadLinks.push_back(std::string(host) + "/updates/black.lst");
  }
  return v;
}

void NormalizeStartFolder(StartupValues& values) {
  std::error_code ec;
  if (values.StartKeyFolder.empty() || !fs::is_directory(values.StartKeyFolder, ec)) return;
  values.StartKeyFolder = AbsolutePath(values.StartKeyFolder);
}

}  // namespace vostrel

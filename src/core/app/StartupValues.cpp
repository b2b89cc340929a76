#include "app/StartupValues.h"

#include <system_error>

#include "app/Program.h"
#include "shared/FileIo.h"
#include "shared/Platform.h"

namespace vostrel {

namespace {

namespace fs = std::filesystem;

constexpr std::uint32_t kPlatformWin32s = 0;
constexpr std::uint32_t kPlatformWindows9x = 1;
constexpr std::uint32_t kPlatformNT = 2;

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

std::optional<std::string> NonEmptyEnvironment(Platform& platform, const std::string& name) {
  std::optional<std::string> value = platform.Environment(name);
  if (value && value->empty()) value.reset();
  return value;
}

fs::path HelpFilePathFor(Platform& platform) {
  std::optional<std::string> temp = NonEmptyEnvironment(platform, "TEMP");
#ifndef _WIN32
  // Unix-like systems seldom set TEMP; their own variable, then their
  // standard folder, keep the help file out of the working folder.
  if (!temp) temp = NonEmptyEnvironment(platform, "TMPDIR");
  if (!temp) temp = "/tmp";
#endif
  const fs::path name = PathFromUtf8(std::string(HelpFileName));
  return temp ? PathFromUtf8(*temp) / name : name;
}

}  // namespace

fs::path PathFromUtf8(const std::string& text) {
#ifdef _WIN32
  return fs::path(std::u8string(text.begin(), text.end()));
#else
  return fs::path(text);
#endif
}

StartupValues ComputeStartupValues(Platform& platform) {
  StartupValues v;
  v.ProgramPath = CutAtNul(platform.ProgramPath());
  v.ProgramFileName = PathText(v.ProgramPath.filename());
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
  fs::path absolute = fs::absolute(values.StartKeyFolder, ec);
  if (ec) return;
  absolute = absolute.lexically_normal();
  // "keys/" and "keys/." name the folder itself; show it without the
  // trailing separator, as any other folder.
  if (!absolute.has_filename() && absolute.has_relative_path()) absolute = absolute.parent_path();
  values.StartKeyFolder = absolute;
}

int WindowsVersionCode(const std::optional<WindowsVersionInfo>& version) {
  if (!version) return 0;
  const auto [platformId, major, minor, servicePack] = *version;
  (void)servicePack;
  if (platformId == kPlatformWin32s) return 1;
  if (platformId == kPlatformWindows9x) {
    if (major != 4) return 0;
    switch (minor) {
      case 0: return 2;
      case 10: return 3;
      case 90: return 4;
      default: return 0;
    }
  }
  if (platformId == kPlatformNT) {
    if (major == 4) return minor == 0 ? 5 : 0;
    if (major == 5) return minor <= 2 ? 6 + static_cast<int>(minor) : 0;
    if (major == 6) return 9;
    // Every NT release after Vista (7 and up, and the 10.0 of today's
    // systems when they report truthfully) is newer, not unknown.
    if (major >= 7) return 10;
    return 0;
  }
  return 10;  // a platform newer than NT
}

std::string WindowsVersionName(int code) {
  switch (code) {
    case 1: return "Windows 3.11 или более старая";
    case 2: return "Windows 95";
    case 3: return "Windows 98";
    case 4: return "Windows ME";
    case 5: return "Windows NT 4.0";
    case 6: return "Windows 2000";
    case 7: return "Windows XP";
    case 8: return "Windows 2003";
    case 9: return "Windows Vista";
    case 10: return "более новая чем Windows Vista";
    default: return "<не удалось прочитать версию Windows>";
  }
}

bool CheckWindowsVersion(Program& program, const std::optional<WindowsVersionInfo>& version) {
  const int code = WindowsVersionCode(version);
  if (code >= 6) return true;
  std::string servicePack = version ? version->ServicePack : std::string();
  servicePack = servicePack.substr(0, servicePack.find('\0'));
  program.Show(MessageIcon::Error, MessageButtons::Ok, 1,
               {"Текущая версия Windows:", WindowsVersionName(code) + " " + servicePack, "",
                "Для работы программы необходима", "Windows 2000 или более новая версия."});
  return false;
}

}  // namespace vostrel

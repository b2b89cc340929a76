/*
 * Turns the numbers of a Windows version query into one code from 0 to 10 that rises with the age
 * of the release, and that code into a Russian name. The refusal check rests on this order: 6 and
 * up pass, while lower codes, with 0 for an absent or unrecognised version among them, bring up an
 * error message made of the name and the service pack. No state is kept between calls.
 */
#include "app/WindowsVersion.h"

namespace vostrel {

namespace {

constexpr std::uint32_t kPlatformWin32s = 0;
constexpr std::uint32_t kPlatformWindows9x = 1;
constexpr std::uint32_t kPlatformNT = 2;

}  // namespace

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
    // Minor 0, 1 and 2 give 6, 7 and 8, so 5.1 becomes 6 + 1 = 7, Windows XP. A minor of 3 would
    // run into Vista's 9, hence the bound.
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

bool CheckWindowsVersion(UserInterface& ui, const std::optional<WindowsVersionInfo>& version) {
  const int code = WindowsVersionCode(version);
  if (code >= 6) return true;
  std::string servicePack = version ? version->ServicePack : std::string();
  // The text ends at its first NUL; without one, find gives npos and substr keeps it whole.
  servicePack = servicePack.substr(0, servicePack.find('\0'));
  ui.Show(MessageIcon::Error, MessageButtons::Ok, 1,
          {"Текущая версия Windows:", WindowsVersionName(code) + " " + servicePack, "",
           "Для работы программы необходима", "Windows 2000 или более новая версия."});
  return false;
}

}  // namespace vostrel

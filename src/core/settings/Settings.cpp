/*
 * Fills the settings record from an INI file: both loaders first point the reader at a file and
 * the section "Vostrel", then share one routine that resets the record and reads the keys.
 */
#include "settings/Settings.h"

namespace vostrel {

namespace {

// The file keeps flags as numbers: 0 is off, anything else on.
void ReadSettingsFile(AppSettings& s, const IniFile& ini) {
  s = AppSettings{};
  if (!ini.INIFileExists()) return;
  // The default -1 lies outside 0..1 and is not zero, so a missing key comes back as -1 and counts
  // as on.
  s.SelectElapsing = ini.ReadINILong("SelectElapsing", -1, 0, 1, false) != 0;
  // Clamped, so 400 becomes 365 and the result fits 16 bits.
  s.ElapsingRange = static_cast<std::int16_t>(ini.ReadINILong("ElapsingRange", 100, 10, 365, true));
  s.ExtraSorting = ini.ReadINILong("ExtraSorting", -1, 0, 1, false) != 0;
  s.FixDate = ini.ReadINILong("FixDate", -1, 0, 1, false) != 0;
  s.SimpleNames = ini.ReadINILong("SimpleNames", 0, 0, 1, false) != 0;
  s.LowCase = ini.ReadINILong("LowCase", 0, 0, 1, false) != 0;
}

}  // namespace

void LoadSettings(AppSettings& settings, IniFile& ini, const std::filesystem::path& programFolder,
                  const std::string& programBaseName) {
  ini.SetINIFile(IniBaseFolder::ProgramFolder, programFolder, "", programBaseName, false, "Vostrel");
  ReadSettingsFile(settings, ini);
}

void LoadSettings(AppSettings& settings, IniFile& ini, const std::filesystem::path& iniFile) {
  ini.SetFilePath(iniFile, "Vostrel");
  ReadSettingsFile(settings, ini);
}

}  // namespace vostrel

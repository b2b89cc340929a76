#include "settings/Settings.h"

#include "app/Program.h"

namespace vostrel {

namespace {

void SetDefaults(Program& program) {
  program.Settings = AppSettings{};
  program.EmptyFilter = MakeEmptyFilter();
  program.PresetHome = MakePresetHome();
  program.PresetWKS = MakePresetWKS();
  program.PresetMagazine = MakePresetMagazine();
  program.Settings.Filter = program.PresetHome;
}

std::int16_t Flag(std::int32_t value) { return value != 0 ? -1 : 0; }

void ReadSettingsFile(Program& program) {
  const IniFile& ini = program.Ini;
  if (!ini.INIFileExists()) return;
  AppSettings& s = program.Settings;
  s.SelectElapsing = Flag(ini.ReadINILong("SelectElapsing", -1, 0, 1, false));
  s.ElapsingRange = static_cast<std::int16_t>(ini.ReadINILong("ElapsingRange", 100, 10, 365, true));
  s.ExtraSorting = Flag(ini.ReadINILong("ExtraSorting", -1, 0, 1, false));
  s.FixDate = Flag(ini.ReadINILong("FixDate", -1, 0, 1, false));
  s.SimpleNames = Flag(ini.ReadINILong("SimpleNames", 0, 0, 1, false));
  s.LowCase = Flag(ini.ReadINILong("LowCase", 0, 0, 1, false));
}

}  // namespace

void LoadSettings(Program& program) {
  SetDefaults(program);
  program.Ini.SetINIFile(4, program.Startup.ProgramFolder, "", program.Startup.ProgramBaseName, false,
                         "Vostrel");
  ReadSettingsFile(program);
}

void LoadSettings(Program& program, const std::filesystem::path& iniFile) {
  SetDefaults(program);
  program.Ini.SetFilePath(iniFile, "Vostrel");
  ReadSettingsFile(program);
}

}  // namespace vostrel

#pragma once
#include <filesystem>
#include <string>

#include "settings/AppSettings.h"
#include "settings/IniFile.h"

namespace vostrel {

// Defaults, then the six keys of the settings file beside the program
// (programFolder, base name + ".ini" unless the base name has a dot).
void LoadSettings(AppSettings& settings, IniFile& ini, const std::filesystem::path& programFolder,
                  const std::string& programBaseName);
// The same, reading the given settings file instead of the one beside the
// program (a missing file leaves the defaults).
void LoadSettings(AppSettings& settings, IniFile& ini, const std::filesystem::path& iniFile);

}  // namespace vostrel

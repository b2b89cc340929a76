#pragma once
#include <filesystem>
#include <string>

#include "settings/AppSettings.h"
#include "settings/IniFile.h"

namespace vostrel {

struct Program;

// Defaults, the four constant filters, then the six keys of the settings
// file beside the program (base name + ".ini" unless the base name has a dot).
void LoadSettings(Program& program);
// The same, reading the given settings file instead of the one beside the
// program (a missing file leaves the defaults).
void LoadSettings(Program& program, const std::filesystem::path& iniFile);

}  // namespace vostrel

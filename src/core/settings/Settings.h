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

}  // namespace vostrel

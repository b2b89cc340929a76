#pragma once
// The program's name and version as its texts show them ("Vostrel v0.34");
// the number comes from the build's project version.
#include <string_view>

namespace vostrel {

#ifndef VOSTREL_VERSION
#error "VOSTREL_VERSION must be defined by the build"
#endif

inline constexpr std::string_view ProgramTitle = "Vostrel v" VOSTREL_VERSION;

}  // namespace vostrel

#pragma once
// The refusal of Windows versions older than Windows 2000.
#include <optional>
#include <string>

#include "shared/Platform.h"
#include "shared/UserInterface.h"

namespace vostrel {

// 0 (unknown, or the query failed: nullopt) to 10 (newer than Vista).
int WindowsVersionCode(const std::optional<WindowsVersionInfo>& version);
std::string WindowsVersionName(int code);

// True when the system is Windows 2000 or newer; otherwise (a failed query
// included) shows the refusal message and answers false.
bool CheckWindowsVersion(UserInterface& ui, const std::optional<WindowsVersionInfo>& version);

}  // namespace vostrel

#pragma once
// The refusal of Windows versions older than Windows 2000.
#include <cstdint>
#include <optional>
#include <string>

#include "shared/UserInterface.h"

namespace vostrel {

// What the Windows version query reports. PlatformId: 0 Win32s, 1 the
// Windows 9x line, 2 the NT line.
struct WindowsVersionInfo {
  std::uint32_t PlatformId = 0;
  std::uint32_t Major = 0;
  std::uint32_t Minor = 0;
  std::string ServicePack;
};

// 0 (unknown, or the query failed: nullopt) to 10 (newer than Vista).
int WindowsVersionCode(const std::optional<WindowsVersionInfo>& version);
std::string WindowsVersionName(int code);

// True when the system is Windows 2000 or newer; otherwise shows the
// refusal message and answers false. Only the Windows build asks.
bool CheckWindowsVersion(UserInterface& ui, const std::optional<WindowsVersionInfo>& version);

}  // namespace vostrel

// The system platform on Windows: every text crosses to the system through
// the wide API, so names and values outside the ANSI code page (Cyrillic
// on a Western system, say) survive both ways.
// clang-format off
// windows.h first: the others take their types from it.
#include <windows.h>
#include <objbase.h>
#include <shellapi.h>
// clang-format on

#include <cstring>
#include <iterator>
#include <string>
#include <string_view>

#include "shared/Platform.h"

namespace vostrel {

namespace fs = std::filesystem;

namespace {

std::wstring Wide(std::string_view utf8) {
  if (utf8.empty()) return {};
  const int n = MultiByteToWideChar(CP_UTF8, 0, utf8.data(), static_cast<int>(utf8.size()), nullptr, 0);
  std::wstring wide(static_cast<std::size_t>(n), L'\0');
  MultiByteToWideChar(CP_UTF8, 0, utf8.data(), static_cast<int>(utf8.size()), wide.data(), n);
  return wide;
}

std::string Utf8(std::wstring_view wide) {
  if (wide.empty()) return {};
  const int n = WideCharToMultiByte(CP_UTF8, 0, wide.data(), static_cast<int>(wide.size()), nullptr, 0,
                                    nullptr, nullptr);
  std::string utf8(static_cast<std::size_t>(n), '\0');
  WideCharToMultiByte(CP_UTF8, 0, wide.data(), static_cast<int>(wide.size()), utf8.data(), n, nullptr,
                      nullptr);
  return utf8;
}

std::wstring_view UpToNul(std::wstring_view text) { return text.substr(0, text.find(L'\0')); }

bool IsStringType(DWORD type) { return type == REG_SZ || type == REG_EXPAND_SZ || type == REG_MULTI_SZ; }

// The 32-bit view first: see ReadRegistryString in the header. On a 32-bit
// Windows both flags are ignored and the one registry answers twice.
HKEY OpenLocalMachineKey(const std::wstring& path) {
  for (REGSAM view : {KEY_WOW64_32KEY, KEY_WOW64_64KEY}) {
    HKEY key = nullptr;
    if (RegOpenKeyExW(HKEY_LOCAL_MACHINE, path.c_str(), 0, KEY_QUERY_VALUE | view, &key) == ERROR_SUCCESS)
      return key;
  }
  return nullptr;
}

// Most values fit the first buffer. A longer one is asked again at the size
// the registry reported, and again should it have grown meanwhile. The text
// is what comes before the first NUL: the first string of a REG_MULTI_SZ,
// and a REG_EXPAND_SZ as written, its variables not expanded.
std::string ReadStringValue(HKEY key, const std::wstring& name) {
  constexpr DWORD kFirstBufferBytes = 2048;
  constexpr int kAttempts = 4;
  std::wstring buffer(kFirstBufferBytes / sizeof(wchar_t), L'\0');
  for (int attempt = 0; attempt < kAttempts; ++attempt) {
    DWORD type = REG_NONE;
    DWORD bytes = static_cast<DWORD>(buffer.size() * sizeof(wchar_t));
    const LONG status =
        RegQueryValueExW(key, name.c_str(), nullptr, &type, reinterpret_cast<BYTE*>(buffer.data()), &bytes);
    if (status != ERROR_SUCCESS && status != ERROR_MORE_DATA) return {};
    if (!IsStringType(type)) return {};
    if (status == ERROR_SUCCESS) {
      // A value stored without its closing NUL ends where its bytes end.
      return Utf8(UpToNul(std::wstring_view(buffer).substr(0, bytes / sizeof(wchar_t))));
    }
    buffer.assign((bytes + sizeof(wchar_t) - 1) / sizeof(wchar_t), L'\0');
  }
  return {};
}

// The shell's apartment, as the documentation of ShellExecute asks for;
// undone only when this call set it up.
class ComApartment {
 public:
  ComApartment()
      : owned_(SUCCEEDED(CoInitializeEx(nullptr, COINIT_APARTMENTTHREADED | COINIT_DISABLE_OLE1DDE))) {}
  ~ComApartment() {
    if (owned_) CoUninitialize();
  }
  ComApartment(const ComApartment&) = delete;
  ComApartment& operator=(const ComApartment&) = delete;

 private:
  bool owned_;
};

void ShellExecuteOpen(const wchar_t* target) {
  ComApartment apartment;
  ShellExecuteW(nullptr, L"open", target, nullptr, nullptr, SW_SHOWNORMAL);
}

// The system's own copy of a program, so that a file of that name in the
// working folder is never started in its place.
std::wstring SystemProgram(const wchar_t* name) {
  std::wstring folder(MAX_PATH, L'\0');
  UINT n = GetSystemDirectoryW(folder.data(), static_cast<UINT>(folder.size()));
  if (n >= folder.size()) {
    folder.resize(n);
    n = GetSystemDirectoryW(folder.data(), static_cast<UINT>(folder.size()));
  }
  if (n == 0 || n >= folder.size()) return name;
  folder.resize(n);
  return folder + L"\\" + name;
}

using RtlGetVersionFunction = LONG(WINAPI*)(OSVERSIONINFOEXW*);

// RtlGetVersion tells the truth: GetVersionExW reports Windows 8 (6.2) to
// every program whose manifest does not name a newer Windows. It is asked
// by name, as it is no part of the documented import libraries.
bool RealVersion(OSVERSIONINFOEXW& info) {
  const HMODULE ntdll = GetModuleHandleW(L"ntdll.dll");
  if (ntdll == nullptr) return false;
  const FARPROC found = GetProcAddress(ntdll, "RtlGetVersion");
  if (found == nullptr) return false;
  const auto rtlGetVersion = reinterpret_cast<RtlGetVersionFunction>(reinterpret_cast<void (*)()>(found));
  info = {};
  info.dwOSVersionInfoSize = sizeof(info);
  return rtlGetVersion(&info) == 0;  // STATUS_SUCCESS
}

bool ReportedVersion(OSVERSIONINFOEXW& info) {
  info = {};
  info.dwOSVersionInfoSize = sizeof(info);
  return GetVersionExW(reinterpret_cast<OSVERSIONINFOW*>(&info)) != 0;
}

}  // namespace

std::string SystemPlatform::ReadRegistryString(const std::string& keyPath, const std::string& valueName) {
  const HKEY key = OpenLocalMachineKey(Wide(keyPath));
  if (key == nullptr) return {};
  std::string text = ReadStringValue(key, Wide(valueName));
  RegCloseKey(key);
  return text;
}

void SystemPlatform::ShellOpen(const fs::path& target) { ShellExecuteOpen(target.c_str()); }

void SystemPlatform::OpenLink(const std::string& url) { ShellExecuteOpen(Wide(url).c_str()); }

void SystemPlatform::SetClipboardText(const std::string& text) {
  const std::wstring wide = Wide(text);
  const std::size_t bytes = (wide.size() + 1) * sizeof(wchar_t);
  HGLOBAL memory = GlobalAlloc(GMEM_MOVEABLE, bytes);
  if (memory == nullptr) return;
  void* locked = GlobalLock(memory);
  if (locked == nullptr) {
    GlobalFree(memory);
    return;
  }
  std::memcpy(locked, wide.c_str(), bytes);
  GlobalUnlock(memory);
  // Another program may hold the clipboard for a moment.
  bool opened = OpenClipboard(nullptr) != 0;
  for (int attempt = 1; !opened && attempt < 10; ++attempt) {
    Sleep(20);
    opened = OpenClipboard(nullptr) != 0;
  }
  if (!opened) {
    GlobalFree(memory);
    return;
  }
  EmptyClipboard();
  // Once taken, the memory belongs to the clipboard.
  if (SetClipboardData(CF_UNICODETEXT, memory) == nullptr) GlobalFree(memory);
  CloseClipboard();
}

bool SystemPlatform::OpenDateSettings() {
  const std::wstring program = SystemProgram(L"rundll32.exe");
  std::wstring commandLine = L"\"" + program + L"\" shell32.dll,Control_RunDLL timedate.cpl";
  STARTUPINFOW startup{};
  startup.cb = sizeof(startup);
  PROCESS_INFORMATION process{};
  if (!CreateProcessW(program.c_str(), commandLine.data(), nullptr, nullptr, FALSE, 0, nullptr, nullptr,
                      &startup, &process))
    return false;
  // The settings run on their own; nobody waits for them.
  CloseHandle(process.hThread);
  CloseHandle(process.hProcess);
  return true;
}

std::optional<std::string> SystemPlatform::Environment(const std::string& name) {
  const std::wstring wideName = Wide(name);
  std::wstring value(256, L'\0');
  for (;;) {
    SetLastError(ERROR_SUCCESS);
    const DWORD n = GetEnvironmentVariableW(wideName.c_str(), value.data(), static_cast<DWORD>(value.size()));
    if (n == 0) {
      if (GetLastError() == ERROR_ENVVAR_NOT_FOUND) return std::nullopt;
      return std::string();  // set, but empty
    }
    // Too small a buffer gets the size it needs, its closing NUL counted.
    if (n < value.size()) return Utf8(std::wstring_view(value).substr(0, n));
    value.assign(n, L'\0');
  }
}

fs::path SystemPlatform::TempFolder() {
  std::wstring folder(MAX_PATH + 1, L'\0');
  for (;;) {
    const DWORD n = GetTempPathW(static_cast<DWORD>(folder.size()), folder.data());
    if (n == 0) return {};
    if (n < folder.size()) return fs::path(folder.substr(0, n));
    folder.assign(n, L'\0');
  }
}

std::optional<WindowsVersionInfo> SystemPlatform::WindowsVersion() {
  OSVERSIONINFOEXW info;
  if (!RealVersion(info) && !ReportedVersion(info)) return std::nullopt;
  return WindowsVersionInfo{
      info.dwPlatformId, info.dwMajorVersion, info.dwMinorVersion,
      Utf8(UpToNul(std::wstring_view(info.szCSDVersion, std::size(info.szCSDVersion))))};
}

}  // namespace vostrel

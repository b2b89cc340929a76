#pragma once
// File attributes for the Windows tests (included by *WinTest.cpp only),
// and the one place they take windows.h from: its Yield() macro would eat
// the user interface's Yield in every header that follows.
#include <windows.h>
#undef Yield

#include <filesystem>
#include <optional>
#include <string>
#include <vector>

#include "shared/Paths.h"
#include "support/Fakes.h"

namespace vostrel::test {

inline DWORD AttributesOf(const std::filesystem::path& path) {
  return GetFileAttributesW(LongPath(path).c_str());
}

inline bool SetAttributes(const std::filesystem::path& path, DWORD attributes) {
  return SetFileAttributesW(LongPath(path).c_str(), attributes) != 0;
}

// Whether the tests run under Wine, which reports "archive" for every file
// and cannot take it away.
inline bool UnderWine() {
  const HMODULE ntdll = GetModuleHandleW(L"ntdll.dll");
  return ntdll != nullptr && GetProcAddress(ntdll, "wine_get_version") != nullptr;
}

// The attributes a file shows beyond none at all: "normal" is the system's
// word for none, and Wine's "archive" is no attribute anyone set.
inline DWORD AttributesSet(DWORD attributes) {
  attributes &= ~FILE_ATTRIBUTE_NORMAL;
  if (UnderWine()) attributes &= ~FILE_ATTRIBUTE_ARCHIVE;
  return attributes;
}

// The value of an environment variable; empty when it is not set.
inline std::wstring EnvironmentValue(const wchar_t* name) {
  std::wstring value(32768, L'\0');
  const DWORD length = GetEnvironmentVariableW(name, value.data(), static_cast<DWORD>(value.size()));
  value.resize(length < value.size() ? length : 0);
  return value;
}

// A folder that the child process of a death test shares with its parent.
// The child runs the test function again from its start; it finds the
// parent's folder through the environment instead of making one of its
// own, which nobody would remove once the child is killed.
class DeathTestFolder {
 public:
  DeathTestFolder() {
    path_ = EnvironmentValue(kName);
    if (!path_.empty()) return;
    own_.emplace();
    path_ = own_->path();
    SetEnvironmentVariableW(kName, path_.c_str());
  }
  ~DeathTestFolder() {
    if (own_) SetEnvironmentVariableW(kName, nullptr);
  }
  DeathTestFolder(const DeathTestFolder&) = delete;
  DeathTestFolder& operator=(const DeathTestFolder&) = delete;
  const std::filesystem::path& path() const { return path_; }
  std::filesystem::path operator/(const std::filesystem::path& name) const { return path_ / name; }

 private:
  static constexpr const wchar_t* kName = L"VOSTREL_TEST_DEATH_FOLDER";
  std::optional<TempDir> own_;
  std::filesystem::path path_;
};

// The system's temporary folder (which follows TMP) moved to folder for
// the object's time.
class TemporaryFolderAt {
 public:
  explicit TemporaryFolderAt(const std::filesystem::path& folder) : saved_(EnvironmentValue(L"TMP")) {
    std::filesystem::create_directories(folder);
    SetEnvironmentVariableW(L"TMP", folder.c_str());
  }
  ~TemporaryFolderAt() { SetEnvironmentVariableW(L"TMP", saved_.empty() ? nullptr : saved_.c_str()); }
  TemporaryFolderAt(const TemporaryFolderAt&) = delete;
  TemporaryFolderAt& operator=(const TemporaryFolderAt&) = delete;

 private:
  std::wstring saved_;
};

// Removes folder and everything below it at any path length: the standard
// library's remove_all stops at 260 characters on this system.
inline void RemoveTree(const std::filesystem::path& folder) {
  const std::wstring base = LongPath(folder).native();
  WIN32_FIND_DATAW found;
  const HANDLE search = FindFirstFileW((base + L"\\*").c_str(), &found);
  if (search != INVALID_HANDLE_VALUE) {
    do {
      const std::wstring name = found.cFileName;
      if (name == L"." || name == L"..") continue;
      const std::wstring child = base + L"\\" + name;
      if ((found.dwFileAttributes & FILE_ATTRIBUTE_DIRECTORY) != 0) {
        RemoveTree(child);
      } else {
        SetFileAttributesW(child.c_str(), FILE_ATTRIBUTE_NORMAL);
        DeleteFileW(child.c_str());
      }
    } while (FindNextFileW(search, &found));
    FindClose(search);
  }
  RemoveDirectoryW(base.c_str());
}

// Every file below folder (relative, UTF-8), folders left out.
inline std::vector<std::string> FilesBelow(const std::filesystem::path& folder) {
  std::vector<std::string> files;
  for (const auto& e : std::filesystem::recursive_directory_iterator(folder)) {
    if (!e.is_directory()) files.push_back(PathUtf8(std::filesystem::relative(e.path(), folder)));
  }
  return files;
}

}  // namespace vostrel::test

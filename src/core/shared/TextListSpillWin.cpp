// std::tmpfile would put the file in the root folder of the current drive,
// where a user may not create files, and the C library seeks with 32-bit
// offsets; this one lies in the TEMP folder, goes when closed (or when the
// process ends, however it ends) and seeks with 64-bit offsets.
#include <fcntl.h>
#include <io.h>
#include <windows.h>

#include <chrono>
#include <cstdio>
#include <string>

#include "shared/Paths.h"
#include "shared/TextListSpill.h"

namespace vostrel {

std::FILE* OpenSpillFile() {
  wchar_t folder[MAX_PATH + 1];
  const DWORD length = GetTempPathW(MAX_PATH + 1, folder);
  if (length == 0 || length > MAX_PATH) return nullptr;
  HANDLE file = INVALID_HANDLE_VALUE;
  // A name no other list (of this or another process) has: the process,
  // the moment, this object's place on the stack, and a further try when
  // one was taken after all.
  const auto now =
      static_cast<unsigned long long>(std::chrono::steady_clock::now().time_since_epoch().count());
  for (unsigned attempt = 0; file == INVALID_HANDLE_VALUE && attempt < 8; ++attempt) {
    const std::wstring name = std::wstring(folder, length) + L"vostrel-" +
                              std::to_wstring(GetCurrentProcessId()) + L"-" + std::to_wstring(now + attempt) +
                              L"-" + std::to_wstring(reinterpret_cast<std::uintptr_t>(&file) & 0xFFFFFF) +
                              L".tmp";
    file = CreateFileW(LongPath(name).c_str(), GENERIC_READ | GENERIC_WRITE, 0, nullptr, CREATE_NEW,
                       FILE_ATTRIBUTE_TEMPORARY | FILE_ATTRIBUTE_HIDDEN | FILE_FLAG_DELETE_ON_CLOSE, nullptr);
    if (file == INVALID_HANDLE_VALUE && GetLastError() != ERROR_FILE_EXISTS) return nullptr;
  }
  if (file == INVALID_HANDLE_VALUE) return nullptr;
  // The handle becomes the stream's: closing the stream closes it.
  const int descriptor = _open_osfhandle(reinterpret_cast<intptr_t>(file), _O_RDWR | _O_BINARY);
  if (descriptor < 0) {
    CloseHandle(file);
    return nullptr;
  }
  std::FILE* stream = _fdopen(descriptor, "r+b");
  if (stream == nullptr) _close(descriptor);
  return stream;
}

bool SeekSpillFile(std::FILE* file, std::uint64_t offset) {
  if (offset > static_cast<std::uint64_t>(INT64_MAX)) return false;
  return _fseeki64(file, static_cast<__int64>(offset), SEEK_SET) == 0;
}

}  // namespace vostrel

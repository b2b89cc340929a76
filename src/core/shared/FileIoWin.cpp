// Files on Windows, through the wide API only, every path in its "\\?\"
// form so that no length limit applies.
//
// A pending file is created beside its target under a short hidden name
// and at once marked for deletion (FileDispositionInfo), so that the system
// removes it when its handle closes, also when the process is killed. At
// Commit the mark is cleared and the still open file is renamed over the
// target through its own handle (FileRenameInfo with ReplaceIfExists),
// which replaces an existing target in one step. The rename must go
// through the handle: a rename by name (MoveFileExW) needs the handle
// closed first, and a file closed while still marked would be gone. Both
// calls exist since Windows Vista, and Wine 8 does both, the mark included
// (a process it ends leaves no such file behind).
#include <windows.h>

#include <algorithm>
#include <cstddef>
#include <vector>

#include "shared/FileIo.h"
#include "shared/FileIoSystem.h"

namespace vostrel {

namespace fs = std::filesystem;
using file_io::TemporaryNameFor;

namespace {

// The attributes that stop a rename over a file (read-only) or that a new
// file must not inherit by surprise; the system clears them before it
// replaces a file itself (CopyFile), and so do we.
constexpr DWORD kProtecting = FILE_ATTRIBUTE_READONLY | FILE_ATTRIBUTE_HIDDEN | FILE_ATTRIBUTE_SYSTEM;
// Reads and writes in pieces a DWORD can count.
constexpr std::size_t kLargestPiece = std::size_t{1} << 30;

HANDLE AsHandle(std::intptr_t handle) { return reinterpret_cast<HANDLE>(handle); }

// The system's own words for an error, in UTF-8 and the user's language,
// without the full stop and line break it ends with.
std::string Reason(DWORD code) {
  wchar_t* buffer = nullptr;
  const DWORD length = FormatMessageW(
      FORMAT_MESSAGE_ALLOCATE_BUFFER | FORMAT_MESSAGE_FROM_SYSTEM | FORMAT_MESSAGE_IGNORE_INSERTS, nullptr,
      code, 0, reinterpret_cast<wchar_t*>(&buffer), 0, nullptr);
  std::wstring text(buffer != nullptr ? buffer : L"", length);
  if (buffer != nullptr) LocalFree(buffer);
  while (!text.empty() &&
         (text.back() == L'\r' || text.back() == L'\n' || text.back() == L' ' || text.back() == L'.'))
    text.pop_back();
  if (text.empty()) return "system error " + std::to_string(code);
  const int size = WideCharToMultiByte(CP_UTF8, 0, text.data(), static_cast<int>(text.size()), nullptr, 0,
                                       nullptr, nullptr);
  std::string utf8(static_cast<std::size_t>(std::max(size, 0)), '\0');
  WideCharToMultiByte(CP_UTF8, 0, text.data(), static_cast<int>(text.size()), utf8.data(), size, nullptr,
                      nullptr);
  return utf8;
}

FileResult Failed(const char* doing, const fs::path& path, DWORD code) {
  return FileResult::FromSystem(doing, path, std::error_code(static_cast<int>(code), std::system_category()));
}

// Writes all of data; false, with the last error set, when the system
// refuses part of it (a full disk takes what fits and refuses the rest).
bool WriteAll(HANDLE file, std::span<const std::uint8_t> data) {
  std::size_t done = 0;
  while (done < data.size()) {
    DWORD written = 0;
    const DWORD piece = static_cast<DWORD>(std::min(data.size() - done, kLargestPiece));
    if (!WriteFile(file, data.data() + done, piece, &written, nullptr)) return false;
    if (written == 0) {
      SetLastError(ERROR_WRITE_FAULT);
      return false;
    }
    done += written;
  }
  return true;
}

bool MarkForDeletion(HANDLE file, bool remove) {
  FILE_DISPOSITION_INFO info{};
  info.DeleteFile = remove ? TRUE : FALSE;
  return SetFileInformationByHandle(file, FileDispositionInfo, &info, sizeof info) != 0;
}

// Renames the open file to target, replacing a file of that name; 0, or
// the reason it failed.
DWORD RenameOpenFile(HANDLE file, const fs::path& target) {
  const std::wstring& name = target.native();
  const std::size_t nameBytes = name.size() * sizeof(wchar_t);
  // The name follows the structure, with its terminating zero; the buffer
  // is of 8-byte units so that the structure is aligned.
  const std::size_t size = offsetof(FILE_RENAME_INFO, FileName) + nameBytes + sizeof(wchar_t);
  std::vector<std::uint64_t> buffer((size + sizeof(std::uint64_t) - 1) / sizeof(std::uint64_t), 0);
  auto* info = reinterpret_cast<FILE_RENAME_INFO*>(buffer.data());
  info->ReplaceIfExists = TRUE;
  info->RootDirectory = nullptr;
  info->FileNameLength = static_cast<DWORD>(nameBytes);
  std::copy(name.begin(), name.end(), info->FileName);
  if (SetFileInformationByHandle(file, FileRenameInfo, info, static_cast<DWORD>(size))) return 0;
  return GetLastError();
}

// The rename over a target that the system refused: a read-only file (and
// a hidden or system one, whatever the system makes of those) loses those
// attributes and the rename is tried again. When it fails all the same,
// the old file gets its attributes back, so it stays as it was.
DWORD RenameOverProtected(HANDLE file, const fs::path& target, DWORD refused) {
  const DWORD attributes = GetFileAttributesW(target.c_str());
  if (attributes == INVALID_FILE_ATTRIBUTES || (attributes & FILE_ATTRIBUTE_DIRECTORY) != 0 ||
      (attributes & kProtecting) == 0)
    return refused;
  const DWORD cleared = attributes & ~kProtecting;
  if (!SetFileAttributesW(target.c_str(), cleared != 0 ? cleared : FILE_ATTRIBUTE_NORMAL)) return refused;
  const DWORD reason = RenameOpenFile(file, target);
  if (reason != 0) SetFileAttributesW(target.c_str(), attributes);
  return reason;
}

HANDLE OpenForReading(const fs::path& path) {
  return CreateFileW(LongPath(path).c_str(), GENERIC_READ,
                     FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE, nullptr, OPEN_EXISTING,
                     FILE_FLAG_SEQUENTIAL_SCAN, nullptr);
}

// Reads from file into data, which holds the expected size on entry:
// exactly that many bytes when toEnd is false; otherwise on to the end of
// the file (which may have grown since its size was asked), failing past
// maxSize.
bool ReadInto(HANDLE file, bool toEnd, std::uintmax_t maxSize, Bytes& data) {
  std::size_t done = 0;
  bool ok = true;
  while (true) {
    if (done == data.size()) {
      if (!toEnd) break;
      // Full: one more look tells the end from a file that grew.
      if (data.size() >= maxSize) {
        std::uint8_t probe;
        DWORD got = 0;
        ok = ReadFile(file, &probe, 1, &got, nullptr) && got == 0;
        break;
      }
      const std::uintmax_t room = maxSize - data.size();
      data.resize(data.size() + static_cast<std::size_t>(std::min<std::uintmax_t>(room, 4096)));
    }
    DWORD got = 0;
    const DWORD piece = static_cast<DWORD>(std::min(data.size() - done, kLargestPiece));
    if (!ReadFile(file, data.data() + done, piece, &got, nullptr)) {
      ok = false;
      break;
    }
    if (got == 0) {
      ok = toEnd;
      break;
    }
    done += got;
  }
  data.resize(done);
  return ok;
}

}  // namespace

namespace file_io {

FileFailure FailureOf(const std::error_code& code) {
  if (code.category() != std::system_category()) {
    // The standard library's own findings come as errno values.
    if (code == std::errc::no_such_file_or_directory) return FileFailure::Missing;
    if (code == std::errc::not_a_directory || code == std::errc::file_exists) return FileFailure::NotAFolder;
    if (code == std::errc::is_a_directory) return FileFailure::NotAFile;
    if (code == std::errc::permission_denied) return FileFailure::AccessDenied;
    if (code == std::errc::no_space_on_device) return FileFailure::NoSpace;
    if (code == std::errc::read_only_file_system) return FileFailure::ReadOnly;
    return FileFailure::Other;
  }
  switch (static_cast<DWORD>(code.value())) {
    case ERROR_SUCCESS: return FileFailure::None;
    case ERROR_DISK_FULL:
    case ERROR_HANDLE_DISK_FULL: return FileFailure::NoSpace;
    case ERROR_FILE_TOO_LARGE: return FileFailure::TooLarge;
    case ERROR_WRITE_PROTECT: return FileFailure::ReadOnly;
    case ERROR_ACCESS_DENIED:
    case ERROR_SHARING_VIOLATION:
    case ERROR_LOCK_VIOLATION: return FileFailure::AccessDenied;
    case ERROR_FILE_EXISTS:
    case ERROR_ALREADY_EXISTS:
    case ERROR_DIRECTORY: return FileFailure::NotAFolder;
    case ERROR_FILE_NOT_FOUND:
    case ERROR_PATH_NOT_FOUND: return FileFailure::Missing;
    default: return FileFailure::Other;
  }
}

std::string SystemWords(const std::error_code& code) {
  if (code.category() != std::system_category()) return code.message();
  return Reason(static_cast<DWORD>(code.value()));
}

bool ExistsButIsNoPlainFile(const fs::path& path) {
  // A device or a pipe ("\\.\PIPE\…") is told by its name, not opened:
  // opening a pipe would connect to it.
  const std::wstring& text = path.native();
  if (text.starts_with(L"\\\\.\\") || text.starts_with(L"//./")) return true;
  const DWORD attributes = GetFileAttributesW(LongPath(path).c_str());
  return attributes != INVALID_FILE_ATTRIBUTES &&
         (attributes & (FILE_ATTRIBUTE_DIRECTORY | FILE_ATTRIBUTE_DEVICE)) != 0;
}

// The system's own listing: the type of each entry comes with its name,
// where the standard library's asks the system about every entry once
// more, and it lists folders whose path is past 260 characters.
bool ReadFolder(const fs::path& folder, FolderListing& listing) {
  std::wstring pattern = LongPath(folder).native();
  if (!pattern.ends_with(L'\\')) pattern += L'\\';
  pattern += L'*';
  WIN32_FIND_DATAW found;
  const HANDLE search = FindFirstFileExW(pattern.c_str(), FindExInfoBasic, &found, FindExSearchNameMatch,
                                         nullptr, FIND_FIRST_EX_LARGE_FETCH);
  if (search == INVALID_HANDLE_VALUE) return false;
  do {
    const std::wstring_view name = found.cFileName;
    if (name == L"." || name == L"..") continue;
    if ((found.dwFileAttributes & FILE_ATTRIBUTE_DIRECTORY) == 0) {
      listing.Files.emplace_back(name);
      continue;
    }
    // Links and junctions to folders are never followed; other reparse
    // points (files kept in the cloud, deduplicated ones) are folders like
    // any other.
    const bool link =
        (found.dwFileAttributes & FILE_ATTRIBUTE_REPARSE_POINT) != 0 &&
        (found.dwReserved0 == IO_REPARSE_TAG_SYMLINK || found.dwReserved0 == IO_REPARSE_TAG_MOUNT_POINT);
    if (!link) listing.Folders.emplace_back(name);
  } while (FindNextFileW(search, &found));
  FindClose(search);
  return true;
}

}  // namespace file_io

bool ReadWholeFile(const fs::path& path, std::uintmax_t maxSize, Bytes& data) {
  data.clear();
  // A folder is not opened without the backup flag; a device or a pipe
  // (named so through "\\.\") is refused by its type before anything is
  // read, so nothing waits for a writer.
  const HANDLE file = OpenForReading(path);
  if (file == INVALID_HANDLE_VALUE) return false;
  LARGE_INTEGER size;
  bool ok = GetFileType(file) == FILE_TYPE_DISK && GetFileSizeEx(file, &size) && size.QuadPart >= 0 &&
            static_cast<std::uintmax_t>(size.QuadPart) <= maxSize;
  if (ok) {
    data.resize(static_cast<std::size_t>(size.QuadPart));
    ok = ReadInto(file, true, maxSize, data);
  }
  CloseHandle(file);
  if (!ok) data.clear();
  return ok;
}

bool ReadSizedFile(const fs::path& path, std::uintmax_t minSize, std::uintmax_t maxSize, std::uintmax_t& size,
                   Bytes& data) {
  size = 0;
  data.clear();
  const HANDLE file = OpenForReading(path);
  if (file == INVALID_HANDLE_VALUE) {
    // Not to be opened (locked by another program, no permission): the size
    // is still the file's.
    std::error_code ec;
    const std::uintmax_t found = fs::file_size(path, ec);
    if (!ec) size = found;
    return false;
  }
  LARGE_INTEGER length;
  bool ok = GetFileType(file) == FILE_TYPE_DISK && GetFileSizeEx(file, &length) && length.QuadPart >= 0;
  if (ok) {
    size = static_cast<std::uintmax_t>(length.QuadPart);
    ok = size >= minSize && size <= maxSize;
  }
  if (ok) {
    data.resize(static_cast<std::size_t>(size));
    ok = ReadInto(file, false, size, data);
  }
  CloseHandle(file);
  if (!ok) data.clear();
  return ok;
}

// Every open here takes the whole path anyway.
bool SizedFileReader::Read(const fs::path& path, std::uintmax_t minSize, std::uintmax_t maxSize,
                           std::uintmax_t& size, Bytes& data) {
  return ReadSizedFile(path, minSize, maxSize, size, data);
}

void PendingFile::Discard() noexcept {
  // Still marked, the file goes with its handle; the name is removed as
  // well for a file whose mark was cleared or never took.
  if (handle_ != -1) CloseHandle(AsHandle(handle_));
  handle_ = -1;
  if (temporary_.empty()) return;
  DeleteFileW(LongPath(temporary_).c_str());
  temporary_.clear();
}

// Every open here takes the whole path anyway.
OpenFolder::OpenFolder(const fs::path&) {}
OpenFolder::~OpenFolder() = default;

FileResult PendingFile::Write(const SystemPath& target, std::span<const std::uint8_t> data,
                              const OpenFolder*) {
  Discard();
  if (!fs::path(target).has_filename())
    return FileResult(FileFailure::NotAFile, "cannot write", target, "no file name");
  target_ = target;
  return WriteNamed(data);
}

FileResult PendingFile::WriteCopyOf(const SystemPath& source, const SystemPath& target, Bytes& buffer,
                                    const OpenFolder* folder) {
  return WriteReadCopy(source, target, buffer, folder);
}

FileResult PendingFile::WriteNamed(std::span<const std::uint8_t> data) {
  HANDLE file = INVALID_HANDLE_VALUE;
  fs::path temporary;
  DWORD reason = 0;
  for (unsigned attempt = 0; file == INVALID_HANDLE_VALUE && attempt < 8; ++attempt) {
    temporary = LongPath(TemporaryNameFor(target_, attempt));
    // No sharing: nobody else opens the file before it is complete.
    file = CreateFileW(temporary.c_str(), GENERIC_WRITE | DELETE, 0, nullptr, CREATE_NEW,
                       FILE_ATTRIBUTE_HIDDEN, nullptr);
    reason = GetLastError();
    if (reason != ERROR_FILE_EXISTS && reason != ERROR_ALREADY_EXISTS) break;
  }
  if (file == INVALID_HANDLE_VALUE) return Failed("cannot write", target_, reason);
  // Where a file system cannot mark a file (some network shares), the
  // file is still removed by name when dropped; only a killed process
  // would leave it there.
  MarkForDeletion(file, true);
  handle_ = reinterpret_cast<std::intptr_t>(file);
  temporary_ = std::move(temporary);
  if (WriteAll(file, data)) return {};
  reason = GetLastError();
  Discard();
  return Failed("cannot write", target_, reason);
}

FileResult PendingFile::Commit() {
  if (handle_ == -1) return FileResult(FileFailure::Other, "cannot write", target_, "nothing written");
  const HANDLE file = AsHandle(handle_);
  const fs::path target = LongPath(target_);
  MarkForDeletion(file, false);
  DWORD reason = RenameOpenFile(file, target);
  if (reason == ERROR_ACCESS_DENIED) reason = RenameOverProtected(file, target, reason);
  if (reason != 0) {
    Discard();
    // The system refuses a rename over a folder as it refuses one it may
    // not make; the user is told which it was.
    if (reason == ERROR_ACCESS_DENIED && file_io::ExistsButIsNoPlainFile(target_))
      return FileResult(FileFailure::NotAFile, "cannot replace", target_, Reason(reason));
    return Failed("cannot replace", target_, reason);
  }
  CloseHandle(file);
  handle_ = -1;
  temporary_.clear();
  // Only now, with the handle closed: the file system sets "archive" on a
  // written file when its handle closes, and the file is still hidden as
  // it was made. A failure leaves a complete file with an attribute too
  // many, which is no reason to fail the write.
  SetFileAttributesW(target.c_str(), FILE_ATTRIBUTE_NORMAL);
  return {};
}

FileResult PendingFile::Append(std::span<const std::uint8_t> data) {
  if (handle_ == -1) return FileResult(FileFailure::Other, "cannot write", target_, "nothing written");
  if (WriteAll(AsHandle(handle_), data)) return {};
  return Failed("cannot write", target_, GetLastError());
}

}  // namespace vostrel

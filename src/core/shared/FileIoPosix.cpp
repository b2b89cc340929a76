#include <dirent.h>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstdio>
#include <system_error>

#include "shared/FileIo.h"
#include "shared/FileIoSystem.h"

namespace vostrel {

namespace fs = std::filesystem;
using file_io::TemporaryNameFor;

namespace {

FileResult Failed(const char* doing, const fs::path& path, int code) {
  return FileResult::FromSystem(doing, path, std::error_code(code, std::generic_category()));
}

// Writes all of data; false, with errno set, when the system refuses part
// of it (a full disk takes what fits and refuses the rest).
bool WriteAll(int descriptor, std::span<const std::uint8_t> data) {
  std::size_t done = 0;
  while (done < data.size()) {
    const ssize_t n = ::write(descriptor, data.data() + done, data.size() - done);
    if (n < 0 && errno == EINTR) continue;
    if (n <= 0) {
      if (n == 0) errno = EIO;
      return false;
    }
    done += static_cast<std::size_t>(n);
  }
  return true;
}

// Writes all of data to a file just opened at descriptor (-1 when the open
// failed) and closes it; 0, or the reason it failed. A close can report
// what the writes did not (a full disk on a network file system).
int WriteAndClose(int descriptor, std::span<const std::uint8_t> data) {
  if (descriptor < 0) return errno;
  const bool written = WriteAll(descriptor, data);
  const int reason = errno;
  if (::close(descriptor) != 0 && written) return errno;
  return written ? 0 : reason;
}

// Gives the unnamed file open at descriptor the name path (never replacing
// a file of that name); 0, or the reason it failed. Since Linux 6.10 a
// process may link a descriptor it opened itself, which spares the look-up
// through /proc per copy; older kernels allow that only to a process with
// the right to read any file, and everyone else goes through /proc.
// name relative to folder (AT_FDCWD: the working folder).
int LinkDescriptor(int descriptor, const char* name, int folder = AT_FDCWD) {
  if (::linkat(descriptor, "", folder, name, AT_EMPTY_PATH) == 0) return 0;
  if (errno != ENOENT && errno != EPERM) return errno;
  char self[32];
  std::snprintf(self, sizeof self, "/proc/self/fd/%d", descriptor);
  if (::linkat(AT_FDCWD, self, folder, name, AT_SYMLINK_FOLLOW) == 0) return 0;
  return errno;
}

// Whether a failed link says that this system cannot name an unnamed file
// at all, rather than that the target cannot take the name.
bool CannotLink(int reason) { return reason == ENOENT || reason == EPERM || reason == EOPNOTSUPP; }

std::optional<Bytes> ReadDescriptor(int descriptor) {
  Bytes data;
  std::uint8_t buffer[65536];
  for (;;) {
    const ssize_t n = ::pread(descriptor, buffer, sizeof buffer, static_cast<off_t>(data.size()));
    if (n < 0 && errno == EINTR) continue;
    if (n < 0) return std::nullopt;
    if (n == 0) return data;
    data.insert(data.end(), buffer, buffer + n);
  }
}

// Reads from descriptor into data, which holds the expected size on entry: exactly
// that many bytes when toEnd is false; otherwise on to the end of the file
// (which may have grown since its size was asked), failing past maxSize.
// The system's own calls: a stream costs more to set up than a key file
// takes to read, and a sorting run reads tens of thousands.
bool ReadInto(int descriptor, bool toEnd, std::uintmax_t maxSize, Bytes& data) {
  std::size_t done = 0;
  bool ok = true;
  while (true) {
    if (done == data.size()) {
      if (!toEnd) break;
      // Full: one more look tells the end from a file that grew.
      if (data.size() >= maxSize) {
        std::uint8_t probe;
        ssize_t n;
        do n = ::read(descriptor, &probe, 1);
        while (n < 0 && errno == EINTR);
        ok = n == 0;
        break;
      }
      const std::uintmax_t room = maxSize - data.size();
      data.resize(data.size() + static_cast<std::size_t>(std::min<std::uintmax_t>(room, 4096)));
    }
    const ssize_t n = ::read(descriptor, data.data() + done, data.size() - done);
    if (n < 0 && errno == EINTR) continue;
    if (n < 0) {
      ok = false;
      break;
    }
    if (n == 0) {
      ok = toEnd;
      break;
    }
    done += static_cast<std::size_t>(n);
  }
  data.resize(done);
  return ok;
}

// Copies all of the file open at in to the end of the file open at out
// within the system. False when it refuses or fails, and when it copied
// nothing: some file systems answer "end of file" at once for files whose
// size they only know once read, and a key file is never empty.
bool CopyAll(int in, int out) {
  bool any = false;
  for (;;) {
    const ssize_t n = ::copy_file_range(in, nullptr, out, nullptr, std::size_t{1} << 30, 0);
    if (n < 0 && errno == EINTR) continue;
    if (n < 0) return false;
    if (n == 0) return any;
    any = true;
  }
}

// A new unnamed file in target's folder, held open as folder (-1: not
// held); -1 when refused.
int OpenUnnamed(int folder, const std::string& targetPath) {
  if (folder != -1) return ::openat(folder, ".", O_TMPFILE | O_RDWR | O_CLOEXEC, 0666);
  const fs::path target(targetPath);
  const fs::path parent = target.has_parent_path() ? target.parent_path() : fs::path(".");
  return ::open(parent.c_str(), O_TMPFILE | O_RDWR | O_CLOEXEC, 0666);
}

// Whether path names a file in a folder rather than a folder ("dir/", "/")
// or nothing, as the path's own has_filename would say.
bool HasName(const std::string& path) { return !path.empty() && path.back() != '/'; }

// The last part of path, as the name of a file in its folder.
const char* NameIn(const std::string& full) {
  const std::size_t slash = full.rfind('/');
  return full.c_str() + (slash == std::string::npos ? 0 : slash + 1);
}

// name relative to the open folder (AT_FDCWD: the working folder).
int OpenForReading(const char* name, int flags = 0, int folder = AT_FDCWD) {
  int descriptor;
  do descriptor = ::openat(folder, name, O_RDONLY | O_CLOEXEC | O_NOCTTY | flags);
  while (descriptor < 0 && errno == EINTR);
  return descriptor;
}

// ReadSizedFile of path, opened as name in folder.
bool ReadSizedFileAt(int folder, const char* name, const fs::path& path, std::uintmax_t minSize,
                     std::uintmax_t maxSize, std::uintmax_t& size, Bytes& data) {
  size = 0;
  data.clear();
  // Opened without waiting, so that a pipe does not hold the reader until a
  // writer comes: its type refuses it next.
  const int descriptor = OpenForReading(name, O_NONBLOCK, folder);
  if (descriptor < 0) {
    // Not to be opened (no read permission): the size is still the file's.
    std::error_code ec;
    const std::uintmax_t found = fs::file_size(path, ec);
    if (!ec) size = found;
    return false;
  }
  struct stat status;
  bool ok = ::fstat(descriptor, &status) == 0 && S_ISREG(status.st_mode);
  if (ok) {
    size = static_cast<std::uintmax_t>(status.st_size);
    ok = size >= minSize && size <= maxSize;
  }
  if (ok) {
    data.resize(static_cast<std::size_t>(size));
    ok = ReadInto(descriptor, false, size, data);
  }
  ::close(descriptor);
  if (!ok) data.clear();
  return ok;
}

}  // namespace

namespace file_io {

FileFailure FailureOf(const std::error_code& code) {
  // The standard library reports file system errors in either category,
  // both with errno's numbers.
  if (code.category() != std::generic_category() && code.category() != std::system_category())
    return FileFailure::Other;
  switch (code.value()) {
    case 0: return FileFailure::None;
    case ENOSPC:
    case EDQUOT: return FileFailure::NoSpace;
    case EFBIG: return FileFailure::TooLarge;
    case EROFS: return FileFailure::ReadOnly;
    case EACCES:
    case EPERM: return FileFailure::AccessDenied;
    case EISDIR: return FileFailure::NotAFile;
    case EEXIST:
    case ENOTDIR: return FileFailure::NotAFolder;
    case ENOENT: return FileFailure::Missing;
    default: return FileFailure::Other;
  }
}

std::string SystemWords(const std::error_code& code) { return code.message(); }

bool ExistsButIsNoPlainFile(const fs::path& path) {
  struct stat info;
  return ::stat(path.c_str(), &info) == 0 && !S_ISREG(info.st_mode);
}

bool ReadFolder(const fs::path& folder, FolderListing& listing) {
  // readdir rather than a directory iterator: the iterator makes a whole
  // path of every entry, which cost more than the listing itself in a
  // folder of many thousands of keys; only the names are needed.
  DIR* dir = ::opendir(folder.c_str());
  if (dir == nullptr) return false;
  const int handle = ::dirfd(dir);
  // Like the iterator, a listing that fails part way ends with what it had.
  while (const dirent* entry = ::readdir(dir)) {
    const char* name = entry->d_name;
    if (name[0] == '.' && (name[1] == 0 || (name[1] == '.' && name[2] == 0))) continue;
    // The entry's own type comes with the listing on most file systems,
    // which spares a look-up per file; the others are asked.
    unsigned char type = entry->d_type;
    struct stat status;
    if (type == DT_UNKNOWN) {
      if (::fstatat(handle, name, &status, AT_SYMLINK_NOFOLLOW) != 0) continue;
      type = S_ISLNK(status.st_mode) ? DT_LNK : S_ISDIR(status.st_mode) ? DT_DIR : DT_REG;
    }
    if (type == DT_DIR) {
      listing.Folders.emplace_back(name);
      continue;
    }
    // A link to a folder is never followed; any other link (a broken one
    // too) is taken like a file.
    if (type == DT_LNK && ::fstatat(handle, name, &status, 0) == 0 && S_ISDIR(status.st_mode)) continue;
    listing.Files.emplace_back(name);
  }
  ::closedir(dir);
  return true;
}

}  // namespace file_io

bool ReadWholeFile(const fs::path& path, std::uintmax_t maxSize, Bytes& data) {
  data.clear();
  std::error_code ec;
  // The size query fails for anything but a plain file, so one look-up
  // answers both questions before the file is opened.
  const std::uintmax_t size = fs::file_size(path, ec);
  if (ec || size > maxSize) return false;
  const int descriptor = OpenForReading(path.c_str());
  if (descriptor < 0) return false;
  data.resize(static_cast<std::size_t>(size));
  const bool ok = ReadInto(descriptor, true, maxSize, data);
  ::close(descriptor);
  if (!ok) data.clear();
  return ok;
}

bool ReadSizedFile(const fs::path& path, std::uintmax_t minSize, std::uintmax_t maxSize, std::uintmax_t& size,
                   Bytes& data) {
  return ReadSizedFileAt(AT_FDCWD, path.c_str(), path, minSize, maxSize, size, data);
}

bool SizedFileReader::Read(const fs::path& path, std::uintmax_t minSize, std::uintmax_t maxSize,
                           std::uintmax_t& size, Bytes& data) {
  const OpenFolder* folder = folder_.Of(path);
  if (folder == nullptr) return ReadSizedFile(path, minSize, maxSize, size, data);
  return ReadSizedFileAt(static_cast<int>(folder->Handle()), NameIn(path.native()), path, minSize, maxSize,
                         size, data);
}

void PendingFile::Discard() noexcept {
  // An unnamed file goes with its last descriptor.
  if (handle_ != -1) ::close(static_cast<int>(handle_));
  handle_ = -1;
  if (temporary_.empty()) return;
  std::error_code ec;
  fs::remove(temporary_, ec);
  temporary_.clear();
}

OpenFolder::OpenFolder(const fs::path& folder) {
  handle_ = ::open(folder.c_str(), O_PATH | O_DIRECTORY | O_CLOEXEC);
}

OpenFolder::~OpenFolder() {
  if (handle_ != -1) ::close(static_cast<int>(handle_));
}

FileResult PendingFile::Write(const SystemPath& target, std::span<const std::uint8_t> data,
                              const OpenFolder* folder) {
  Discard();
  if (!HasName(target)) return FileResult(FileFailure::NotAFile, "cannot write", target, "no file name");
  target_ = target;
  folder_ = folder != nullptr ? folder->Handle() : -1;
  if (allowUnnamed_) {
    const int descriptor = OpenUnnamed(static_cast<int>(folder_), target_);
    if (descriptor >= 0) {
      if (WriteAll(descriptor, data)) {
        handle_ = descriptor;
        return {};
      }
      const int reason = errno;
      ::close(descriptor);
      return Failed("cannot write", target, reason);
    }
    // File systems without unnamed files refuse in several ways (kernels
    // before 3.11 take the flag for a folder), and some refuse for reasons
    // of their own where an ordinary create succeeds (XFS said "no space
    // left" with room to spare): whatever the refusal, the named way is
    // tried, and its own failure, if any, is the one reported.
  }
  return WriteNamed(data);
}

FileResult PendingFile::WriteCopyOf(const SystemPath& source, const SystemPath& target, Bytes& buffer,
                                    const OpenFolder* folder) {
  Discard();
  if (allowUnnamed_ && HasName(target)) {
    const int in = OpenForReading(source.c_str(), O_NONBLOCK);
    if (in >= 0) {
      target_ = target;
      folder_ = folder != nullptr ? folder->Handle() : -1;
      const int out = OpenUnnamed(static_cast<int>(folder_), target_);
      const bool copied = out >= 0 && CopyAll(in, out);
      ::close(in);
      if (copied) {
        handle_ = out;
        return {};
      }
      if (out >= 0) ::close(out);
    }
  }
  // Whatever the system would not copy (not a plain file, another disk, an
  // unnamed file refused), and whatever failed, goes the common way, which
  // tells a source that cannot be read from a copy that cannot be written.
  return WriteReadCopy(source, target, buffer, folder);
}

FileResult PendingFile::WriteNamed(std::span<const std::uint8_t> data) {
  fs::path temp = TemporaryNameFor(target_, 0);
  const int reason =
      WriteAndClose(::open(temp.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC | O_NOCTTY, 0666), data);
  if (reason != 0) {
    ::unlink(temp.c_str());
    return Failed("cannot write", target_, reason);
  }
  temporary_ = std::move(temp);
  return {};
}

FileResult PendingFile::Commit() {
  if (handle_ != -1) return CommitUnnamed();
  if (temporary_.empty()) return FileResult(FileFailure::Other, "cannot write", target_, "nothing written");
  if (::rename(temporary_.c_str(), target_.c_str()) != 0) {
    const int reason = errno;
    Discard();
    return Failed("cannot replace", target_, reason);
  }
  temporary_.clear();
  return {};
}

FileResult PendingFile::CommitUnnamed() {
  const int descriptor = static_cast<int>(handle_);
  int reason = folder_ != -1 ? LinkDescriptor(descriptor, NameIn(target_), static_cast<int>(folder_))
                             : LinkDescriptor(descriptor, target_.c_str());
  if (reason == EEXIST) {
    // A link never replaces a file. Only saves over a file the user chose
    // get here (a sorted folder is new): the file takes a short name beside
    // the target, as on the named way, and is renamed over it.
    fs::path temporary;
    for (unsigned attempt = 0; reason == EEXIST && attempt < 8; ++attempt) {
      temporary = TemporaryNameFor(target_, attempt);
      reason = LinkDescriptor(descriptor, temporary.c_str());
    }
    if (reason == 0 && ::rename(temporary.c_str(), target_.c_str()) != 0) {
      reason = errno;
      ::unlink(temporary.c_str());
    }
  }
  if (CannotLink(reason)) {
    // Unnamed files that cannot be named here (no /proc, no right to link
    // a descriptor): the written bytes go the named way.
    std::optional<Bytes> data = ReadDescriptor(descriptor);
    const int readReason = errno;
    Discard();
    if (!data) return Failed("cannot write", target_, readReason);
    FileResult written = WriteNamed(*data);
    if (!written) return written;
    return Commit();
  }
  Discard();  // a name, once given, keeps the file
  if (reason != 0) return Failed("cannot replace", target_, reason);
  return {};
}

FileResult PendingFile::Append(std::span<const std::uint8_t> data) {
  if (!Pending()) return FileResult(FileFailure::Other, "cannot write", target_, "nothing written");
  if (handle_ != -1) {
    if (WriteAll(static_cast<int>(handle_), data)) return {};
    return Failed("cannot write", target_, errno);
  }
  const int reason =
      WriteAndClose(::open(temporary_.c_str(), O_WRONLY | O_APPEND | O_CLOEXEC | O_NOCTTY), data);
  if (reason != 0) return Failed("cannot write", target_, reason);
  return {};
}

}  // namespace vostrel

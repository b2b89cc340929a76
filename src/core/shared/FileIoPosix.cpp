#include <fcntl.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstdio>
#include <fstream>
#include <system_error>

#include "shared/FileIo.h"
#include "shared/FileIoSystem.h"

namespace vostrel {

namespace fs = std::filesystem;
using file_io::SetError;
using file_io::TemporaryNameFor;

namespace {

std::string Reason(int code) { return std::generic_category().message(code); }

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

// Gives the unnamed file open at descriptor the name path (never replacing
// a file of that name); 0, or the reason it failed. Since Linux 6.10 a
// process may link a descriptor it opened itself, which spares the look-up
// through /proc per copy; older kernels allow that only to a process with
// the right to read any file, and everyone else goes through /proc.
int LinkDescriptor(int descriptor, const fs::path& path) {
  if (::linkat(descriptor, "", AT_FDCWD, path.c_str(), AT_EMPTY_PATH) == 0) return 0;
  if (errno != ENOENT && errno != EPERM) return errno;
  char self[32];
  std::snprintf(self, sizeof self, "/proc/self/fd/%d", descriptor);
  if (::linkat(AT_FDCWD, self, AT_FDCWD, path.c_str(), AT_SYMLINK_FOLLOW) == 0) return 0;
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

// Reads from path into data, which holds the expected size on entry: exactly
// that many bytes when toEnd is false; otherwise on to the end of the file
// (which may have grown since its size was asked), failing past maxSize.
// The system's own calls: a stream costs more to set up than a key file
// takes to read, and a sorting run reads tens of thousands.
bool ReadInto(const fs::path& path, bool toEnd, std::uintmax_t maxSize, Bytes& data) {
  std::size_t done = 0;
  const int descriptor = ::open(path.c_str(), O_RDONLY | O_CLOEXEC | O_NOCTTY);
  if (descriptor < 0) return false;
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
  ::close(descriptor);
  data.resize(done);
  return ok;
}

}  // namespace

namespace file_io {

bool ReadFolder(const fs::path& folder, FolderListing& listing) {
  std::error_code ec;
  fs::directory_iterator it(folder, ec);
  if (ec) return false;
  for (; it != fs::directory_iterator(); it.increment(ec)) {
    std::error_code entryError;
    const fs::directory_entry& entry = *it;
    // The entry's own type comes with the listing on most file systems:
    // asking through the entry (not symlink_status) costs no look-up per file.
    const bool link = entry.is_symlink(entryError);
    if (entryError) continue;
    fs::path name = entry.path().filename();
    if (link) {
      // A link to a folder is never followed; any other link is taken like
      // a file.
      fs::file_status target = entry.status(entryError);
      if (!entryError && fs::is_directory(target)) continue;
    } else if (entry.is_directory(entryError)) {
      listing.Folders.push_back(std::move(name));
      continue;
    }
    listing.Files.push_back(std::move(name));
  }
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
  data.resize(static_cast<std::size_t>(size));
  if (ReadInto(path, true, maxSize, data)) return true;
  data.clear();
  return false;
}

bool ReadFileStart(const fs::path& path, std::size_t size, Bytes& data) {
  data.resize(size);
  if (ReadInto(path, false, size, data)) return true;
  data.clear();
  return false;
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

bool PendingFile::Write(const fs::path& target, std::span<const std::uint8_t> data, std::string* error) {
  Discard();
  if (target.filename().empty()) {
    SetError(error, "no file name in " + PathText(target));
    return false;
  }
  target_ = target;
  if (allowUnnamed_) {
    const fs::path folder = target.has_parent_path() ? target.parent_path() : fs::path(".");
    const int descriptor = ::open(folder.c_str(), O_TMPFILE | O_RDWR | O_CLOEXEC, 0666);
    if (descriptor >= 0) {
      if (WriteAll(descriptor, data)) {
        handle_ = descriptor;
        return true;
      }
      const int reason = errno;
      ::close(descriptor);
      SetError(error, "cannot write " + PathText(target) + ": " + Reason(reason));
      return false;
    }
    // File systems without unnamed files refuse in one of these ways (and
    // kernels before 3.11 take the flag for a folder); they get the named way.
    const int reason = errno;
    if (reason != EOPNOTSUPP && reason != EISDIR && reason != EINVAL) {
      SetError(error, "cannot write " + PathText(target) + ": " + Reason(reason));
      return false;
    }
  }
  return WriteNamed(data, error);
}

bool PendingFile::WriteNamed(std::span<const std::uint8_t> data, std::string* error) {
  fs::path temp = TemporaryNameFor(target_, 0);
  bool written = false;
  int reason = 0;
  {
    errno = 0;
    std::ofstream out;
    out.rdbuf()->pubsetbuf(nullptr, 0);  // one write of the whole data
    out.open(temp, std::ios::binary | std::ios::trunc);
    if (out) {
      out.write(reinterpret_cast<const char*>(data.data()), static_cast<std::streamsize>(data.size()));
      if (out) {
        out.close();
        written = static_cast<bool>(out);
      }
    }
    // Streams keep no reason of their own; the C library's is the best there is.
    if (!written) reason = errno;
  }
  if (!written) {
    std::error_code ignored;
    fs::remove(temp, ignored);
    std::string why = reason != 0 ? Reason(reason) : std::string("write failed");
    SetError(error, "cannot write " + PathText(target_) + ": " + why);
    return false;
  }
  temporary_ = std::move(temp);
  return true;
}

bool PendingFile::Commit(std::string* error) {
  if (handle_ != -1) return CommitUnnamed(error);
  if (temporary_.empty()) {
    SetError(error, "nothing written for " + PathText(target_));
    return false;
  }
  std::error_code ec;
  fs::rename(temporary_, target_, ec);
  if (ec) {
    Discard();
    SetError(error, "cannot replace " + PathText(target_) + ": " + ec.message());
    return false;
  }
  temporary_.clear();
  return true;
}

bool PendingFile::CommitUnnamed(std::string* error) {
  const int descriptor = static_cast<int>(handle_);
  int reason = LinkDescriptor(descriptor, target_);
  if (reason == EEXIST) {
    // A link never replaces a file. Only saves over a file the user chose
    // get here (a sorted folder is new): the file takes a short name beside
    // the target, as on the named way, and is renamed over it.
    fs::path temporary;
    for (unsigned attempt = 0; reason == EEXIST && attempt < 8; ++attempt) {
      temporary = TemporaryNameFor(target_, attempt);
      reason = LinkDescriptor(descriptor, temporary);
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
    if (!data) {
      SetError(error, "cannot write " + PathText(target_) + ": " + Reason(readReason));
      return false;
    }
    return WriteNamed(*data, error) && Commit(error);
  }
  Discard();  // a name, once given, keeps the file
  if (reason != 0) {
    SetError(error, "cannot replace " + PathText(target_) + ": " + Reason(reason));
    return false;
  }
  return true;
}

bool PendingFile::Append(std::span<const std::uint8_t> data, std::string* error) {
  if (!Pending()) {
    SetError(error, "nothing written for " + PathText(target_));
    return false;
  }
  if (handle_ != -1) {
    if (WriteAll(static_cast<int>(handle_), data)) return true;
    SetError(error, "cannot write " + PathText(target_) + ": " + Reason(errno));
    return false;
  }
  errno = 0;
  std::ofstream out(temporary_, std::ios::binary | std::ios::app);
  out.write(reinterpret_cast<const char*>(data.data()), static_cast<std::streamsize>(data.size()));
  out.close();
  if (out) return true;
  SetError(error, "cannot write " + PathText(target_) + ": " + (errno != 0 ? Reason(errno) : "write failed"));
  return false;
}

}  // namespace vostrel

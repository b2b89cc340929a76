#include "shared/FileIo.h"

#include <algorithm>
#include <cerrno>
#include <chrono>
#include <cstdint>
#include <cstdio>
#include <fstream>
#include <functional>
#include <system_error>
#include <thread>

#ifdef __unix__
#include <fcntl.h>
#include <unistd.h>
#endif

#include "shared/Text.h"

namespace vostrel {

namespace fs = std::filesystem;

namespace {

void SetError(std::string* error, const std::string& text) {
  if (error != nullptr) *error = ValidUtf8(text);
}

std::string Reason(int code) { return std::generic_category().message(code); }

std::uint64_t Mix(std::uint64_t x) {
  x ^= x >> 30;
  x *= 0xBF58476D1CE4E5B9ull;
  x ^= x >> 27;
  x *= 0x94D049BB133111EBull;
  return x ^ (x >> 31);
}

// A short name in the target's folder, so that the rename at the end stays
// within one file system and a target of the longest name the file system
// takes still leaves room for it: "." and 11 lower-case letters and digits
// (36^11 names, which letter case cannot confuse) and ".tmp", 16 bytes.
// Writers run on several threads (and programs) at once, so the name comes
// from no shared generator: the moment in nanoseconds, the writing thread,
// the address of its stack (which differs between programs) and the target
// make a name no other writer uses at the same time, and no time is spent
// asking the file system first (a run writes tens of thousands). attempt
// gives another name where one was taken after all.
fs::path TemporaryNameFor(const fs::path& target, unsigned attempt) {
  const int onStack = 0;
  std::uint64_t mix = static_cast<std::uint64_t>(std::chrono::system_clock::now().time_since_epoch().count());
  mix = Mix(mix ^ std::hash<std::thread::id>{}(std::this_thread::get_id()));
  mix = Mix(mix ^ reinterpret_cast<std::uintptr_t>(&onStack));
  mix = Mix(mix ^ std::hash<fs::path::string_type>{}(target.native()));
  mix = Mix(mix + attempt);
  constexpr char kDigits[] = "0123456789abcdefghijklmnopqrstuvwxyz";
  char name[] = ".12345678901.tmp";
  for (std::size_t i = 1; i <= 11; ++i) {
    name[i] = kDigits[mix % 36];
    mix /= 36;
  }
  return target.parent_path() / name;
}

#ifdef __linux__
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
#endif

// Reads from path into data, which holds the expected size on entry: exactly
// that many bytes when toEnd is false; otherwise on to the end of the file
// (which may have grown since its size was asked), failing past maxSize.
// The system's own calls where there are some: a stream costs more to set
// up than a key file takes to read, and a sorting run reads tens of
// thousands.
bool ReadInto(const fs::path& path, bool toEnd, std::uintmax_t maxSize, Bytes& data) {
  std::size_t done = 0;
#ifdef __unix__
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
#else
  std::ifstream in;
  in.rdbuf()->pubsetbuf(nullptr, 0);  // straight into data, no copy through a buffer
  in.open(path, std::ios::binary);
  if (!in) return false;
  in.read(reinterpret_cast<char*>(data.data()), static_cast<std::streamsize>(data.size()));
  done = static_cast<std::size_t>(in.gcount());
  if (done != data.size()) {
    data.resize(done);
    return toEnd && !in.bad();
  }
  if (!toEnd) return true;
  char buffer[4096];
  while (in) {
    in.read(buffer, sizeof buffer);
    std::streamsize got = in.gcount();
    if (got <= 0) break;
    if (data.size() + static_cast<std::uintmax_t>(got) > maxSize) return false;
    data.insert(data.end(), reinterpret_cast<const std::uint8_t*>(buffer),
                reinterpret_cast<const std::uint8_t*>(buffer) + got);
  }
  return !in.bad();
#endif
}

}  // namespace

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

std::optional<Bytes> ReadWholeFile(const fs::path& path, std::uintmax_t maxSize) {
  Bytes data;
  if (!ReadWholeFile(path, maxSize, data)) return std::nullopt;
  return data;
}

bool ReadFileStart(const fs::path& path, std::size_t size, Bytes& data) {
  data.resize(size);
  if (ReadInto(path, false, size, data)) return true;
  data.clear();
  return false;
}

PendingFile::PendingFile(PendingFile&& other) noexcept
    : allowUnnamed_(other.allowUnnamed_),
      target_(std::move(other.target_)),
      temporary_(std::move(other.temporary_)),
      descriptor_(other.descriptor_) {
  other.temporary_.clear();
  other.descriptor_ = -1;
}

PendingFile& PendingFile::operator=(PendingFile&& other) noexcept {
  if (this != &other) {
    Discard();
    allowUnnamed_ = other.allowUnnamed_;
    target_ = std::move(other.target_);
    temporary_ = std::move(other.temporary_);
    descriptor_ = other.descriptor_;
    other.temporary_.clear();
    other.descriptor_ = -1;
  }
  return *this;
}

void PendingFile::Discard() noexcept {
#ifdef __linux__
  // An unnamed file goes with its last descriptor.
  if (descriptor_ >= 0) ::close(descriptor_);
#endif
  descriptor_ = -1;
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
#ifdef __linux__
  if (allowUnnamed_) {
    const fs::path folder = target.has_parent_path() ? target.parent_path() : fs::path(".");
    const int descriptor = ::open(folder.c_str(), O_TMPFILE | O_RDWR | O_CLOEXEC, 0666);
    if (descriptor >= 0) {
      if (WriteAll(descriptor, data)) {
        descriptor_ = descriptor;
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
#endif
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
#ifdef __linux__
  if (descriptor_ >= 0) return CommitUnnamed(error);
#endif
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

#ifdef __linux__
bool PendingFile::CommitUnnamed(std::string* error) {
  int reason = LinkDescriptor(descriptor_, target_);
  if (reason == EEXIST) {
    // A link never replaces a file. Only saves over a file the user chose
    // get here (a sorted folder is new): the file takes a short name beside
    // the target, as on the named way, and is renamed over it.
    fs::path temporary;
    for (unsigned attempt = 0; reason == EEXIST && attempt < 8; ++attempt) {
      temporary = TemporaryNameFor(target_, attempt);
      reason = LinkDescriptor(descriptor_, temporary);
    }
    if (reason == 0 && ::rename(temporary.c_str(), target_.c_str()) != 0) {
      reason = errno;
      ::unlink(temporary.c_str());
    }
  }
  if (CannotLink(reason)) {
    // Unnamed files that cannot be named here (no /proc, no right to link
    // a descriptor): the written bytes go the named way.
    std::optional<Bytes> data = ReadDescriptor(descriptor_);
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
#endif

bool PendingFile::Append(std::span<const std::uint8_t> data, std::string* error) {
  if (!Pending()) {
    SetError(error, "nothing written for " + PathText(target_));
    return false;
  }
#ifdef __linux__
  if (descriptor_ >= 0) {
    if (WriteAll(descriptor_, data)) return true;
    SetError(error, "cannot write " + PathText(target_) + ": " + Reason(errno));
    return false;
  }
#endif
  errno = 0;
  std::ofstream out(temporary_, std::ios::binary | std::ios::app);
  out.write(reinterpret_cast<const char*>(data.data()), static_cast<std::streamsize>(data.size()));
  out.close();
  if (out) return true;
  SetError(error, "cannot write " + PathText(target_) + ": " + (errno != 0 ? Reason(errno) : "write failed"));
  return false;
}

StreamedFile::StreamedFile(const fs::path& target) { file_.Write(target, {}, &failure_); }

bool StreamedFile::Flush() {
  if (buffer_.empty() || !failure_.empty()) return failure_.empty();
  const auto* bytes = reinterpret_cast<const std::uint8_t*>(buffer_.data());
  const bool written = file_.Append({bytes, buffer_.size()}, &failure_);
  buffer_.clear();
  if (!written && failure_.empty()) failure_ = "write failed";
  return written;
}

bool StreamedFile::Append(std::string_view bytes) {
  if (!failure_.empty()) return false;
  buffer_.append(bytes);
  // Rows come a line at a time; a few large writes serve them all.
  constexpr std::size_t kFlushAt = 64 * 1024;
  return buffer_.size() < kFlushAt || Flush();
}

bool StreamedFile::Commit(std::string* error) {
  if (Flush() && failure_.empty() && file_.Commit(&failure_)) {
    failure_ = "committed before";  // a second Commit has nothing to put in place
    return true;
  }
  if (failure_.empty()) failure_ = "write failed";
  SetError(error, failure_);
  Discard();
  return false;
}

void StreamedFile::Discard() noexcept {
  file_.Discard();
  buffer_.clear();
  if (failure_.empty()) failure_ = "discarded";  // short: no allocation that could throw
}

bool WriteFileReplacing(const fs::path& target, std::span<const std::uint8_t> data, std::string* error) {
  PendingFile file;
  return file.Write(target, data, error) && file.Commit(error);
}

bool WriteFileReplacing(const fs::path& target, std::string_view data, std::string* error) {
  return WriteFileReplacing(
      target, std::span<const std::uint8_t>(reinterpret_cast<const std::uint8_t*>(data.data()), data.size()),
      error);
}

bool CopyFileReplacing(const fs::path& source, const fs::path& target, std::string* error) {
  std::optional<Bytes> data = ReadWholeFile(source);
  if (!data) {
    SetError(error, "cannot read " + PathText(source));
    return false;
  }
  return WriteFileReplacing(target, std::span<const std::uint8_t>(*data), error);
}

}  // namespace vostrel

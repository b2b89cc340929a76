#include "shared/FileIo.h"

#include <cerrno>
#include <chrono>
#include <cstdint>
#include <cstdio>
#include <fstream>
#include <system_error>
#include <thread>

#include "shared/Text.h"

namespace vostrel {

namespace fs = std::filesystem;

namespace {

void SetError(std::string* error, const std::string& text) {
  if (error != nullptr) *error = ValidUtf8(text);
}

// A name in the target's folder, so the rename at the end stays within one
// file system. Writers run on several threads (and programs) at once, so the
// name comes from no shared generator: the moment in nanoseconds, the
// writing thread and the address of its stack (which differs between
// programs) make a name no other writer uses at the same time, and no time is
// spent asking the file system first (a run writes tens of thousands).
fs::path TemporaryNameFor(const fs::path& target) {
  const int onStack = 0;
  const auto moment =
      static_cast<unsigned long long>(std::chrono::system_clock::now().time_since_epoch().count());
  std::size_t writer = std::hash<std::thread::id>{}(std::this_thread::get_id());
  writer ^= reinterpret_cast<std::uintptr_t>(&onStack) * 0x9E3779B97F4A7C15ull;
  char suffix[48];
  std::snprintf(suffix, sizeof suffix, ".tmp%016llx-%016llx", moment,
                static_cast<unsigned long long>(writer));
  fs::path name(".");
  name += target.filename();
  name += suffix;
  return target.parent_path() / name;
}

}  // namespace

std::optional<Bytes> ReadWholeFile(const fs::path& path, std::uintmax_t maxSize) {
  std::error_code ec;
  // Only plain files: opening a pipe or a device could block or never end.
  // The size query fails for anything else, so one look-up answers both.
  const std::uintmax_t size = fs::file_size(path, ec);
  if (ec || size > maxSize) return std::nullopt;
  std::ifstream in;
  in.rdbuf()->pubsetbuf(nullptr, 0);  // straight into data, no copy through a buffer
  in.open(path, std::ios::binary);
  if (!in) return std::nullopt;
  Bytes data(static_cast<std::size_t>(size));
  in.read(reinterpret_cast<char*>(data.data()), static_cast<std::streamsize>(size));
  data.resize(static_cast<std::size_t>(in.gcount()));
  // The file may have grown under us: read to its end, but never past maxSize.
  char buffer[4096];
  while (in) {
    in.read(buffer, sizeof buffer);
    std::streamsize got = in.gcount();
    if (got <= 0) break;
    if (data.size() + static_cast<std::uintmax_t>(got) > maxSize) return std::nullopt;
    data.insert(data.end(), reinterpret_cast<const std::uint8_t*>(buffer),
                reinterpret_cast<const std::uint8_t*>(buffer) + got);
  }
  if (in.bad()) return std::nullopt;
  return data;
}

PendingFile::PendingFile(PendingFile&& other) noexcept
    : target_(std::move(other.target_)), temporary_(std::move(other.temporary_)) {
  other.temporary_.clear();
}

PendingFile& PendingFile::operator=(PendingFile&& other) noexcept {
  if (this != &other) {
    Discard();
    target_ = std::move(other.target_);
    temporary_ = std::move(other.temporary_);
    other.temporary_.clear();
  }
  return *this;
}

void PendingFile::Discard() noexcept {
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
  fs::path temp = TemporaryNameFor(target);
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
    std::string why = reason != 0 ? std::generic_category().message(reason) : std::string("write failed");
    SetError(error, "cannot write " + PathText(target) + ": " + why);
    return false;
  }
  target_ = target;
  temporary_ = std::move(temp);
  return true;
}

bool PendingFile::Commit(std::string* error) {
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

namespace {

// Why writing target failed; streams keep no reason of their own, the C
// library's is the best there is.
std::string StreamFailure(const fs::path& target, int reason, const char* otherwise) {
  return "cannot write " + PathText(target) + ": " +
         (reason != 0 ? std::generic_category().message(reason) : std::string(otherwise));
}

}  // namespace

StreamedFile::StreamedFile(const fs::path& target) : target_(target) {
  if (target.filename().empty()) {
    failure_ = "no file name in " + PathText(target);
    return;
  }
  fs::path temp = TemporaryNameFor(target);
  errno = 0;
  out_.open(temp, std::ios::binary | std::ios::trunc);
  if (out_) {
    temporary_ = std::move(temp);
  } else {
    failure_ = StreamFailure(target, errno, "open failed");
  }
}

bool StreamedFile::Append(std::string_view bytes) {
  if (!failure_.empty()) return false;
  errno = 0;
  out_.write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
  if (out_) return true;
  failure_ = StreamFailure(target_, errno, "write failed");
  return false;
}

bool StreamedFile::Commit(std::string* error) {
  if (failure_.empty()) {
    errno = 0;
    out_.close();
    if (!out_) failure_ = StreamFailure(target_, errno, "close failed");
  }
  if (failure_.empty()) {
    std::error_code ec;
    fs::rename(temporary_, target_, ec);
    if (!ec) {
      temporary_.clear();
      failure_ = "committed before";  // a second Commit has nothing to rename
      return true;
    }
    failure_ = "cannot replace " + PathText(target_) + ": " + ec.message();
  }
  SetError(error, failure_);
  Discard();
  return false;
}

void StreamedFile::Discard() noexcept {
  if (out_.is_open()) out_.close();
  if (temporary_.empty()) return;
  std::error_code ec;
  fs::remove(temporary_, ec);
  temporary_.clear();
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

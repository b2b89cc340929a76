#include "shared/FileIo.h"

#include <cerrno>
#include <chrono>
#include <cstdint>
#include <cstdio>
#include <fstream>
#include <functional>
#include <system_error>
#include <thread>

#include "shared/Text.h"

namespace vostrel {

namespace fs = std::filesystem;

namespace {

void SetError(std::string* error, const std::string& text) {
  if (error != nullptr) *error = ValidUtf8(text);
}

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
  fs::path temp = TemporaryNameFor(target, 0);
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

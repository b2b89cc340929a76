#include "shared/FileIo.h"

#include <algorithm>
#include <chrono>
#include <cstdint>
#include <functional>
#include <thread>

#include "shared/FileIoSystem.h"
#include "shared/Text.h"

namespace vostrel {

namespace fs = std::filesystem;

namespace file_io {

void SetError(std::string* error, const std::string& text) {
  if (error != nullptr) *error = ValidUtf8(text);
}

namespace {
std::uint64_t Mix(std::uint64_t x) {
  x ^= x >> 30;
  x *= 0xBF58476D1CE4E5B9ull;
  x ^= x >> 27;
  x *= 0x94D049BB133111EBull;
  return x ^ (x >> 31);
}
}  // namespace

// A short name in the target's folder, so that the rename at the end stays
// within one file system and a target of the longest name the file system
// takes still leaves room for it: "." and 11 lower-case letters and digits
// (36^11 names, which letter case cannot confuse) and ".tmp", 16 bytes.
// Writers run on several threads (and programs) at once, so the name comes
// from no shared generator: the moment in nanoseconds, the writing thread,
// the address of its stack (which differs between programs) and the target
// make a name no other writer uses at the same time, and no time is spent
// asking the file system first (a run writes tens of thousands).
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

}  // namespace file_io

using file_io::SetError;

bool ListFolder(const fs::path& folder, FolderListing& listing) {
  const bool listed = file_io::ReadFolder(folder, listing);
  auto byName = [](const fs::path& x, const fs::path& y) { return x.native() < y.native(); };
  std::sort(listing.Files.begin(), listing.Files.end(), byName);
  std::sort(listing.Folders.begin(), listing.Folders.end(), byName);
  return listed;
}

std::optional<Bytes> ReadWholeFile(const fs::path& path, std::uintmax_t maxSize) {
  Bytes data;
  if (!ReadWholeFile(path, maxSize, data)) return std::nullopt;
  return data;
}

PendingFile::PendingFile(PendingFile&& other) noexcept
    : allowUnnamed_(other.allowUnnamed_),
      target_(std::move(other.target_)),
      temporary_(std::move(other.temporary_)),
      handle_(other.handle_) {
  other.temporary_.clear();
  other.handle_ = -1;
}

PendingFile& PendingFile::operator=(PendingFile&& other) noexcept {
  if (this != &other) {
    Discard();
    allowUnnamed_ = other.allowUnnamed_;
    target_ = std::move(other.target_);
    temporary_ = std::move(other.temporary_);
    handle_ = other.handle_;
    other.temporary_.clear();
    other.handle_ = -1;
  }
  return *this;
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

#include "shared/FileIo.h"

#include <algorithm>
#include <chrono>
#include <cstdint>
#include <functional>
#include <thread>

#include "shared/FileIoSystem.h"
#include "shared/Paths.h"
#include "shared/Text.h"

namespace vostrel {

namespace fs = std::filesystem;

namespace file_io {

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

FileResult::FileResult(FileFailure failure, std::string doing, const fs::path& path, std::string reason)
    : failure_(failure), reason_(ValidUtf8(reason)) {
  text_ = std::move(doing);
  text_ += ' ';
  text_ += PathText(path);
  text_ += ": ";
  text_ += reason_;
}

FileResult FileResult::FromSystem(std::string doing, const fs::path& path, std::error_code code) {
  return FileResult(file_io::FailureOf(code), std::move(doing), path, file_io::SystemWords(code));
}

std::string FileResult::UserReason() const {
  switch (failure_) {
    case FileFailure::None: return {};
    case FileFailure::NoSpace: return "недостаточно места на диске";
    case FileFailure::TooLarge: return "файл слишком велик для этого диска";
    case FileFailure::ReadOnly: return "диск доступен только для чтения";
    case FileFailure::AccessDenied: return "нет прав доступа";
    case FileFailure::NotAFile: return "на месте файла находится папка, устройство или канал";
    case FileFailure::NotAFolder: return "на месте папки находится файл";
    case FileFailure::Missing: return "папка не найдена";
    case FileFailure::Unreadable: return "исходный файл не читается";
    case FileFailure::Other: break;
  }
  return reason_;
}

std::string FailureLine(const FileResult& failure) { return "Причина: " + failure.UserReason() + "."; }

bool ListFolder(const fs::path& folder, FolderListing& listing) {
  const bool listed = file_io::ReadFolder(folder, listing);
  std::sort(listing.Files.begin(), listing.Files.end());
  std::sort(listing.Folders.begin(), listing.Folders.end(),
            [](const fs::path& x, const fs::path& y) { return x.native() < y.native(); });
  return listed;
}

std::optional<Bytes> ReadWholeFile(const fs::path& path, std::uintmax_t maxSize) {
  Bytes data;
  if (!ReadWholeFile(path, maxSize, data)) return std::nullopt;
  return data;
}

const OpenFolder* LastFolder::Of(const fs::path& file) {
  const fs::path::string_type& full = file.native();
  // The folder by spelling, so that no look-up is spent on a file of the
  // same folder as the last.
  const std::size_t cut = FolderEnd(full);
  if (cut == fs::path::string_type::npos || cut == 0) return nullptr;
  if (!open_ || full.compare(0, cut, folder_) != 0 || folder_.size() != cut) {
    folder_.assign(full, 0, cut);
    open_ = std::make_unique<OpenFolder>(fs::path(folder_));
  }
  return open_->Handle() != -1 ? open_.get() : nullptr;
}

PendingFile::PendingFile(PendingFile&& other) noexcept
    : allowUnnamed_(other.allowUnnamed_),
      target_(std::move(other.target_)),
      temporary_(std::move(other.temporary_)),
      handle_(other.handle_),
      folder_(other.folder_) {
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
    folder_ = other.folder_;
    other.temporary_.clear();
    other.handle_ = -1;
  }
  return *this;
}

FileResult PendingFile::WriteReadCopy(const SystemPath& source, const SystemPath& target, Bytes& buffer,
                                      const OpenFolder* folder) {
  std::uintmax_t size = 0;
  if (!ReadSizedFile(source, 0, UINTMAX_MAX, size, buffer)) {
    Discard();
    return FileResult(FileFailure::Unreadable, "cannot read", source, "unreadable");
  }
  return Write(target, buffer, folder);
}

StreamedFile::StreamedFile(const fs::path& target) : failure_(file_.Write(target, {})) {}

bool StreamedFile::Flush() {
  if (buffer_.empty() || !failure_) return static_cast<bool>(failure_);
  const auto* bytes = reinterpret_cast<const std::uint8_t*>(buffer_.data());
  failure_ = file_.Append({bytes, buffer_.size()});
  buffer_.clear();
  return static_cast<bool>(failure_);
}

bool StreamedFile::Append(std::string_view bytes) {
  if (!failure_) return false;
  buffer_.append(bytes);
  // Rows come a line at a time; a few large writes serve them all.
  constexpr std::size_t kFlushAt = 64 * 1024;
  return buffer_.size() < kFlushAt || Flush();
}

FileResult StreamedFile::Commit() {
  if (Flush()) failure_ = file_.Commit();
  FileResult result = failure_;
  if (result) {
    // A second Commit has nothing to put in place.
    failure_ = FileResult(FileFailure::Other, "cannot write", fs::path(), "committed before");
  }
  Discard();
  return result;
}

void StreamedFile::Discard() noexcept {
  file_.Discard();
  buffer_.clear();
}

namespace {

// The file a write to target replaces: past every symbolic link, so that
// the link stays and the file it names gets the new bytes. Refused when
// that is a folder, a device or a pipe, or when the links go round.
FileResult FinalTarget(const fs::path& target, fs::path& final) {
  final = target;
  // As many links as Linux follows before it gives up on a loop.
  for (int hops = 0; hops < 40; ++hops) {
    std::error_code ec;
    if (!fs::is_symlink(fs::symlink_status(final, ec))) {
      if (file_io::ExistsButIsNoPlainFile(final))
        return FileResult(FileFailure::NotAFile, "cannot replace", target, "not a regular file");
      return {};
    }
    fs::path next = fs::read_symlink(final, ec);
    if (ec) return FileResult::FromSystem("cannot write", target, ec);
    final = next.is_absolute() ? next : final.parent_path() / next;
  }
  return FileResult::FromSystem("cannot write", target,
                                std::make_error_code(std::errc::too_many_symbolic_link_levels));
}

}  // namespace

FileResult WriteFileReplacing(const fs::path& target, std::span<const std::uint8_t> data) {
  fs::path final;
  FileResult result = FinalTarget(target, final);
  if (!result) return result;
  PendingFile file;
  result = file.Write(final, data);
  if (!result) return result;
  return file.Commit();
}

FileResult WriteFileReplacing(const fs::path& target, std::string_view data) {
  return WriteFileReplacing(
      target, std::span<const std::uint8_t>(reinterpret_cast<const std::uint8_t*>(data.data()), data.size()));
}

FileResult CopyFileReplacing(const fs::path& source, const fs::path& target) {
  std::optional<Bytes> data = ReadWholeFile(source);
  if (!data) return FileResult(FileFailure::Unreadable, "cannot read", source, "unreadable");
  return WriteFileReplacing(target, std::span<const std::uint8_t>(*data));
}

}  // namespace vostrel

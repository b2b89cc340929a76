#pragma once
// Whole-file reading and crash-safe writing. Writes go to a temporary file in
// the target's folder that is renamed over the target, so a failed write
// never destroys what the user had there before.
#include <cstdint>
#include <filesystem>
#include <fstream>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "shared/Paths.h"

namespace vostrel {

using Bytes = std::vector<std::uint8_t>;

// The file's bytes, or nothing when it cannot be read or is larger than
// maxSize (checked before anything is read).
std::optional<Bytes> ReadWholeFile(const std::filesystem::path& path, std::uintmax_t maxSize = UINTMAX_MAX);

// A file written beside its target under a temporary name, waiting to be
// renamed over the target. Until Commit the target is untouched; a pending
// file that is dropped uncommitted is removed, so a failed or abandoned
// write never leaves a partial file. Any thread may write one; each object
// belongs to one thread at a time.
class PendingFile {
 public:
  PendingFile() = default;
  PendingFile(PendingFile&& other) noexcept;
  PendingFile& operator=(PendingFile&& other) noexcept;
  PendingFile(const PendingFile&) = delete;
  PendingFile& operator=(const PendingFile&) = delete;
  ~PendingFile() { Discard(); }

  // Writes data to a new temporary file for target (with one open, one
  // write and one close). False, with error set, when that fails; nothing
  // is left on disk then.
  bool Write(const std::filesystem::path& target, std::span<const std::uint8_t> data,
             std::string* error = nullptr);
  // Renames the written file over the target. False, with error set and the
  // temporary file removed, when that fails.
  bool Commit(std::string* error = nullptr);
  // Removes the temporary file, if any.
  void Discard() noexcept;
  bool Pending() const { return !temporary_.empty(); }

 private:
  std::filesystem::path target_;
  std::filesystem::path temporary_;
};

// A file written piece by piece beside its target under a temporary name and
// renamed over the target by Commit, for a text too large to be built whole
// in memory first. As with PendingFile, the target is untouched until
// Commit and a file dropped uncommitted is removed, so a failed write never
// leaves a partial file. After a failed Append every further one is
// ignored and Commit fails.
class StreamedFile {
 public:
  // Opens the temporary file (a failure shows at Append and Commit).
  explicit StreamedFile(const std::filesystem::path& target);
  StreamedFile(const StreamedFile&) = delete;
  StreamedFile& operator=(const StreamedFile&) = delete;
  ~StreamedFile() { Discard(); }

  bool Append(std::string_view bytes);
  // Closes the file and renames it over the target. False, with error set
  // and the temporary file removed, when anything failed.
  bool Commit(std::string* error = nullptr);
  // Removes the temporary file, if any.
  void Discard() noexcept;

 private:
  std::filesystem::path target_;
  std::filesystem::path temporary_;
  std::ofstream out_;
  std::string failure_;  // why the file cannot be committed; empty while it can
};

// Writes data to target through a temporary file and a rename. On failure
// returns false, sets error (UTF-8, for messages) and leaves target as it was.
bool WriteFileReplacing(const std::filesystem::path& target, std::span<const std::uint8_t> data,
                        std::string* error = nullptr);
bool WriteFileReplacing(const std::filesystem::path& target, std::string_view data,
                        std::string* error = nullptr);

// Copies source to target the same way; the copy is a plain file with the
// permissions new files get (no attributes of the source carried over).
bool CopyFileReplacing(const std::filesystem::path& source, const std::filesystem::path& target,
                       std::string* error = nullptr);

}  // namespace vostrel

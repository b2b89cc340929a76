#pragma once
// Whole-file reading and crash-safe writing. A write is complete before it
// takes the target's name, so a failed write never destroys what the user
// had there before and nobody ever sees half a file under the target's
// name, and a process killed mid-write leaves nothing behind: on Linux the
// file is written without a name and linked into place when complete; on
// Windows it is written under a short temporary name that the system
// deletes when the process ends, until it is renamed into place.
//
// What differs per system lives in FileIoPosix.cpp and FileIoWin.cpp.
#include <cstdint>
#include <filesystem>
#include <fstream>
#include <memory>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <system_error>
#include <vector>

#include "shared/Paths.h"

namespace vostrel {

using Bytes = std::vector<std::uint8_t>;

// Why writing a file failed, as far as a message to the user can say it.
enum class FileFailure {
  None,
  NoSpace,       // the disk (or the user's quota) is full
  TooLarge,      // larger than the file system or a limit allows
  ReadOnly,      // a read-only file system or medium
  AccessDenied,  // no permission
  NotAFile,      // the target is a folder, a device or a pipe
  NotAFolder,    // a file stands where a folder should be
  Missing,       // the folder does not exist
  Unreadable,    // the file to be copied could not be read
  Other,
};

// The outcome of a file operation that can fail: success, or the kind of
// failure with the system's own words for it. Callers must look at it: a
// write that failed and is taken for done loses the user's data.
class [[nodiscard]] FileResult {
 public:
  FileResult() = default;
  // doing: what failed ("cannot write"), for the log text.
  FileResult(FileFailure failure, std::string doing, const std::filesystem::path& path, std::string reason);
  // The failure the system reported as code (errno values on Linux, the
  // system's error numbers on Windows).
  static FileResult FromSystem(std::string doing, const std::filesystem::path& path, std::error_code code);

  explicit operator bool() const { return failure_ == FileFailure::None; }
  FileFailure Failure() const { return failure_; }
  // "cannot write <path>: <reason>", for logs and tests (UTF-8).
  const std::string& Text() const { return text_; }
  // The reason in the user's words, for a message ("недостаточно места на
  // диске"); the system's own words where there are none of ours.
  std::string UserReason() const;

 private:
  FileFailure failure_ = FileFailure::None;
  std::string reason_;
  std::string text_;
};

// The line a message gives the reason in: "Причина: <UserReason>."
std::string FailureLine(const FileResult& failure);

// The file's bytes, or nothing when it cannot be read or is larger than
// maxSize (checked before anything is read). Only plain files are opened:
// a pipe or a device could block or never end.
[[nodiscard]] std::optional<Bytes> ReadWholeFile(const std::filesystem::path& path,
                                                 std::uintmax_t maxSize = UINTMAX_MAX);
// The same into data, whose capacity is used again: for reading many files.
// data is left empty when the answer is false.
[[nodiscard]] bool ReadWholeFile(const std::filesystem::path& path, std::uintmax_t maxSize, Bytes& data);
// A file read only when it is a plain file of a size from minSize to
// maxSize, looked at and read through one opening (a sorting run reads tens
// of thousands, and every look-up by name costs a walk of the path). size
// answers the plain file's size, also one out of range; 0 when it is no
// plain file or not there. data holds the bytes when the answer is true,
// and is empty otherwise (as when the file shrank while it was read).
[[nodiscard]] bool ReadSizedFile(const std::filesystem::path& path, std::uintmax_t minSize,
                                 std::uintmax_t maxSize, std::uintmax_t& size, Bytes& data);

// A path as the system's calls take it: its text alone, which a path
// converts to. A path object takes its text apart whenever it is made or
// copied, which cost more than writing the file where a key is written per
// file; the copying pass hands its targets over as text.
using SystemPath = std::filesystem::path::string_type;

// A folder held open while many files are made or opened in it, so that
// each is found by its name alone rather than by walking the folder's
// whole path again (Linux; elsewhere it holds nothing and whole paths are
// used).
class OpenFolder {
 public:
  explicit OpenFolder(const std::filesystem::path& folder);
  OpenFolder(const OpenFolder&) = delete;
  OpenFolder& operator=(const OpenFolder&) = delete;
  ~OpenFolder();
  // The system's handle of the folder; -1 when it is not held.
  std::intptr_t Handle() const { return handle_; }

 private:
  std::intptr_t handle_ = -1;
};

// The folder of the last file asked about, held open while files of one
// folder follow each other (Linux; elsewhere nothing is held). One per
// thread.
class LastFolder {
 public:
  // The folder of file held open; null when it is not held (a path without
  // a folder, one that cannot be opened, or a system that holds none).
  const OpenFolder* Of(const std::filesystem::path& file);

 private:
  std::filesystem::path::string_type folder_;
  std::unique_ptr<OpenFolder> open_;
};

// ReadSizedFile for many files, folder after folder: on Linux the folder of
// the last file stays open, and a file of the same folder is opened by its
// name alone instead of walking its whole path again. One per thread.
class SizedFileReader {
 public:
  [[nodiscard]] bool Read(const std::filesystem::path& path, std::uintmax_t minSize, std::uintmax_t maxSize,
                          std::uintmax_t& size, Bytes& data);

 private:
  LastFolder folder_;
};

// A folder's entries by name, each kind sorted (the system's own order of
// code units), so that every listing of the same tree gives one order.
struct FolderListing {
  // Everything that is not a folder: regular files, links to files, broken
  // links, pipes. Names as the system spells them, not path objects: a
  // folder of keys lists tens of thousands, and a path object parses each
  // name again.
  std::vector<std::filesystem::path::string_type> Files;
  // The sub-folders. A link to a folder is in neither list: it is never
  // followed (no loops, nothing outside the tree).
  std::vector<std::filesystem::path> Folders;
};

// Lists folder into listing, at any path length. False when the folder
// cannot be listed; an error part way through leaves the entries read so
// far.
[[nodiscard]] bool ListFolder(const std::filesystem::path& folder, FolderListing& listing);

// A file written in its target's folder, waiting to take the target's
// name. Until Commit the target is untouched; a pending file that is
// dropped uncommitted is removed, so a failed or abandoned write never
// leaves a partial file. Any thread may write one; each object belongs to
// one thread at a time.
//
// On Linux the file has no name until Commit links it into place (an
// O_TMPFILE file, which the system removes with the process however that
// ends) and holds a descriptor until then; on file systems without such
// files it lies beside the target under a short hidden name ("." and 11
// letters and digits and ".tmp"), so that a target of the longest name the
// file system takes can still be written. On Windows it lies beside the
// target under such a name, hidden, and stays open until Commit with the
// system told to delete it when it is closed, which a killed process's
// files are too.
//
// A committed file on Windows has no attributes at all, not even
// "archive"; a read-only, hidden or system file it replaces loses those
// first, as the system will not replace a read-only file.
class PendingFile {
 public:
  PendingFile() = default;
  // allowUnnamed false always writes under a temporary name, as systems
  // without unnamed files do: the tests take that way on Linux too. Windows
  // has no unnamed files and always takes the named way.
  explicit PendingFile(bool allowUnnamed) : allowUnnamed_(allowUnnamed) {}
  PendingFile(PendingFile&& other) noexcept;
  PendingFile& operator=(PendingFile&& other) noexcept;
  PendingFile(const PendingFile&) = delete;
  PendingFile& operator=(const PendingFile&) = delete;
  ~PendingFile() { Discard(); }

  // Writes data to a new file for target (one open and one write; a named
  // file is closed here, an unnamed one stays open until Commit). Nothing
  // is left on disk when that fails.
  // folder, when given, is the target's folder held open.
  FileResult Write(const SystemPath& target, std::span<const std::uint8_t> data,
                   const OpenFolder* folder = nullptr);
  // Writes a copy of the file source to a new file for target, as Write
  // does with bytes (an Unreadable failure when source cannot be read). On
  // Linux the system copies it within the disk, without the bytes coming
  // up into this process; where it cannot (another disk, another system)
  // they are read into buffer, whose capacity is used again, and written.
  FileResult WriteCopyOf(const SystemPath& source, const SystemPath& target, Bytes& buffer,
                         const OpenFolder* folder = nullptr);
  // Gives the written file the target's name, replacing a file of that
  // name. A link cannot replace, so an unnamed file that replaces one is
  // linked under a short temporary name and renamed over it: only then,
  // between two calls, could a killed process leave a named file behind
  // (on Windows between telling the system to keep the file and renaming
  // it). The written file is removed when that fails.
  FileResult Commit();
  // Removes the written file, if any.
  void Discard() noexcept;
  bool Pending() const { return !temporary_.empty() || handle_ != -1; }
  // Adds data to the end of a written, uncommitted file. When that fails
  // the file stays pending (and is removed when dropped).
  FileResult Append(std::span<const std::uint8_t> data);

 private:
  FileResult WriteNamed(std::span<const std::uint8_t> data);
  FileResult WriteReadCopy(const SystemPath& source, const SystemPath& target, Bytes& buffer,
                           const OpenFolder* folder);
  FileResult CommitUnnamed();

  bool allowUnnamed_ = true;
  SystemPath target_;
  std::filesystem::path temporary_;  // the named way
  // The written file while it stays open until Commit: the descriptor of
  // an unnamed file on Linux, the handle of the named one on Windows; -1
  // when none.
  std::intptr_t handle_ = -1;
  // The target's folder held open by the caller (OpenFolder); -1 when none.
  std::intptr_t folder_ = -1;
};

// A file written piece by piece, for a text too large to be built whole in
// memory first: a PendingFile that grows. As with PendingFile, the target
// is untouched until Commit and a file dropped uncommitted leaves nothing
// (on Linux it has no name until then). After a failed Append every
// further one is ignored and Commit fails.
class StreamedFile {
 public:
  // Starts the file (a failure shows at Append and Commit).
  explicit StreamedFile(const std::filesystem::path& target);
  StreamedFile(const StreamedFile&) = delete;
  StreamedFile& operator=(const StreamedFile&) = delete;
  ~StreamedFile() { Discard(); }

  // False once anything failed; Commit then tells why.
  bool Append(std::string_view bytes);
  // Writes what is left and puts the file in place; the written file is
  // removed when anything failed.
  FileResult Commit();
  void Discard() noexcept;

 private:
  bool Flush();

  PendingFile file_;
  std::string buffer_;  // pieces gathered into fewer writes
  FileResult failure_;  // why the file cannot be committed; success while it can
};

// Writes data to a file the user named, through a PendingFile; on failure
// the target is as it was. A target that exists and is not a plain file (a
// folder, a device, a pipe) is refused rather than replaced by one; a
// symbolic link is written through: the file it names is replaced and the
// link stays.
FileResult WriteFileReplacing(const std::filesystem::path& target, std::span<const std::uint8_t> data);
FileResult WriteFileReplacing(const std::filesystem::path& target, std::string_view data);

// Copies source to target the same way; the copy is a plain file with the
// permissions new files get (no attributes of the source carried over; on
// Windows none at all).
FileResult CopyFileReplacing(const std::filesystem::path& source, const std::filesystem::path& target);

}  // namespace vostrel

#include <optional>
#include <span>
#include <system_error>
#include <utility>
#include <vector>

#include "keys/KeyParser.h"
#include "run/OrderedPipeline.h"
#include "run/SortingRun.h"
#include "run/SortingRunParts.h"
#include "run/WriteAhead.h"
#include "shared/Md5.h"
#include "shared/Paths.h"

namespace vostrel {

namespace fs = std::filesystem;

namespace {

// How far the workers may run ahead of the calling thread, and how many keys
// a worker takes at a time: enough to keep them busy while this thread
// finishes keys.
constexpr std::size_t kReadAhead = 256;
constexpr std::size_t kReadBatch = 64;

// Whether a file the reader did not load is one it could not read, rather
// than one that is no key: a plain file of a key's size, or one whose kind
// the system would not even tell. A file gone since the scan (or a broken
// link) is neither: it is not there to be read.
bool CouldNotRead(const fs::path& path) {
  std::error_code ec;
  const fs::file_status status = fs::status(path, ec);
  if (ec) return status.type() != fs::file_type::not_found && ec != std::errc::no_such_file_or_directory;
  if (!fs::is_regular_file(status)) return false;
  const std::uintmax_t size = fs::file_size(path, ec);
  return ec || (size >= static_cast<std::uintmax_t>(SmallestKeyFile) &&
                size <= static_cast<std::uintmax_t>(LargestKeyFile));
}

}  // namespace

void SortingRun::ReadingPass() {
  const std::int32_t n = KeyPaths.Count();
  // The digests of exactly this run.
  RunDigests.clear();
  RunDigests.reserve(static_cast<std::size_t>(n));
  UnreadableFiles.clear();

  // Kept keys go into the sorted folder as they are decided, while their
  // bytes are at hand; the copying pass then only confirms them in list
  // order. A sorted folder that could not be made (or none chosen yet)
  // leaves every key to it.
  std::unique_ptr<WriteAhead> writer;
  if (WriteAheadKeys && sortedFolderMade_)
    writer = std::make_unique<WriteAhead>(Workers, TargetFolders(), spareBuffers_);
  ReadKeys(writer.get());
  if (writer) {
    for (std::size_t index : writer->Finish()) KeyPaths.SetWrittenAhead(static_cast<std::int32_t>(index) + 1);
  }
}

void SortingRun::ReadKeys(WriteAhead* writer) {
  const std::int32_t n = KeyPaths.Count();

  // The workers read and parse; this thread finishes each key in list
  // order, so the outcome never depends on their timing. They see only the
  // list's source paths, which nothing changes during the pass.
  //
  // Each index keeps its file's bytes in a buffer of a ring one longer than
  // the read-ahead: a worker starts index i + ring only once this thread
  // took index i + 1, so it is done with i by then. The buffers keep their
  // capacity from key to key. The parser's working copy is needed only
  // inside the task, so it comes from the spares.
  std::vector<std::vector<std::uint8_t>> ring(kReadAhead + 1);
  struct LoadedKey {
    ParsedKey Key;
    std::span<const std::uint8_t> FileBytes;
    bool Unreadable = false;
  };
  const std::span<const KeyPathItem> items = KeyPaths.Items();
  const fs::path& keyFolder = keyFolder_;
  const bool fixDate = settings_.FixDate;
  const bool workers = Workers > 0;
  OrderedPipeline<LoadedKey> pipeline(
      items.size(), Workers, kReadAhead, kReadBatch,
      [&](std::size_t i) {
        std::vector<std::uint8_t>& fileBytes = ring[i % ring.size()];
        fileBytes.clear();
        LoadedKey loaded;
        loaded.Key.Record.Data = spareBuffers_.Take();
        loaded.Key.Record.Path = JoinedPath(keyFolder, items[i].CurrentPath);
        // A worker keeps the folder of its last key open, and opens the next
        // key of that folder by its name alone; it closes with the thread at
        // the end of the pass.
        SizedFileReader* reader = nullptr;
        if (workers) {
          thread_local SizedFileReader folderReader;
          reader = &folderReader;
        }
        KeyReader::LoadKey(loaded.Key, fixDate, &fileBytes, KeyDigest::Later, reader);
        loaded.FileBytes = fileBytes;
        if (!loaded.Key.Loaded) loaded.Unreadable = CouldNotRead(loaded.Key.Record.Path);
        spareBuffers_.Give(std::move(loaded.Key.Record.Data));
        return loaded;
      },
      [](std::span<std::optional<LoadedKey>> batch) {
        // Hashing a batch's keys side by side is several times as fast as one
        // by one; their file bytes stay in the ring until the taker is past them.
        std::vector<std::span<const std::uint8_t>> messages;
        std::vector<LoadedKey*> keys;
        messages.reserve(batch.size());
        keys.reserve(batch.size());
        for (std::optional<LoadedKey>& loaded : batch) {
          if (!loaded || !loaded->Key.Record.IsKeyFile) continue;
          messages.push_back(loaded->FileBytes);
          keys.push_back(&*loaded);
        }
        std::vector<Md5Digest> digests(messages.size());
        Md5Many(messages, digests);
        for (std::size_t k = 0; k < keys.size(); ++k) keys[k]->Key.Record.Digest = digests[k];
      });

  for (std::int32_t itemNum = 1; itemNum <= n; ++itemNum) {
    std::optional<LoadedKey> loaded;
    while (!(loaded = pipeline.Next(sorting::kPollInterval))) {
      if (!ProgressStep(itemNum - 1, KeysFound)) return;
    }
    if (loaded->Unreadable) UnreadableFiles.push_back(std::move(loaded->Key.Record.Path));
    std::string newPath;
    const std::optional<Md5Digest>& digest = loaded->Key.Record.Digest;
    const bool duplicate = digest && !RunDigests.insert(*digest).second;
    if (digest && !duplicate) ++UniqueKeys;
    // A duplicate has the bytes of a key finished before: it would come to
    // the same product row and is not copied, so it needs no finishing.
    if (!duplicate) {
      reader_.FinishKey(std::move(loaded->Key), false);
      const KeyRecord& key = reader_.Record();
      bool kept = key.Digest.has_value();
      if (kept && key.Ignored) {
        kept = false;
        ++IgnoredCount;
      }
      if (kept) {
        newPath = NewPathOfCurrentKey();
        if (writer) {
          // The ring's buffer goes to the writer as it is, and an empty one
          // takes its place: the bytes are not copied again.
          const SystemPath target = JoinedPathUtf8(SortedFolder, newPath);
          Bytes& fileBytes = ring[static_cast<std::size_t>(itemNum - 1) % ring.size()];
          while (!writer->Post(static_cast<std::size_t>(itemNum - 1), target, fileBytes,
                               sorting::kPollInterval)) {
            if (!ProgressStep(itemNum - 1, KeysFound)) return;
          }
        }
      }
    }
    KeyPaths.SetNewPath(itemNum, std::move(newPath));
    if (!ProgressStep(itemNum, KeysFound)) return;
  }
}

void SortingRun::ShowUnreadableFiles() {
  if (UnreadableFiles.empty()) return;
  // One message for them all: a folder of keys without read permission
  // would otherwise ask as many times as it has keys.
  constexpr std::size_t kNamed = 10;
  std::vector<std::string> lines;
  if (UnreadableFiles.size() == 1) {
    lines = {"Не могу прочитать файл", PathText(UnreadableFiles.front())};
  } else {
    lines.push_back("Не могу прочитать файлы (" + std::to_string(UnreadableFiles.size()) + "):");
    for (std::size_t i = 0; i < UnreadableFiles.size() && i < kNamed; ++i)
      lines.push_back(PathText(UnreadableFiles[i]));
    if (UnreadableFiles.size() > kNamed)
      lines.push_back("и еще " + std::to_string(UnreadableFiles.size() - kNamed) + ".");
  }
  lines.push_back(UnreadableFiles.size() == 1 ? "Этот файл не обработан." : "Эти файлы не обработаны.");
  ui_.Show(MessageIcon::Warning, MessageButtons::Ok, 1, std::move(lines));
}

}  // namespace vostrel

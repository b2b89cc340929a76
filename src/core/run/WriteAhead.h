#pragma once
// Keys written while the reading pass still reads, into files that have no
// name yet: the copying pass then only names each one, instead of writing
// it after every key is read. A file without a name leaves nothing behind
// when the run stops or the process is killed, so the sorted folder still
// only ever holds whole keys under their final names.
#include <condition_variable>
#include <cstdint>
#include <deque>
#include <filesystem>
#include <mutex>
#include <span>
#include <thread>
#include <utility>
#include <vector>

#include "shared/FileIo.h"

namespace vostrel {

class WriteAhead {
 public:
  WriteAhead() = default;
  WriteAhead(const WriteAhead&) = delete;
  WriteAhead& operator=(const WriteAhead&) = delete;
  ~WriteAhead() { Reset(); }

  // Starts a writer that makes its files in folder, which must lie on the
  // disk of the copies; at most budget files at once.
  void Start(const std::filesystem::path& folder, std::size_t budget);
  // Queues a copy of bytes; answers its slot, or -1 when the key is not
  // taken: the budget is spent, the writer is behind (the caller does not
  // wait for it), or a write has failed already (a full or read-only disk
  // fails every further one, and the copying pass asks about it then).
  std::int32_t Submit(std::span<const std::uint8_t> bytes);
  // Waits for every queued write; the writer ends.
  void Finish();
  // The file of a slot, once, after Finish; not pending when its write
  // failed. Several threads may take different slots at once.
  PendingFile Take(std::int32_t slot);
  // Drops every file not taken (they vanish) and stops the writer.
  void Reset();

 private:
  void Work();

  // At most this many keys wait for the writer; a key beyond it goes the
  // usual way rather than holding up the reading pass.
  static constexpr std::size_t kQueued = 256;
  // The writer sleeps until this many keys wait (or the pass ends).
  static constexpr std::size_t kWakeAt = 16;

  std::filesystem::path folder_;
  std::size_t budget_ = 0;
  std::mutex mutex_;
  std::condition_variable work_;
  std::deque<std::pair<std::int32_t, std::vector<std::uint8_t>>> queue_;
  std::vector<std::vector<std::uint8_t>> spares_;
  std::vector<PendingFile> files_;
  bool writing_ = false;  // the writer holds a key it took from the queue
  bool ending_ = false;
  bool failed_ = false;
  std::thread writer_;
};

}  // namespace vostrel

#pragma once
// Kept keys written into the sorted folder while the reading pass still
// reads, from the bytes it has just read. Not for use outside the run.
#include <chrono>
#include <condition_variable>
#include <cstddef>
#include <cstdint>
#include <deque>
#include <mutex>
#include <thread>
#include <vector>

#include "run/KnownFolders.h"
#include "run/SortingRun.h"
#include "run/SpareBuffers.h"
#include "shared/FileIo.h"

namespace vostrel {

// Writing a key while its bytes are at hand spares the copying pass from
// opening and reading it again, and from holding the bytes of every key in
// between. A key is written under its first new path and lands only whole
// (PendingFile). One that cannot be written is simply not reported: the
// copying pass copies it again and asks about it in list order, as about
// any key. Which key had to change its name after all is for the caller
// to find out.
class SortingRun::WriteAhead {
 public:
  // threads 0: every key is written inside Post.
  WriteAhead(unsigned threads, KnownFolders& folders, SpareBuffers& spares);
  WriteAhead(const WriteAhead&) = delete;
  WriteAhead& operator=(const WriteAhead&) = delete;
  // Waits for the writes under way (a key handed over is always written).
  ~WriteAhead();

  // Takes over the bytes of key index (data is left empty, to be filled
  // again) to be written as target. False, taking nothing, when the
  // writers are that far behind for all of wait: the caller looks at its
  // progress and tries again. The buffers go back to the spares.
  bool Post(std::size_t index, const SystemPath& target, Bytes& data, std::chrono::milliseconds wait);
  // Waits for every key handed over and answers the indices of those now
  // in place, in no particular order.
  std::vector<std::size_t> Finish();

 private:
  struct Job {
    std::size_t Index = 0;
    SystemPath Target;
    Bytes Data;
  };
  void Work();
  // Writes one key; true when it is in place.
  bool Write(const Job& job);

  KnownFolders& folders_;
  SpareBuffers& spares_;
  std::mutex mutex_;
  std::condition_variable work_;  // a batch of keys waits, or the work ends
  std::condition_variable room_;  // the queue has room again
  std::deque<Job> queue_;
  std::size_t queuedBytes_ = 0;  // of the keys in queue_
  bool finishing_ = false;
  std::vector<std::size_t> written_;  // under the lock
  std::vector<std::thread> threads_;
};

}  // namespace vostrel

#include "run/WriteAhead.h"

#include <algorithm>
#include <utility>

#include "keys/KeyParser.h"

namespace vostrel {

namespace {

// A writer is woken for this many keys at a time, not for each: a wake-up
// costs about as much as writing a small key. The queue holds keys of at
// most kQueuedBytes together before the reading pass waits: several
// hundred keys of a usual size, and the memory stays bounded for the
// largest keys too.
constexpr std::size_t kWakeBatch = 16;
constexpr std::size_t kQueuedBytes = std::size_t{4} << 20;
// Writers wait for a whole batch: a queue full by its bytes must hold one,
// or the reading pass and the writers would wait for each other.
static_assert(kWakeBatch * static_cast<std::size_t>(LargestKeyFile) < kQueuedBytes);

}  // namespace

SortingRun::WriteAhead::WriteAhead(unsigned threads, KnownFolders& folders, SpareBuffers& spares)
    : folders_(folders), spares_(spares) {
  threads_.reserve(threads);
  try {
    for (unsigned i = 0; i < threads; ++i) threads_.emplace_back([this] { Work(); });
  } catch (const std::system_error&) {
    // Fewer threads than asked for (none: each key is written in Post).
  }
}

SortingRun::WriteAhead::~WriteAhead() { Finish(); }

bool SortingRun::WriteAhead::Post(std::size_t index, const SystemPath& target, Bytes& data,
                                  std::chrono::milliseconds wait) {
  Job job;
  job.Index = index;
  job.Target = target;
  if (threads_.empty()) {
    job.Data = std::move(data);
    if (Write(job)) written_.push_back(index);
    data = std::move(job.Data);
    data.clear();
    return true;
  }
  std::unique_lock lock(mutex_);
  if (!room_.wait_for(lock, wait, [this] { return queuedBytes_ < kQueuedBytes; })) return false;
  job.Data = std::move(data);
  queuedBytes_ += job.Data.size();
  queue_.push_back(std::move(job));
  const bool wake = queue_.size() % kWakeBatch == 0;
  lock.unlock();
  data = spares_.Take();
  if (wake) work_.notify_one();
  return true;
}

std::vector<std::size_t> SortingRun::WriteAhead::Finish() {
  {
    std::lock_guard lock(mutex_);
    finishing_ = true;
  }
  work_.notify_all();
  for (std::thread& t : threads_) t.join();
  threads_.clear();
  // Without threads (or if they could not start) what is left is written here.
  for (Job& job : queue_)
    if (Write(job)) written_.push_back(job.Index);
  queue_.clear();
  queuedBytes_ = 0;
  return std::move(written_);
}

void SortingRun::WriteAhead::Work() {
  std::vector<Job> batch;
  std::vector<std::size_t> done;
  std::unique_lock lock(mutex_);
  while (true) {
    work_.wait(lock, [this] { return queue_.size() >= kWakeBatch || finishing_; });
    if (queue_.empty()) return;
    const std::size_t take = std::min(queue_.size(), kWakeBatch);
    for (std::size_t i = 0; i < take; ++i) {
      queuedBytes_ -= queue_.front().Data.size();
      batch.push_back(std::move(queue_.front()));
      queue_.pop_front();
    }
    // More waiting than this writer takes: another may start on it.
    if (queue_.size() >= kWakeBatch) work_.notify_one();
    lock.unlock();
    room_.notify_one();
    for (Job& job : batch) {
      if (Write(job)) done.push_back(job.Index);
      spares_.Give(std::move(job.Data));
    }
    batch.clear();
    lock.lock();
    written_.insert(written_.end(), done.begin(), done.end());
    done.clear();
  }
}

bool SortingRun::WriteAhead::Write(const Job& job) {
  const OpenFolder* open = nullptr;
  if (!folders_.Ensure(job.Target, false, open)) return false;
  PendingFile file;
  return file.Write(job.Target, job.Data, open) && file.Commit();
}

}  // namespace vostrel

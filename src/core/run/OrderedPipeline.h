#pragma once
// Work on a numbered list spread over worker threads, with the results taken
// back in list order on the thread that owns the pipeline. Workers run at
// most a window of items ahead of the taker, so memory stays bounded and a
// taker that stops early leaves little work done in vain.
//
// Only the task runs on the workers; everything that decides the outcome of
// an operation (questions, counters, progress) stays with the taker, which
// sees the results in the same order whatever the timing of the threads.
//
// A task for index i + window + 1 starts only after Next handed out the
// result of index i + 1, that is after the taker is done with the result of
// i: state kept per index in a ring of window + 1 entries can be used again
// without a lock.
//
// Handing one small item at a time between threads would cost a wake-up
// (a system call and a switch) per item, more than reading a key file
// takes; so workers take a batch of consecutive items at a time and are
// woken only when a whole batch fits into the window again.
#include <algorithm>
#include <chrono>
#include <condition_variable>
#include <cstddef>
#include <exception>
#include <functional>
#include <mutex>
#include <optional>
#include <span>
#include <thread>
#include <utility>
#include <vector>

namespace vostrel {

template <typename Result>
class OrderedPipeline {
 public:
  using Task = std::function<Result(std::size_t index)>;
  // Work done on a batch's results together, after its tasks, on the same
  // worker (hashing several keys side by side); a result whose task threw
  // is not there.
  using BatchDone = std::function<void(std::span<std::optional<Result>> results)>;

  // Runs task for the indices 0 .. count-1, batch indices at a time, at most
  // window indices ahead of the taker (the window holds at least one batch).
  // With no workers the task runs on the taker's thread inside Next, one
  // index at a time.
  //
  // spread: every second worker works half a window ahead of the others
  // rather than on the next batch: where neighbouring items contend for
  // one thing (keys linked into one folder), the workers then meet less.
  OrderedPipeline(std::size_t count, unsigned workers, std::size_t window, std::size_t batch, Task task,
                  BatchDone batchDone = nullptr, bool spread = false)
      : count_(count),
        batch_(std::max<std::size_t>(batch, 1)),
        window_(std::max(window, batch_)),
        batches_((count_ + batch_ - 1) / batch_),
        spread_(spread),
        task_(std::move(task)),
        batchDone_(std::move(batchDone)),
        slots_(window_),
        claimed_(batches_, false) {
    if (workers > batches_) workers = static_cast<unsigned>(batches_);
    threads_.reserve(workers);
    for (unsigned i = 0; i < workers; ++i) threads_.emplace_back([this, i] { Work(spread_ && i % 2 == 1); });
  }

  OrderedPipeline(const OrderedPipeline&) = delete;
  OrderedPipeline& operator=(const OrderedPipeline&) = delete;

  // Stops handing out work and waits for the tasks under way; results not
  // taken are destroyed here, on the owner's thread.
  ~OrderedPipeline() {
    {
      std::lock_guard lock(mutex_);
      cancelled_ = true;
    }
    space_.notify_all();
    for (std::thread& t : threads_) t.join();
  }

  // The index whose result Next answers next.
  std::size_t NextIndex() const {
    std::lock_guard lock(mutex_);
    return taken_;
  }
  bool Done() const { return NextIndex() >= count_; }

  // The result of the next index, or nothing when it is not ready within
  // wait (so the taker can show progress and look for a stop request in
  // between). A task's exception is thrown here, on the taker's thread.
  std::optional<Result> Next(std::chrono::milliseconds wait) {
    std::unique_lock lock(mutex_);
    if (taken_ >= count_) return std::nullopt;
    if (threads_.empty()) {
      const std::size_t index = taken_++;
      lock.unlock();
      std::optional<Result> value(task_(index));
      if (batchDone_) batchDone_(std::span(&value, 1));
      return value;
    }
    Slot& slot = slots_[taken_ % window_];
    if (!slot.Filled) {
      takerWaiting_ = true;
      const bool ready = ready_.wait_for(lock, wait, [&slot] { return slot.Filled; });
      takerWaiting_ = false;
      if (!ready) return std::nullopt;
    }
    std::optional<Result> value;
    if (slot.Value) value.emplace(std::move(*slot.Value));
    const std::exception_ptr error = std::move(slot.Error);
    slot.Value.reset();
    slot.Error = nullptr;
    slot.Filled = false;
    ++taken_;
    const bool wake = workersWaiting_ > 0 && Fits(front_);
    lock.unlock();
    if (wake) {
      // A worker ahead may be waiting for room at the window's end.
      if (spread_)
        space_.notify_all();
      else
        space_.notify_one();
    }
    if (error) std::rethrow_exception(error);
    return value;
  }

 private:
  struct Slot {
    bool Filled = false;
    std::optional<Result> Value;
    std::exception_ptr Error;
  };

  // Whether batch b lies inside the window (under the lock). The last
  // batch may be short.
  bool Fits(std::size_t b) const {
    return b < batches_ && std::min((b + 1) * batch_, count_) <= taken_ + window_;
  }

  // The batch a worker takes next, if one may be taken now (under the
  // lock): the first one not taken, or for a worker ahead the first one
  // from the middle of the window on, if there is one.
  std::optional<std::size_t> Claim(bool ahead) {
    while (front_ < batches_ && claimed_[front_]) ++front_;
    std::size_t b = front_;
    if (ahead) {
      for (std::size_t m = std::max(front_, (taken_ + window_ / 2) / batch_); Fits(m); ++m) {
        if (!claimed_[m]) {
          b = m;
          break;
        }
      }
    }
    if (!Fits(b)) return std::nullopt;
    claimed_[b] = true;
    return b;
  }

  void Work(bool ahead) {
    std::vector<std::optional<Result>> values(batch_);
    std::vector<std::exception_ptr> errors(batch_);
    std::unique_lock lock(mutex_);
    while (true) {
      std::optional<std::size_t> next;
      ++workersWaiting_;
      while (!cancelled_ && front_ < batches_ && !(next = Claim(ahead))) space_.wait(lock);
      --workersWaiting_;
      if (!next) return;
      const std::size_t first = *next * batch_;
      const std::size_t end = std::min(first + batch_, count_);
      // Room for another batch: let a waiting colleague take it.
      if (workersWaiting_ > 0 && Fits(front_ + 1)) space_.notify_one();
      lock.unlock();
      for (std::size_t i = first; i < end; ++i) {
        try {
          values[i - first].emplace(task_(i));
        } catch (...) {
          errors[i - first] = std::current_exception();
        }
      }
      if (batchDone_) {
        try {
          batchDone_(std::span(values.data(), end - first));
        } catch (...) {
          errors[0] = std::current_exception();
        }
      }
      lock.lock();
      for (std::size_t i = first; i < end; ++i) {
        Slot& slot = slots_[i % window_];
        if (values[i - first]) slot.Value.emplace(std::move(*values[i - first]));
        values[i - first].reset();
        slot.Error = std::move(errors[i - first]);
        errors[i - first] = nullptr;
        slot.Filled = true;
      }
      // Only the taker waits for results, and only for the next index.
      if (takerWaiting_ && first <= taken_ && taken_ < end) ready_.notify_one();
    }
  }

  const std::size_t count_;
  const std::size_t batch_;
  const std::size_t window_;
  const std::size_t batches_;
  const bool spread_;
  const Task task_;
  const BatchDone batchDone_;

  mutable std::mutex mutex_;
  std::condition_variable ready_;  // the next result arrived
  std::condition_variable space_;  // a batch fits into the window, or the work ends
  std::vector<Slot> slots_;        // a ring: index i lives in slot i % window
  std::vector<bool> claimed_;      // per batch: handed to a worker
  std::size_t front_ = 0;          // the first batch not handed out
  std::size_t taken_ = 0;          // indices whose results the taker has
  unsigned workersWaiting_ = 0;
  bool takerWaiting_ = false;
  bool cancelled_ = false;

  std::vector<std::thread> threads_;
};

}  // namespace vostrel

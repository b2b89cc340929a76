#pragma once
// Work on a numbered list spread over worker threads, with the results taken
// back in list order on the thread that owns the pipeline. Workers run at
// most a window of items ahead of the taker, so memory stays bounded and a
// taker that stops early leaves little work done in vain.
//
// Only the task runs on the workers; everything that decides the outcome of
// an operation (questions, counters, progress) stays with the taker, which
// sees the results in the same order whatever the timing of the threads.
#include <chrono>
#include <condition_variable>
#include <cstddef>
#include <exception>
#include <functional>
#include <mutex>
#include <optional>
#include <thread>
#include <utility>
#include <vector>

namespace vostrel {

template <typename Result>
class OrderedPipeline {
 public:
  using Task = std::function<Result(std::size_t index)>;

  // Runs task for the indices 0 .. count-1. With no workers the task runs on
  // the taker's thread inside Next, one index at a time.
  OrderedPipeline(std::size_t count, unsigned workers, std::size_t window, Task task)
      : count_(count), window_(window < 1 ? 1 : window), task_(std::move(task)), slots_(window_) {
    if (workers > count_) workers = static_cast<unsigned>(count_);
    threads_.reserve(workers);
    for (unsigned i = 0; i < workers; ++i) threads_.emplace_back([this] { Work(); });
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
      return task_(index);
    }
    Slot& slot = slots_[taken_ % window_];
    if (!ready_.wait_for(lock, wait, [&slot] { return slot.Filled; })) return std::nullopt;
    std::optional<Result> value;
    if (slot.Value) value.emplace(std::move(*slot.Value));
    const std::exception_ptr error = std::move(slot.Error);
    slot.Value.reset();
    slot.Error = nullptr;
    slot.Filled = false;
    ++taken_;
    lock.unlock();
    space_.notify_one();
    if (error) std::rethrow_exception(error);
    return value;
  }

 private:
  struct Slot {
    bool Filled = false;
    std::optional<Result> Value;
    std::exception_ptr Error;
  };

  void Work() {
    std::unique_lock lock(mutex_);
    while (true) {
      space_.wait(lock, [this] { return cancelled_ || claimed_ >= count_ || claimed_ < taken_ + window_; });
      if (cancelled_ || claimed_ >= count_) return;
      const std::size_t index = claimed_++;
      lock.unlock();
      std::optional<Result> value;
      std::exception_ptr error;
      try {
        value.emplace(task_(index));
      } catch (...) {
        error = std::current_exception();
      }
      lock.lock();
      Slot& slot = slots_[index % window_];
      if (value) slot.Value.emplace(std::move(*value));
      slot.Error = std::move(error);
      slot.Filled = true;
      // Only the taker waits for results, and only for the next index.
      if (index == taken_) ready_.notify_one();
    }
  }

  const std::size_t count_;
  const std::size_t window_;
  const Task task_;

  mutable std::mutex mutex_;
  std::condition_variable ready_;  // the next result arrived
  std::condition_variable space_;  // a slot came free, or the work ends
  std::vector<Slot> slots_;        // a ring: index i lives in slot i % window
  std::size_t claimed_ = 0;        // indices handed to workers
  std::size_t taken_ = 0;          // indices whose results the taker has
  bool cancelled_ = false;

  std::vector<std::thread> threads_;
};

}  // namespace vostrel

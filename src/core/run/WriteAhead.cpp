#include "run/WriteAhead.h"

namespace vostrel {

void WriteAhead::Start(const std::filesystem::path& folder, std::size_t budget) {
  Reset();
  folder_ = folder;
  budget_ = budget;
  failed_ = false;
  ending_ = false;
  if (budget_ > 0) writer_ = std::thread([this] { Work(); });
}

std::int32_t WriteAhead::Submit(std::span<const std::uint8_t> bytes) {
  std::unique_lock lock(mutex_);
  if (!writer_.joinable() || ending_ || failed_ || files_.size() >= budget_ || queue_.size() >= kQueued)
    return -1;
  std::vector<std::uint8_t> copy;
  if (!spares_.empty()) {
    copy = std::move(spares_.back());
    spares_.pop_back();
  }
  copy.assign(bytes.begin(), bytes.end());
  const auto slot = static_cast<std::int32_t>(files_.size());
  files_.emplace_back();
  queue_.emplace_back(slot, std::move(copy));
  // The writer is woken for a handful of keys at a time, not for each: a
  // wake-up costs about as much as a write.
  const bool wake = queue_.size() == kWakeAt && !writing_;
  lock.unlock();
  if (wake) work_.notify_one();
  return slot;
}

void WriteAhead::Work() {
  std::unique_lock lock(mutex_);
  while (true) {
    work_.wait(lock, [this] { return ending_ || queue_.size() >= kWakeAt; });
    if (queue_.empty()) return;
    while (!queue_.empty()) {
      auto [slot, bytes] = std::move(queue_.front());
      queue_.pop_front();
      writing_ = true;
      lock.unlock();
      PendingFile file;
      const bool written = static_cast<bool>(file.WriteUnnamed(folder_, bytes));
      lock.lock();
      writing_ = false;
      if (written)
        files_[static_cast<std::size_t>(slot)] = std::move(file);
      else
        failed_ = true;
      bytes.clear();
      spares_.push_back(std::move(bytes));
    }
  }
}

void WriteAhead::Finish() {
  {
    std::lock_guard lock(mutex_);
    ending_ = true;
  }
  work_.notify_one();
  if (writer_.joinable()) writer_.join();
  spares_.clear();
}

PendingFile WriteAhead::Take(std::int32_t slot) {
  if (slot < 0 || static_cast<std::size_t>(slot) >= files_.size()) return {};
  return std::move(files_[static_cast<std::size_t>(slot)]);
}

void WriteAhead::Reset() {
  {
    std::lock_guard lock(mutex_);
    queue_.clear();
  }
  Finish();
  files_.clear();
  budget_ = 0;
}

}  // namespace vostrel

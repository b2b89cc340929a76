// The ordered work pipeline of the sorting run: results in list order
// whatever the threads do, a bounded look-ahead, early ends that leave
// nothing behind, and a task's failure reported in its place.
#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <cstdint>
#include <future>
#include <memory>
#include <optional>
#include <stdexcept>
#include <string>
#include <thread>
#include <vector>

#include "run/OrderedPipeline.h"

namespace vostrel {
namespace {

using namespace std::chrono_literals;

// Waits as long as it takes: these tests never depend on timing.
constexpr std::chrono::milliseconds kPatient = 24h;

TEST(OrderedPipelineTest, ResultsComeInListOrderWithAnyNumberOfWorkers) {
  struct Case {
    std::size_t count;
    unsigned workers;
    std::size_t window;
    std::size_t batch;
    bool spread = false;
  };
  const Case cases[] = {{0, 2, 4, 1},          {1, 2, 4, 2},         {100, 0, 4, 2},
                        {100, 1, 1, 1},        {100, 2, 1, 1},       {100, 2, 3, 1},
                        {100, 4, 64, 8},       {100, 2, 8, 3},       {5, 8, 2, 1},
                        {7, 2, 4, 16},         {100, 2, 1, 1, true}, {100, 2, 7, 2, true},
                        {100, 3, 64, 4, true}, {9, 2, 64, 4, true},  {100, 0, 8, 2, true}};
  for (const Case& c : cases) {
    SCOPED_TRACE(std::to_string(c.count) + " items, " + std::to_string(c.workers) + " workers, window " +
                 std::to_string(c.window) + ", batch " + std::to_string(c.batch) +
                 (c.spread ? ", spread" : ""));
    // Later items finish sooner, so workers complete them out of order.
    // The batch's own step sees each result once, before the taker does,
    // never more of them than a batch holds.
    std::atomic<bool> batchTooLarge = false;
    OrderedPipeline<std::string> pipeline(
        c.count, c.workers, c.window, c.batch,
        [&c](std::size_t i) {
          if (i % 3 == 0) std::this_thread::sleep_for(std::chrono::microseconds(50 * ((c.count - i) % 7)));
          return "item " + std::to_string(i);
        },
        [&](std::span<std::optional<std::string>> batch) {
          if (batch.size() > std::max<std::size_t>(c.batch, 1)) batchTooLarge = true;
          for (std::optional<std::string>& result : batch) *result += " done";
        },
        c.spread);
    for (std::size_t i = 0; i < c.count; ++i) {
      EXPECT_EQ(pipeline.NextIndex(), i);
      std::optional<std::string> result = pipeline.Next(kPatient);
      ASSERT_TRUE(result);
      EXPECT_EQ(*result, "item " + std::to_string(i) + " done");
    }
    EXPECT_FALSE(batchTooLarge);
    EXPECT_TRUE(pipeline.Done());
    EXPECT_FALSE(pipeline.Next(kPatient)) << "nothing after the last item";
  }
}

TEST(OrderedPipelineTest, WorkersStayWithinTheWindowAheadOfTheTaker) {
  constexpr std::size_t kWindow = 6;
  for (bool spread : {false, true}) {
    SCOPED_TRACE(spread);
    // The number of results the taker has or is about to take: never less
    // than the pipeline's own count, so the bound below may not fail falsely.
    std::atomic<std::size_t> taking{0};
    std::atomic<bool> overrun{false};
    OrderedPipeline<std::size_t> pipeline(
        200, 4, kWindow, 2,
        [&](std::size_t i) {
          if (i >= taking.load() + kWindow) overrun = true;
          return i;
        },
        nullptr, spread);
    for (std::size_t i = 0; i < 200; ++i) {
      taking = i + 1;
      ASSERT_EQ(pipeline.Next(kPatient), i);
      // Give the workers every chance to run ahead.
      if (i % 10 == 0) std::this_thread::sleep_for(1ms);
    }
    EXPECT_FALSE(overrun);
  }
}

TEST(OrderedPipelineTest, SpreadWorkersStartHalfAWindowApart) {
  // The first item holds its worker; the other one starts in the middle of
  // the window, not on the next item (keys linked into one folder by two
  // workers wait for each other).
  constexpr std::size_t kWindow = 8;
  std::promise<void> release;
  std::shared_future<void> released = release.get_future().share();
  std::promise<std::size_t> firstOther;
  std::atomic<bool> told{false};
  OrderedPipeline<std::size_t> pipeline(
      40, 2, kWindow, 1,
      [&](std::size_t i) {
        if (i == 0) {
          released.wait();
        } else if (!told.exchange(true)) {
          firstOther.set_value(i);
        }
        return i;
      },
      nullptr, true);
  EXPECT_EQ(firstOther.get_future().get(), kWindow / 2);
  release.set_value();
  for (std::size_t i = 0; i < 40; ++i) ASSERT_EQ(pipeline.Next(kPatient), i);
}

TEST(OrderedPipelineTest, ARingOfWindowPlusOneEntriesHoldsEachResultUntilTheTakerIsDone) {
  // What the reading pass relies on: each index works in ring[i % (window + 1)],
  // and the taker still finds its entry untouched after taking the result.
  constexpr std::size_t kWindow = 4;
  std::vector<std::size_t> ring(kWindow + 1, SIZE_MAX);
  OrderedPipeline<std::size_t*> pipeline(300, 4, kWindow, 1, [&ring](std::size_t i) {
    std::size_t* entry = &ring[i % ring.size()];
    *entry = i;
    return entry;
  });
  for (std::size_t i = 0; i < 300; ++i) {
    std::optional<std::size_t*> entry = pipeline.Next(kPatient);
    ASSERT_TRUE(entry);
    // Give the workers every chance to run ahead into the ring.
    if (i % 10 == 0) std::this_thread::sleep_for(1ms);
    ASSERT_EQ(**entry, i);
  }
}

TEST(OrderedPipelineTest, NextGivesUpWhenTheResultIsNotReadyAndFindsItLater) {
  std::promise<void> release;
  std::shared_future<void> released = release.get_future().share();
  OrderedPipeline<int> pipeline(2, 2, 2, 1, [released](std::size_t i) {
    if (i == 0) released.wait();
    return static_cast<int>(i) + 10;
  });
  EXPECT_FALSE(pipeline.Next(1ms)) << "the first item is still blocked";
  EXPECT_EQ(pipeline.NextIndex(), 0u);
  release.set_value();
  EXPECT_EQ(pipeline.Next(kPatient), 10);
  EXPECT_EQ(pipeline.Next(kPatient), 11);
}

TEST(OrderedPipelineTest, AnEarlyEndStartsNoMoreWorkAndDestroysEveryResult) {
  // Each result counts itself while it lives.
  auto alive = std::make_shared<std::atomic<int>>(0);
  struct Counted {
    std::shared_ptr<std::atomic<int>> Alive;
    explicit Counted(std::shared_ptr<std::atomic<int>> alive) : Alive(std::move(alive)) { ++*Alive; }
    Counted(Counted&& other) noexcept : Alive(other.Alive) { ++*Alive; }
    Counted& operator=(Counted&& other) noexcept {
      Alive = other.Alive;
      return *this;
    }
    ~Counted() { --*Alive; }
  };
  std::atomic<std::size_t> started{0};
  {
    OrderedPipeline<Counted> pipeline(1000, 2, 4, 2, [&](std::size_t) {
      ++started;
      return Counted(alive);
    });
    for (int i = 0; i < 2; ++i) ASSERT_TRUE(pipeline.Next(kPatient));
  }
  EXPECT_LE(started.load(), 2u + 4u);
  EXPECT_EQ(alive->load(), 0) << "results not taken are destroyed with the pipeline";
}

TEST(OrderedPipelineTest, ATaskFailureIsThrownInItsPlace) {
  for (unsigned workers : {0u, 2u}) {
    SCOPED_TRACE(workers);
    OrderedPipeline<int> pipeline(5, workers, 2, 2, [](std::size_t i) {
      if (i == 2) throw std::runtime_error("item 2 failed");
      return static_cast<int>(i);
    });
    EXPECT_EQ(pipeline.Next(kPatient), 0);
    EXPECT_EQ(pipeline.Next(kPatient), 1);
    EXPECT_THROW(pipeline.Next(kPatient), std::runtime_error);
    EXPECT_EQ(pipeline.Next(kPatient), 3) << "the items after a failure still come";
    EXPECT_EQ(pipeline.Next(kPatient), 4);
  }
}

}  // namespace
}  // namespace vostrel

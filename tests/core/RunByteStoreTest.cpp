// The run's store for the bytes of the keys it copies: copies that stay put,
// a bound that is never passed, and a reset that starts over.
#include <gtest/gtest.h>

#include <cstdint>
#include <span>
#include <vector>

#include "run/ByteStore.h"

namespace vostrel {
namespace {

std::vector<std::uint8_t> Filled(std::size_t size, std::uint8_t value) {
  return std::vector<std::uint8_t>(size, value);
}

TEST(ByteStoreTest, KeepsCopiesThatStayValidAsTheStoreGrows) {
  ByteStore store(std::size_t{8} << 20);
  std::vector<std::span<const std::uint8_t>> kept;
  // More than one block's worth, in sizes of key files.
  for (std::size_t i = 0; i < 1200; ++i) {
    std::vector<std::uint8_t> bytes = Filled(1000 + i * 3, static_cast<std::uint8_t>(i));
    kept.push_back(store.Keep(bytes));
    ASSERT_EQ(kept.back().size(), bytes.size());
  }
  for (std::size_t i = 0; i < kept.size(); ++i) {
    EXPECT_EQ(std::vector<std::uint8_t>(kept[i].begin(), kept[i].end()),
              Filled(1000 + i * 3, static_cast<std::uint8_t>(i)))
        << i;
  }
  EXPECT_LE(store.Allocated(), std::size_t{8} << 20);
}

TEST(ByteStoreTest, NeverPassesItsBound) {
  struct Case {
    std::size_t bound;
    std::vector<std::size_t> sizes;
    std::vector<bool> kept;
  };
  const Case cases[] = {
      {0, {1}, {false}},
      {100, {60, 50, 40}, {true, false, true}},  // a smaller one still fits after a refusal
      {100, {100, 1}, {true, false}},
      {100, {101}, {false}},
      {std::size_t{3} << 20, {std::size_t{2} << 20, std::size_t{2} << 20, 1000}, {true, false, true}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.bound);
    ByteStore store(c.bound);
    for (std::size_t i = 0; i < c.sizes.size(); ++i) {
      EXPECT_EQ(!store.Keep(Filled(c.sizes[i], 7)).empty(), c.kept[i]) << i;
      EXPECT_LE(store.Allocated(), c.bound);
    }
  }
  ByteStore store(100);
  EXPECT_TRUE(store.Keep({}).empty()) << "nothing to keep";
}

TEST(ByteStoreTest, ResetLetsGoAndTakesTheNewBound) {
  ByteStore store(100);
  ASSERT_FALSE(store.Keep(Filled(80, 1)).empty());
  EXPECT_TRUE(store.Keep(Filled(80, 2)).empty());
  store.Reset(200);
  EXPECT_EQ(store.Allocated(), 0u);
  EXPECT_FALSE(store.Keep(Filled(80, 3)).empty());
  EXPECT_FALSE(store.Keep(Filled(80, 4)).empty());
  store.Reset(0);
  EXPECT_TRUE(store.Keep(Filled(1, 5)).empty());
}

}  // namespace
}  // namespace vostrel

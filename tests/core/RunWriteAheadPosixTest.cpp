// Keys written before their names are known: Linux gives such files no name
// at all, so what is not named later must leave no trace, not even an open
// descriptor.
#include <gtest/gtest.h>

#include <cstdint>
#include <filesystem>
#include <string>
#include <vector>

#include "run/WriteAhead.h"
#include "support/Fakes.h"
#include "support/Files.h"

namespace vostrel {
namespace {

namespace fs = std::filesystem;
using namespace test;

std::size_t OpenDescriptors() {
  std::size_t n = 0;
  for ([[maybe_unused]] const fs::directory_entry& e : fs::directory_iterator("/proc/self/fd")) ++n;
  return n;
}

std::vector<std::uint8_t> AsBytes(const std::string& text) { return {text.begin(), text.end()}; }

TEST(RunWriteAheadPosixTest, FilesTakeTheirNamesLaterAndTheRestVanish) {
  TempDir dir;
  const fs::path unnamed = dir / "keys";
  const fs::path sorted = unnamed / "sorted";
  fs::create_directories(sorted);
  const std::size_t before = OpenDescriptors();
  {
    WriteAhead ahead;
    ahead.Start(unnamed, 3);
    const std::vector<std::string> keys = {"first", "second", "third", "over the budget"};
    std::vector<std::int32_t> slots;
    for (const std::string& key : keys) slots.push_back(ahead.Submit(AsBytes(key)));
    EXPECT_EQ(slots, (std::vector<std::int32_t>{0, 1, 2, -1}));
    ahead.Finish();
    EXPECT_EQ(NamesIn(unnamed), std::vector<std::string>{"sorted"}) << "nothing has a name yet";

    for (const std::int32_t slot : {0, 2}) {
      PendingFile file = ahead.Take(slot);
      ASSERT_TRUE(file.Pending());
      file.Retarget(sorted / (keys[static_cast<std::size_t>(slot)] + ".key"));
      ASSERT_TRUE(file.Commit());
    }
    EXPECT_FALSE(ahead.Take(0).Pending()) << "a slot is taken once";
    ahead.Reset();
  }
  EXPECT_EQ(NamesIn(sorted), (std::vector<std::string>{"first.key", "third.key"}));
  EXPECT_EQ(Slurp(sorted / "third.key"), "third");
  EXPECT_EQ(NamesIn(unnamed), std::vector<std::string>{"sorted"});
  EXPECT_EQ(OpenDescriptors(), before) << "the file never named is gone with its descriptor";
}

// A write that fails (here: no such folder) leaves its slot empty, and the
// copy is then made the usual way; no further key is taken.
TEST(RunWriteAheadPosixTest, AFailedWriteLeavesTheSlotEmpty) {
  TempDir dir;
  WriteAhead ahead;
  ahead.Start(dir / "missing", 10);
  const std::int32_t slot = ahead.Submit(AsBytes("key"));
  ASSERT_EQ(slot, 0);
  ahead.Finish();
  EXPECT_FALSE(ahead.Take(slot).Pending());
  EXPECT_EQ(ahead.Submit(AsBytes("late")), -1) << "the writer has ended";
}

}  // namespace
}  // namespace vostrel

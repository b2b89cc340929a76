#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <vector>

#include "app/Drops.h"
#include "support/Fakes.h"

namespace vostrel {
namespace {

namespace fs = std::filesystem;

class Drops : public ::testing::Test {
 protected:
  void SetUp() override {
    fs::create_directories(dir / "keys");
    fs::create_directories(dir / "folder.key");
    for (const char* name : {"a.key", "X.Key", "black.LST", "b.lst", "notes.txt", ".key", "key", "a.keys"})
      std::ofstream(dir / name) << "x";
  }
  test::TempDir dir;
};

TEST_F(Drops, ClassifyDroppedFile) {
  const std::vector<std::pair<std::string, std::int32_t>> cases =
      {
          {"a.key", 1},       {"X.Key", 1},     {".key", 1},       {"black.LST", 2},
          {"b.lst", 2},       {"notes.txt", 0}, {"key", 0},        {"a.keys", 0},
          {"missing.key", 0}, {"keys", 0},      {"folder.key", 0},  // folders are no files, whatever their
                                                                    // names
      };
  for (const auto& [name, kind] : cases) EXPECT_EQ(ClassifyDroppedFile(dir / name), kind) << name;
  EXPECT_EQ(ClassifyDroppedFile({}), 0);
}

TEST_F(Drops, AcceptsOneFolderKeyOrListWhileIdle) {
  auto accepts = [&](std::vector<fs::path> items, bool commands = true, bool ready = true) {
    return AcceptsDrop(items, commands, ready);
  };
  EXPECT_TRUE(accepts({dir / "keys"}));
  EXPECT_TRUE(accepts({dir / "folder.key"}));
  EXPECT_TRUE(accepts({dir / "X.Key"}));
  EXPECT_TRUE(accepts({dir / "black.LST"}));

  EXPECT_FALSE(accepts({dir / "notes.txt"}));
  EXPECT_FALSE(accepts({dir / "missing"}));
  EXPECT_FALSE(accepts({}));
  EXPECT_FALSE(accepts({dir / "a.key", dir / "b.lst"}));
  EXPECT_FALSE(accepts({dir / "a.key"}, false, true));  // searching, running, loading
  EXPECT_FALSE(accepts({dir / "keys"}, true, false));   // a command's dialog is open
}

}  // namespace
}  // namespace vostrel

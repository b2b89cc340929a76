/*
 * Decides which dropped items the window takes and then acts on the one it took. The work has two
 * steps: DropItems only checks the item and stores it in the window's PendingDrop, and
 * HandlePendingDrop later opens it as a key folder, a key or a black list. DropReady and the GUI
 * state guard both steps, so a drop neither interrupts a scan nor acts behind an open dialog.
 * After handling, the slot must be empty and DropReady true, or later drops would be refused.
 */
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <vector>

#include "app/Drops.h"
#include "app/Program.h"
#include "support/BlackListBuilder.h"
#include "support/Fakes.h"

namespace vostrel {
namespace {

namespace fs = std::filesystem;
using test::Ymd;

class Drops : public ::testing::Test {
 protected:
  void SetUp() override {
    fs::create_directories(dir / "keys");
    fs::create_directories(dir / "folder.key");
    // The names try letter case, a bare .key, a name without a dot and a longer ending. Each
    // stream is a temporary that closes at once, so the files are complete before a test looks at
    // them.
    for (const char* name : {"a.key", "X.Key", "black.LST", "b.lst", "notes.txt", ".key", "key", "a.keys"})
      std::ofstream(dir / name) << "x";
  }
  test::TempDir dir;
};

TEST_F(Drops, ClassifyDroppedFile) {
  // 1 is a key, 2 a list and 0 neither. The bare .key counts as a key although
  // fs::path::extension() is empty for it, so a check built on extension() would miss it.
  const std::vector<std::pair<std::string, std::int32_t>> cases =
      {
          {"a.key", 1},       {"X.Key", 1},     {".key", 1},       {"black.LST", 2},
          {"b.lst", 2},       {"notes.txt", 0}, {"key", 0},        {"a.keys", 0},
          {"missing.key", 0}, {"keys", 0},      {"folder.key", 0},  // folders are no files, whatever their
                                                                    // names
      };
  for (const auto& [name, kind] : cases) EXPECT_EQ(ClassifyDroppedFile(dir / name), kind) << name;
  // An empty path must give 0 as well, without an exception.
  EXPECT_EQ(ClassifyDroppedFile({}), 0);
}

TEST_F(Drops, AcceptsOneFolderKeyOrListWhileIdle) {
  // The defaults stand for an idle window: it takes commands and no dialog is open.
  auto accepts = [&](std::vector<fs::path> items, bool commands = true, bool ready = true) {
    return AcceptsDrop(items, commands, ready);
  };
  EXPECT_TRUE(accepts({dir / "keys"}));
  // Accepted as a folder, although ClassifyDroppedFile gives 0 for it: folders are recognised
  // apart from files.
  EXPECT_TRUE(accepts({dir / "folder.key"}));
  EXPECT_TRUE(accepts({dir / "X.Key"}));
  EXPECT_TRUE(accepts({dir / "black.LST"}));

  EXPECT_FALSE(accepts({dir / "notes.txt"}));
  EXPECT_FALSE(accepts({dir / "missing"}));
  EXPECT_FALSE(accepts({}));
  // Either file would be accepted alone; the number of items is what refuses them.
  EXPECT_FALSE(accepts({dir / "a.key", dir / "b.lst"}));
  EXPECT_FALSE(accepts({dir / "a.key"}, false, true));  // searching, running, loading
  EXPECT_FALSE(accepts({dir / "keys"}, true, false));   // a command's dialog is open
}

// The timer's handling, on a program that has loaded and waits for work.
class DropHandling : public ::testing::Test {
 protected:
  // EXPECT rather than ASSERT, because a fatal assertion returns from its function, which a
  // constructor doesn't allow.
  DropHandling() { EXPECT_TRUE(t.StartWaiting()); }
  // Only the first step: the item waits in PendingDrop until the test calls HandlePendingDrop. A
  // failed ASSERT leaves this helper, not the test that called it.
  void Drop(const fs::path& item) {
    const std::vector<fs::path> items = {item};
    ASSERT_TRUE(DropItems(t->Window, t->Progress.CurrentGuiState(), items));
    EXPECT_EQ(t->Window.PendingDrop, item);
  }
  void ExpectHandled() {
    EXPECT_TRUE(t->Window.PendingDrop.empty());
    EXPECT_TRUE(t->Window.DropReady);
  }
  test::TestProgram t;
};

TEST_F(DropHandling, FolderBecomesTheKeyFolderAndIsScanned) {
  // Lies outside the dropped folder, so the count of 1 below comes from k.key alone. It is also a
  // valid item for the drop tried during the scan, which leaves the window's state as the reason
  // to refuse it.
  std::ofstream(t.Dir / "a.key") << "x";
  fs::create_directories(t.Dir / "dropped");
  std::ofstream(t.Dir / "dropped" / "k.key") << "x";
  const fs::path start = t->Startup.StartKeyFolder;
  Drop(t.Dir / "dropped");

  // While the scan runs, the window takes no further drop.
  std::vector<bool> readyDuringScan;
  // Called from within the scan, the one time when the busy state can be observed.
  t.Ui.OnProgress = [&](std::int32_t) {
    readyDuringScan.push_back(t->Window.DropReady);
    const std::vector<fs::path> another = {t.Dir / "a.key"};
    EXPECT_FALSE(DropItems(t->Window, t->Progress.CurrentGuiState(), another));
  };
  HandlePendingDrop(*t);
  EXPECT_EQ(t->Run.KeyFolder(), t.Dir / "dropped");
  EXPECT_EQ(t->Run.KeysFound, 1);
  EXPECT_EQ(t->Progress.CurrentGuiState(), GuiState::GuiReady);
  EXPECT_EQ(t.Ui.States.front(), GuiState::GuiSearching);
  EXPECT_EQ(t->Startup.StartKeyFolder, start);  // unlike a chosen folder
  // Without this the next comparison would also pass if the callback had never run, with two empty
  // vectors.
  EXPECT_FALSE(readyDuringScan.empty());
  EXPECT_EQ(readyDuringScan, std::vector<bool>(readyDuringScan.size(), false));
  ExpectHandled();
}

TEST_F(DropHandling, KeyFileShowsItsInformation) {
  // The name alone makes it a key for the drop; that the content is none comes out only when it is
  // read.
  std::ofstream(t.Dir / "X.Key") << "no key at all";
  Drop(t.Dir / "X.Key");
  HandlePendingDrop(*t);
  ASSERT_EQ(t.Ui.Messages.size(), 1u);
  EXPECT_EQ(t.Ui.Messages[0].Icon, MessageIcon::Error);  // the report of a file that is no key
  EXPECT_EQ(t->KeyReader.Record().Path, t.Dir / "X.Key");
  EXPECT_TRUE(t.Ui.States.empty());
  ExpectHandled();
}

TEST_F(DropHandling, ListFileIsOfferedAndTheDateChecked) {
  // Dated one day after the fake clock's 20 November 2008, so taking the list must lead to the
  // date warning.
  test::WriteBytes(t.Dir / "black.LST", test::SoundBlackList(Ymd(2008, 11, 21)));
  Drop(t.Dir / "black.LST");
  // Yes: take the list; No: leave the clock alone.
  t.Ui.Answers = {MessageAnswer::Yes, MessageAnswer::No};
  HandlePendingDrop(*t);
  ASSERT_EQ(t.Ui.Messages.size(), 2u);
  EXPECT_EQ(t->BlackList.Source(), BlackListSource::SourceUserFile);
  EXPECT_EQ(t.Ui.Messages[1].Icon, MessageIcon::Warning);
  EXPECT_FALSE(t->Window.WarnAboutDate);
  EXPECT_NE(t.Ui.Dates.back().find("21 ноября 2008г."), std::string::npos);
  ExpectHandled();
}

TEST_F(DropHandling, WaitsWhileACommandsDialogIsOpen) {
  std::ofstream(t.Dir / "a.key") << "x";
  Drop(t.Dir / "a.key");
  t->Window.DropReady = false;  // say, the filter dialog is open
  HandlePendingDrop(*t);
  EXPECT_TRUE(t.Ui.Messages.empty());
  // A drop that comes at a bad time is kept, not lost; the next call with DropReady set handles
  // it.
  EXPECT_EQ(t->Window.PendingDrop, t.Dir / "a.key");
  t->Window.DropReady = true;
  HandlePendingDrop(*t);
  EXPECT_EQ(t.Ui.Messages.size(), 1u);
  ExpectHandled();
}

TEST_F(DropHandling, ItemGoneSinceTheDropIsPassedOver) {
  std::ofstream(t.Dir / "a.key") << "x";
  Drop(t.Dir / "a.key");
  // The item was checked when it was dropped, but it can vanish before it is handled, so the
  // handling has to check again. The slot is still emptied, or the missing item would be tried
  // again and again.
  fs::remove(t.Dir / "a.key");
  HandlePendingDrop(*t);
  EXPECT_TRUE(t.Ui.Messages.empty());
  EXPECT_TRUE(t.Ui.States.empty());
  ExpectHandled();
}

TEST_F(DropHandling, NothingWaitingNothingDone) {
  HandlePendingDrop(*t);
  EXPECT_TRUE(t.Ui.Messages.empty());
  EXPECT_TRUE(t.Ui.States.empty());
  ExpectHandled();
}

TEST_F(DropHandling, RefusedWhileSearchingOrRunning) {
  std::ofstream(t.Dir / "a.key") << "x";
  const std::vector<fs::path> items = {t.Dir / "a.key"};
  // The file is one that an idle window accepts, so only the state can cause the refusal.
  for (GuiState state : {GuiState::GuiLoading, GuiState::GuiSearching, GuiState::GuiReading,
                         GuiState::GuiCopying, GuiState::GuiFinished}) {
    EXPECT_FALSE(DropItems(t->Window, state, items));
  }
  EXPECT_TRUE(t->Window.PendingDrop.empty());
  // A later accepted drop replaces one that still waits.
  fs::create_directories(t.Dir / "folder");
  Drop(t.Dir / "a.key");
  // PendingDrop holds a single item: the helper expects the folder there, and the key dropped
  // before it is gone.
  Drop(t.Dir / "folder");
}

}  // namespace
}  // namespace vostrel

/*
 * Runs the scan of a key folder over real files and checks the list of key paths it leaves, its
 * counters, the GUI states and the messages. A test builds a tree with Touch, calls Scan, which
 * sets the folder before scanning it, and reads the result back through Listed. Settings, Startup
 * and KeyLimit steer the scan, so tests set them first; the fake user interface in tp records what
 * the scan shows. Those records pile up over several scans in one test, so the loops clear the
 * ones they count.
 */
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "app/Program.h"
#include "shared/FileIo.h"
#include "shared/Paths.h"
#include "shared/Text.h"
#include "support/Fakes.h"
#include "support/Files.h"

namespace vostrel {
namespace {

namespace fs = std::filesystem;

struct RunScanTest : ::testing::Test {
  test::TestProgram tp;
  // A reference into the program that tp owns. Members are built in order of declaration, so tp
  // has to stay above run and keys.
  SortingRun& run = tp->Run;
  fs::path keys = tp.Dir / "keys";

  RunScanTest() { fs::create_directories(keys); }

  // The scan goes by the file's name, so one byte of content is enough to stand for a key file.
  void Touch(const std::string& relative, const std::string& content = "x") {
    test::PutFile(keys / PathFromUtf8(relative), content);
  }
  // Keeps the order of the scan's list and gives paths relative to the key folder with forward
  // slashes, so the tests can compare plain literals.
  std::vector<std::string> Listed() const {
    std::vector<std::string> out;
    for (const KeyPathItem& item : run.KeyPaths.Items()) out.push_back(test::GenericUtf8(item.CurrentPath));
    return out;
  }
  void Scan(const fs::path& folder) {
    run.SetKeyFolder(folder);
    run.ScanKeyFolder();
  }
};

TEST_F(RunScanTest, ListsKeyFilesDepthFirstFilesFirstInNameOrder) {
  for (const char* name : {"b.Key", "A.KEY", "c.key.bak", "d.txt", ".key", "zz/y.key", "sub/deep/x.key",
                           "sub/w.key", "sub/notes.doc", "sub2/v.kEy"}) {
    Touch(name);
  }
  Scan(keys);
  EXPECT_EQ(Listed(), (std::vector<std::string>{".key", "A.KEY", "b.Key", "sub/w.key", "sub/deep/x.key",
                                                "sub2/v.kEy", "zz/y.key"}));
  // All ten files are counted as seen; c.key.bak, d.txt and sub/notes.doc are no keys, which
  // leaves seven.
  EXPECT_EQ(run.FilesSeen, 10);
  EXPECT_EQ(run.KeysFound, 7);
  EXPECT_EQ(tp.Ui.States, (std::vector<GuiState>{GuiState::GuiSearching, GuiState::GuiReady}));
  EXPECT_TRUE(tp.Ui.Messages.empty());
  EXPECT_EQ(tp->Progress.CurrentGuiState(), GuiState::GuiReady);
}

TEST_F(RunScanTest, KeyFolderWithTrailingSeparatorGivesRelativePaths) {
  Touch("sub/a.key");
  // Appending an empty path adds a trailing separator. A prefix cut off by its length alone could
  // then leave the wrong start on each path.
  Scan(keys / "");
  EXPECT_EQ(Listed(), (std::vector<std::string>{"sub/a.key"}));
  EXPECT_FALSE(run.KeyPaths.GetCurrentPath(1).has_root_directory());
}

TEST_F(RunScanTest, IgnoredFolderInAnyCaseComesFirstOnce) {
  Touch("a.key");
  Touch("iGNORED/k.key");
  Touch("iGNORED/old/m.key");
  Touch("Ignored2/n.key");
  Touch("sub/Ignored/deep.key");  // only the key folder's own sub-folder is special

  struct Case {
    bool useFilter;
    bool filterReplaced;
  };
  // With the filter off, finding the folder replaces the stored filter by an empty one with
  // InDirIgnored set and shows the settings once. With the filter on, the user's own filter stays.
  // UseFilter keeps its value either way.
  for (Case c : {Case{false, true}, Case{true, false}}) {
    SCOPED_TRACE(c.useFilter);
    tp->Settings.UseFilter = c.useFilter;
    tp->Settings.Filter = PresetMagazine;
    // The text tells whether the scan replaced the filter: it survives only if the filter was left
    // alone.
    tp->Settings.Filter.Str = "marker";
    tp.Ui.SettingsShown = 0;
    Scan(keys);

    EXPECT_EQ(Listed(), (std::vector<std::string>{"iGNORED/k.key", "iGNORED/old/m.key", "a.key",
                                                  "Ignored2/n.key", "sub/Ignored/deep.key"}));
    EXPECT_EQ(run.IgnoredFolder(), keys / "iGNORED");
    EXPECT_EQ(tp->Settings.UseFilter, c.useFilter);
    if (c.filterReplaced) {
      KeyFilter expected = EmptyFilter;
      expected.InDirIgnored = true;
      const KeyFilter& f = tp->Settings.Filter;
      EXPECT_EQ(f.ByProductCorp, expected.ByProductCorp);
      EXPECT_EQ(f.ByProductHome, expected.ByProductHome);
      EXPECT_EQ(f.ByState, expected.ByState);
      EXPECT_EQ(f.ByLicType, expected.ByLicType);
      EXPECT_EQ(f.ByLicCount, expected.ByLicCount);
      // Being set is what matters here, so the test asks for non-zero instead of equality with the
      // expected filter.
      EXPECT_NE(f.InDirIgnored, 0);
      EXPECT_EQ(f.HasStr, expected.HasStr);
      EXPECT_EQ(f.HasNotStr, expected.HasNotStr);
      EXPECT_EQ(f.Str, expected.Str);
      EXPECT_EQ(tp.Ui.SettingsShown, 1);
    } else {
      EXPECT_EQ(tp->Settings.Filter.Str, "marker");
      EXPECT_EQ(tp.Ui.SettingsShown, 0);
    }
  }
}

TEST_F(RunScanTest, WithoutIgnoredFolderTheFilterStays) {
  Touch("a.key");
  tp->Settings.Filter.Str = "marker";
  Scan(keys);
  EXPECT_EQ(tp->Settings.Filter.Str, "marker");
  EXPECT_EQ(tp.Ui.SettingsShown, 0);
  // With no such folder on disk the path still has a value, in the default spelling.
  EXPECT_EQ(run.IgnoredFolder(), keys / "Ignored");
}

// The state is GuiNoKeys in each case; only the message varies. An automatic start folder stays
// silent at 99 files and speaks up at 100, while a folder that was picked or given gets the
// message even with 3 files or none.
TEST_F(RunScanTest, NoKeysMessageDependsOnHowTheFolderWasChosen) {
  struct Case {
    const char* name;
    bool startFolder;  // the automatic folder beside the program
    bool given;        // chosen on the command line
    int files;
    const char* firstLine;  // nullptr: no message
  };
  const Case cases[] = {
      {"automatic, 99 files", true, false, 99, nullptr},
      {"automatic, 100 files", true, false, 100, "В папке быстрого поиска"},
      {"command line, 3 files", true, true, 3, "В выбранной папке"},
      {"picked, empty", false, false, 0, "В выбранной папке"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    // Files left from the round before would count towards the 100.
    fs::remove_all(keys);
    fs::create_directories(keys / "sub");
    for (int i = 0; i < c.files; ++i) Touch("sub/f" + std::to_string(i) + ".txt");
    // The start folder is compared as text, letter case ignored.
    tp->Startup.StartKeyFolder =
        c.startFolder ? PathFromUtf8(UpperCase(PathUtf8(keys))) : tp.Dir / "elsewhere";
    tp->Startup.StartFolderGiven = c.given;
    tp.Ui.Messages.clear();
    tp.Ui.States.clear();
    Scan(keys);

    EXPECT_EQ(tp.Ui.States.back(), GuiState::GuiNoKeys);
    EXPECT_EQ(run.KeyPaths.Count(), 0);
    if (!c.firstLine) {
      EXPECT_TRUE(tp.Ui.Messages.empty());
      continue;
    }
    ASSERT_EQ(tp.Ui.Messages.size(), 1u);
    const Message& m = tp.Ui.Messages[0];
    EXPECT_EQ(m.Icon, MessageIcon::Information);
    EXPECT_EQ(m.Buttons, MessageButtons::Ok);
    EXPECT_EQ(m.Title, "Vostrel");
    // Only the automatic folder gets the advice to choose one by hand; otherwise the user chose it
    // and is told to check the choice.
    std::string last = c.startFolder && !c.given ? "Выберите папку с ключами вручную."
                                                 : "Убедитесь что выбрана нужная папка.";
    EXPECT_EQ(m.Lines,
              (std::vector<std::string>{c.firstLine, PathText(keys), "ключи не найдены.", "", last}));
  }
}

TEST_F(RunScanTest, EmptyKeyFolderIsNotScanned) {
  Scan(fs::path());
  // GuiSearching is absent: the scan gives up before it starts looking.
  EXPECT_EQ(tp.Ui.States, (std::vector<GuiState>{GuiState::GuiNoKeys}));
  EXPECT_TRUE(tp.Ui.Messages.empty());
}

TEST_F(RunScanTest, KeyFolderThatCannotBeListed) {
  // Works as any user: a missing folder and a plain file cannot be listed.
  Touch("plain.key");
  for (fs::path folder : {tp.Dir / "missing", keys / "plain.key"}) {
    SCOPED_TRACE(PathText(folder));
    tp.Ui.Messages.clear();
    Scan(folder);
    ASSERT_EQ(tp.Ui.Messages.size(), 1u) << "no second message about missing keys";
    EXPECT_EQ(tp.Ui.Messages[0].Icon, MessageIcon::Warning);
    EXPECT_EQ(tp.Ui.Messages[0].Lines,
              (std::vector<std::string>{"Не могу прочитать содержимое папки", PathText(folder)}));
    EXPECT_EQ(tp.Ui.States.back(), GuiState::GuiNoKeys);
    EXPECT_EQ(run.UnreadableFolders, std::vector<fs::path>{folder})
        << "kept after the reset, one scan's only";
  }
}

// The fourth key in folder a is over the limit of three. It is counted as seen but not listed, and
// folders b and c are not reached. The three keys kept can still be sorted, hence GuiReady at the
// end.
TEST_F(RunScanTest, LimitKeepsTheFirstKeysAndStopsTheScan) {
  for (int i = 0; i < 4; ++i) Touch("a/k" + std::to_string(i) + ".key");
  Touch("b/k.key");
  Touch("c/other.txt");
  run.KeyLimit = 3;
  Scan(keys);
  EXPECT_TRUE(run.LimitReached);
  EXPECT_EQ(run.KeysFound, 3);
  EXPECT_EQ(Listed(), (std::vector<std::string>{"a/k0.key", "a/k1.key", "a/k2.key"}));
  EXPECT_EQ(run.FilesSeen, 4) << "the scan ends at the file over the limit";
  ASSERT_EQ(tp.Ui.Messages.size(), 1u);
  EXPECT_EQ(tp.Ui.Messages[0].Icon, MessageIcon::Warning);
  EXPECT_EQ(tp.Ui.Messages[0].Lines,
            (std::vector<std::string>{"Достигнут предел в 3 ключей.", "Для обработки всех имеющихся ключей",
                                      "разбейте их на несколько групп."}));
  EXPECT_EQ(tp.Ui.States.back(), GuiState::GuiReady);
}

TEST_F(RunScanTest, DefaultLimitIs99999) { EXPECT_EQ(run.KeyLimit, 99999); }

TEST_F(RunScanTest, StopRequestEndsTheScanWithAnEmptyList) {
  for (int i = 0; i < 5; ++i) Touch("k" + std::to_string(i) + ".key");
  Touch("sub/x.key");
  // The request arrives from inside the scan, at its first progress report. The scan then drops
  // what it had listed, and the user, who asked for the stop, gets no message about missing keys.
  tp.Ui.OnProgress = [&](std::int32_t) { tp->Progress.StopRequested = true; };
  Scan(keys);
  EXPECT_EQ(run.KeyPaths.Count(), 0);
  EXPECT_EQ(run.KeysFound, 0);
  EXPECT_TRUE(tp.Ui.Messages.empty());
  EXPECT_EQ(tp.Ui.States.back(), GuiState::GuiNoKeys);
  EXPECT_EQ(tp.Ui.Progress.size(), 1u) << "the scan stops at its first progress step";
}

}  // namespace
}  // namespace vostrel

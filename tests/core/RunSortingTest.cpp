/*
 * Takes a key folder through the whole sorting run, from scan through reading, duplicate marking
 * and copying to the summary, and checks the files, counters, messages and states that result.
 * Tests store built keys with Put, call Sort and compare the Tree of the sorted folder with the
 * places LaidOut gives and the bytes Slurp reads from the sources. The fakes ui and os answer
 * questions and record calls, and hooks such as OnState change the disk or request a stop in
 * mid-run. One program serves all rounds of a test, so loops reset what an earlier round left
 * behind.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <map>
#include <string>
#include <thread>
#include <vector>

#include "app/Program.h"
#include "shared/FileIo.h"
#include "shared/Resources.h"
#include "shared/Text.h"
#include "support/SortingRunFixture.h"

namespace vostrel {
namespace {

namespace fs = std::filesystem;
using namespace test;

struct RunSortingTest : SortingRunFixture {};

TEST_F(RunSortingTest, SortsEveryStateIntoItsFolderAndSummarises) {
  fs::path work = Put("a_work.key", Working(0x100));
  fs::path elapsing = Put("b_elapsing.key", Elapsing(0x200));
  fs::path blocked = Put("c_blocked.key", Blocked());
  fs::path expired = Put("d_expired.key", Expired(0x300));
  fs::path unknown1 = Put("e_unknown.key", Unknown(0x400));
  fs::path unknown2 = Put("f_unknown.key", Unknown(0x500));
  PutText("g_text.key", "not a key at all");
  PutText("notes.txt", "x");
  // The same bytes as a_work.key under another name, so this file must not produce a second copy.
  Put("sub/deeper/a_copy.key", test::BuildKey(Working(0x100)));

  // Keys of unknown format get running numbers in place of a name made from their data, so these
  // two places are written out by hand.
  std::map<std::string, std::string> expected = {
      {LaidOut(work), Slurp(work)},
      {LaidOut(elapsing), Slurp(elapsing)},
      {LaidOut(blocked), Slurp(blocked)},
      {LaidOut(expired), Slurp(expired)},
      {kUnknown + "/001.key", Slurp(unknown1)},
      {kUnknown + "/002.key", Slurp(unknown2)},
  };
  Sort();

  // The date in the name is the black list's, 5 November, not the day of the run, which the fake
  // clock puts at 20 November.
  EXPECT_EQ(run().SortedFolder, keys / PathFromUtf8("!Отсортировано 2008-11-05"));
  std::map<std::string, std::string> copied = Tree(run().SortedFolder);
  ASSERT_EQ(copied.count("ReadMe.txt"), 1u);
  copied.erase("ReadMe.txt");
  EXPECT_EQ(copied, expected);

  // Listed by name, the state folders come in the order of the states: the
  // Latin letters in two of the names see to that.
  EXPECT_EQ(NamesIn(run().SortedFolder),
            (std::vector<std::string>{kWorking, "ReadMe.txt", kElapsing, kBlocked, kExpired, kUnknown}));

  // Nine files are seen and all but notes.txt have a key's name, which gives eight. Of those,
  // g_text.key holds no key and a_copy.key repeats a_work.key, which leaves six unique keys.
  EXPECT_EQ(run().FilesSeen, 9);
  EXPECT_EQ(run().KeysFound, 8);
  EXPECT_EQ(run().UniqueKeys, 6);
  EXPECT_EQ(run().IgnoredCount, 0);
  EXPECT_EQ(run().WorkingCount, 1);
  EXPECT_EQ(run().ElapsingCount, 1);
  EXPECT_EQ(run().BlacklistedCount, 1);
  EXPECT_EQ(run().ExpiredCount, 1);
  EXPECT_EQ(run().UnknownCount, 2);
  EXPECT_FALSE(run().DuplicatesMarked);

  // The number shown as files looked at is KeysFound, 8, and not FilesSeen, 9. The line for
  // working keys adds the elapsing ones and splits the sum in parentheses: 1 + 1 gives "2 (1/1)".
  std::vector<std::string> summary = {"Обработка завершена.",
                                      "",
                                      "Просмотрено файлов:\t8",
                                      "Уникальных ключей:\t6",
                                      "",
                                      "в том числе",
                                      "Рабочих:\t\t\t2 (1/1)",
                                      "Заблокированных:\t1",
                                      "Истекших:\t\t1",
                                      "Неизвестных:\t\t2"};
  EXPECT_EQ(run().SummaryLines(), summary);
  ASSERT_EQ(ui.Messages.size(), 1u);
  // The message is SummaryLines plus a blank line and the question; SummaryLines itself stays
  // without them.
  summary.push_back("");
  summary.push_back("Открыть папку с ключами в окне проводника?");
  EXPECT_EQ(ui.Messages[0].Lines, summary);
  EXPECT_EQ(ui.Messages[0].Icon, MessageIcon::Information);
  EXPECT_EQ(ui.Messages[0].Buttons, MessageButtons::YesNo);
  EXPECT_EQ(os.Opened, (std::vector<std::filesystem::path>{run().SortedFolder}));
  EXPECT_EQ(ui.Unloads, 1);
  EXPECT_EQ(ui.States,
            (std::vector<GuiState>{GuiState::GuiSearching, GuiState::GuiReady, GuiState::GuiReading,
                                   GuiState::GuiDuplicates, GuiState::GuiCopying, GuiState::GuiFinished}));
}

// The resource is already in the code page and must arrive byte for byte; only the block added
// after it is converted from UTF-8.
TEST_F(RunSortingTest, ReadMeIsTheCarriedTextFollowedByTheRunBlock) {
  Put("k.key", Working(1));
  Sort();
  std::string readme = Slurp(run().SortedFolder / "ReadMe.txt");
  std::span<const unsigned char> carried = Resource("README");
  ASSERT_GE(readme.size(), carried.size());
  EXPECT_EQ(readme.substr(0, carried.size()), std::string(carried.begin(), carried.end()));
  std::string block = "\r\n" + std::string(80, '-') +
                      "\r\n"
                      "Создано программой:\tVostrel v0.34\r\n"
                      "Дата черного списка:\t5 ноября 2008г.\r\n"
                      "Дата обработки:\t\t20 ноября 2008г. 12:00\r\n";
  EXPECT_EQ(readme.substr(carried.size()), Utf8ToCp1251(block));
}

TEST_F(RunSortingTest, LaterRunsGetNumberedFolders) {
  fs::path source = Put("k.key", Working(1));
  // Nothing is removed between the runs, so each finds the folders of those before it and takes
  // the next number. The source lies directly in the key folder and is listed before any
  // sub-folder, so it stays the first of its copies.
  for (int i = 0; i < 3; ++i) Sort();
  std::vector<std::string> expected = {"!Отсортировано 2008-11-05", "!Отсортировано 2008-11-05 (2й раз)",
                                       "!Отсортировано 2008-11-05 (3й раз)"};
  EXPECT_EQ(SortedFolders(), expected);
  // The earlier sorted folders are scanned too; their copies are duplicates.
  for (const std::string& name : expected) {
    std::map<std::string, std::string> tree = Tree(keys / PathFromUtf8(name));
    tree.erase("ReadMe.txt");
    EXPECT_EQ(tree, (std::map<std::string, std::string>{{LaidOut(source), Slurp(source)}})) << name;
  }
}

TEST_F(RunSortingTest, BlackListOfUnknownDateGivesAFolderWithoutDate) {
  // A list the user accepted although its format is not supported.
  fs::path list = dir / "odd.lst";
  test::BlackListBuilder().PadTo(1024).Damage(test::BlackListDamage::TrailerTail).Write(list);
  // Answers for the questions that loading the damaged list may raise. What is left over is
  // cleared below, so that the sorting run does not use it up.
  ui.Answers = {MessageAnswer::Yes, MessageAnswer::Yes, MessageAnswer::Yes};
  p->BlackList.LoadBlackListFile(list, BlackListSource::SourceUserFile);
  // The test means something only if the list was accepted with an unknown date, so it ends here
  // otherwise.
  ASSERT_EQ(p->BlackList.BlackListDate(), UnknownDate);
  ui.Answers.clear();
  Put("k.key", Working(1));
  Sort();
  EXPECT_EQ(run().SortedFolder, keys / PathFromUtf8("!Отсортировано"));
  EXPECT_TRUE(fs::is_directory(keys / PathFromUtf8("!Отсортировано")));
}

TEST_F(RunSortingTest, DifferentKeysWithOneNameAreMarked) {
  KeyFields first = Working(7);
  KeyFields second = Working(7);
  second.SignatureSeed = 12345;  // same data, different bytes
  fs::path a = Put("a.key", first);
  fs::path b = Put("b.key", second);
  Put("c.key", test::BuildKey(first));  // an exact copy of a: not a third name
  std::string name = LaidOut(a);
  // Makes sure that both keys really lead to one name; without that clash nothing below would be
  // tested.
  ASSERT_EQ(name, LaidOut(b));
  Sort();

  EXPECT_TRUE(run().DuplicatesMarked);
  EXPECT_EQ(run().UniqueKeys, 2);
  // Splits the path into folder and bare name to build the marked names: "F/N.key" gives "F/" and
  // "N", and so "F/~N.1.key" and "F/~N.2.key", numbered in list order. Neither key keeps the
  // unmarked name.
  const std::string folder = name.substr(0, name.rfind('/') + 1);
  const std::string stem = name.substr(folder.size(), name.size() - folder.size() - 4);  // without ".key"
  std::map<std::string, std::string> tree = Tree(run().SortedFolder);
  tree.erase("ReadMe.txt");
  EXPECT_EQ(tree, (std::map<std::string, std::string>{{folder + "~" + stem + ".1.key", Slurp(a)},
                                                      {folder + "~" + stem + ".2.key", Slurp(b)}}));
  // The notice about marked names comes during the run, before the summary.
  ASSERT_EQ(ui.Messages.size(), 2u);
  EXPECT_EQ(ui.Messages[0].Lines,
            (std::vector<std::string>{"Обнаружены различные ключи с совпадающими именами.",
                                      "Они помечены символом ~ в начале имени файла."}));
  EXPECT_EQ(ui.Messages[0].Icon, MessageIcon::Information);
  EXPECT_EQ(ui.Messages[1].Lines.front(), "Обработка завершена.");
}

// Files of a folder are listed before its sub-folders, and a.key before b.key, so a.key is kept
// although it was written last. The two others leave the list, and their paths go with them.
TEST_F(RunSortingTest, IdenticalFilesAreCopiedOnceFromTheFirstListed) {
  KeyBytes bytes = test::BuildKey(Working(3));
  Put("b.key", bytes);
  Put("a/x.key", bytes);
  Put("a.key", bytes);
  Sort();
  EXPECT_EQ(run().KeysFound, 3);
  EXPECT_EQ(run().UniqueKeys, 1);
  ASSERT_EQ(run().KeyPaths.Count(), 1);
  EXPECT_EQ(run().KeyPaths.GetCurrentPath(1), fs::path("a.key"));
  EXPECT_EQ(run().SummaryLines()[6], "Рабочих:\t\t\t1") << "no parenthesis without elapsing keys";
}

// The scan lists Ignored before other folders, so of the two identical files its copy is the one
// kept. With the filter on, that key is ignored, and the copy in the other folder does not bring
// it back. With the filter off, it is sorted like any other key, from its path in Ignored.
TEST_F(RunSortingTest, IgnoredFolderWithAndWithoutTheFilter) {
  KeyBytes bytes = test::BuildKey(Working(9));
  Put("Ignored/k.key", bytes);
  Put("other/k.key", bytes);

  struct Case {
    bool filterOn;
  };
  for (Case c : {Case{true}, Case{false}}) {
    SCOPED_TRACE(c.filterOn);
    for (const std::string& name : SortedFolders()) fs::remove_all(keys / PathFromUtf8(name));
    ui.Messages.clear();
    p->Settings.UseFilter = c.filterOn;
    p->Settings.Filter = EmptyFilter;
    p->Settings.Filter.InDirIgnored = true;
    Sort();
    EXPECT_EQ(run().KeysFound, 2);
    EXPECT_EQ(run().UniqueKeys, 1);
    ASSERT_FALSE(ui.Messages.empty());
    if (c.filterOn) {
      EXPECT_EQ(run().IgnoredCount, 1);
      EXPECT_EQ(run().KeyPaths.Count(), 0);
      // With no key to copy, the run makes no sorted folder at all, and the summary says that
      // nothing was changed.
      EXPECT_TRUE(SortedFolders().empty());
      EXPECT_EQ(ui.Messages.back().Icon, MessageIcon::Warning);
      EXPECT_EQ(ui.Messages.back().Lines,
                (std::vector<std::string>{"Обработка завершена.", "", "Просмотрено файлов:\t2",
                                          "Уникальных ключей:\t1", "Проигнорировано:\t\t1", "",
                                          "Никаких изменений в файловую систему не внесено."}));
      EXPECT_TRUE(os.Opened.empty());
    } else {
      EXPECT_EQ(run().IgnoredCount, 0);
      ASSERT_EQ(run().KeyPaths.Count(), 1);
      EXPECT_EQ(run().KeyPaths.GetCurrentPath(1), fs::path("Ignored") / "k.key");
    }
  }
}

TEST_F(RunSortingTest, IgnoredCountLineAmongOtherKeys) {
  p->Settings.UseFilter = true;
  p->Settings.Filter = EmptyFilter;
  p->Settings.Filter.InDirIgnored = true;
  Put("Ignored/i.key", Working(1));
  Put("w.key", Working(2));
  Put("x.key", Expired(3));
  ui.Answers = {MessageAnswer::No};
  Sort();
  // The ignored key still counts as unique, so the lines add up: 1 working, 1 expired and 1
  // ignored make 3. States without a key, here blocked and unknown, get no line.
  EXPECT_EQ(run().SummaryLines(),
            (std::vector<std::string>{"Обработка завершена.", "", "Просмотрено файлов:\t3",
                                      "Уникальных ключей:\t3", "", "в том числе", "Рабочих:\t\t\t1",
                                      "Истекших:\t\t1", "Проигнорированных:\t1"}));
  EXPECT_TRUE(os.Opened.empty()) << "No opens nothing";
  // The unload follows a finished run whatever the answer to the question was.
  EXPECT_EQ(ui.Unloads, 1);
}

TEST_F(RunSortingTest, UnknownFormatKeysAreNumberedInReadingOrder) {
  for (int i = 0; i < 12; ++i)
    Put("u" + std::to_string(100 + i) + ".key", Unknown(static_cast<std::uint32_t>(i + 1)));
  Sort();
  EXPECT_EQ(run().UnknownCount, 12);
  std::map<std::string, std::string> tree = Tree(run().SortedFolder);
  for (int i = 0; i < 12; ++i) {
    std::string number = std::to_string(i + 1);
    // Pads the number to three digits: 1 becomes "001" and 12 becomes "012".
    std::string name = kUnknown + "/" + std::string(3 - number.size(), '0') + number + ".key";
    // A name missing from the tree makes operator[] return an empty string, so a missing file
    // shows up as a difference in content.
    EXPECT_EQ(tree[name], Slurp(keys / ("u" + std::to_string(100 + i) + ".key"))) << name;
  }
}

TEST_F(RunSortingTest, SimpleNamesWriteNoReadMe) {
  p->Settings.SimpleNames = true;
  Put("k.key", Working(0xABC));
  Sort();
  std::map<std::string, std::string> tree = Tree(run().SortedFolder);
  EXPECT_EQ(tree.count("ReadMe.txt"), 0u);
  // The key is the one file written; simple names leave out the lists as well as the read-me.
  EXPECT_EQ(tree.size(), 1u);
}

// Alternative names sort by product instead of by state, and four lists take the place of the
// read-me. LowCase changes the letter case of two of those lists only.
TEST_F(RunSortingTest, AlternativeNamesUseProductFoldersAndWriteTheLists) {
  for (bool lowCase : {false, true}) {
    SCOPED_TRACE(lowCase);
    fs::remove_all(keys);
    fs::create_directories(keys);
    p->Settings.UseAltNames = true;
    p->Settings.LowCase = lowCase;
    // The reader is set up again after the settings change and before the round's keys are read.
    p->KeyReader.InitKeyReader();
    Put("w.key", Working(1));
    Put("x.key", Expired(2));
    Put("u.key", Unknown(3));
    Sort();

    // Reads the key once more to learn what the reader makes of it, and builds the expected folder
    // from the record. This second reading must add no product row, since ExistingNames.csv is
    // compared with the reader's rows below.
    p->KeyReader.ReadKey(keys / "w.key");
    const KeyRecord& r = p->KeyReader.Record();
    std::string productFolder = r.ProductId;
    // An ID of 12-34 with the short name Foo gives "12-34 - Foo", and "12-34 - Foo $$$" if the
    // product was identified by its name. Without a short name the ID stands alone.
    if (!r.ShortName.empty()) productFolder += " - " + r.ShortName + (r.IdentifiedByName ? " $$$" : "");
    std::map<std::string, std::string> tree = Tree(run().SortedFolder);
    EXPECT_EQ(tree.count(productFolder + "/" + r.NewFileName), 1u);
    EXPECT_EQ(tree.count(kUnknown + "/001.key"), 1u);
    EXPECT_EQ(tree.count("ReadMe.txt"), 0u);
    // The expired key counts as working here, because this layout does not separate the states.
    // Only the unknown format keeps its own folder and count.
    EXPECT_EQ(run().WorkingCount, 2);
    EXPECT_EQ(run().ExpiredCount, 0);
    EXPECT_EQ(run().SummaryLines()[6], "Рабочих:\t\t\t2");
    EXPECT_EQ(run().SummaryLines()[7], "Неизвестных:\t\t1");

    // Builds the start that the four lists share: program, title, number of entries and an empty
    // line. The count comes from the tables or the reader, so the test holds when the tables grow.
    auto header = [](const std::string& title, std::int32_t count) {
      return Utf8ToCp1251("Vostrel v0.34\r\n" + title +
                          "\r\nКоличество элементов в списке: " + std::to_string(count) + "\r\n\r\n");
    };
    // Lower case goes through UTF-8 and back, since the resource's bytes are in the code page and
    // its letters may be Cyrillic.
    auto resource = [](const char* name, bool lower) {
      std::span<const unsigned char> r = Resource(name);
      std::string bytes(r.begin(), r.end());
      return lower ? Utf8ToCp1251(LowerCase(Cp1251ToUtf8(bytes))) : bytes;
    };
    EXPECT_EQ(tree["KnownIDs.txt"],
              header("Список поддерживаемых идентификаторов", p->Products.KnownIdsCount()) +
                  resource("KNOWNIDS", lowCase));
    EXPECT_EQ(tree["KnownNames.txt"],
              header("Список сигнатур названий продуктов", p->Products.KnownNamesCount()) +
                  resource("KNOWNNAMES", lowCase));
    // This list keeps its letter case even with LowCase on.
    EXPECT_EQ(tree["OftenNames.txt"],
              header("Список дополнительно сортируемых продуктов", p->Products.OftenNamesCount()) +
                  resource("OFTENNAMES", false));
    EXPECT_EQ(tree["ExistingNames.csv"],
              header("Список встретившихся названий продуктов", p->KeyReader.ProductRowsCount()) +
                  Utf8ToCp1251("ID;По ID;По названию;Название;Поддержка\r\n" +
                               p->KeyReader.ProductRowsText() + "\r\n"));
    EXPECT_GE(p->KeyReader.ProductRowsCount(), 1);
  }
}

TEST_F(RunSortingTest, ExistingNamesHoldsLongAndCyrillicRowsWhole) {
  // Product names as careless or hostile keys carry them: nearly as long as
  // a key allows, Cyrillic, sharing all but their last letter, and two that
  // differ in letter case only and so make one row. The list is the rows
  // sorted and joined as one text, converted to the code page at once.
  p->Settings.UseAltNames = true;
  p->KeyReader.InitKeyReader();
  const std::string common(20000, '\xCA');  // "К"
  // In the code page \xC1 is "Б" and \xC0 is "А", so the first three names are stored in the
  // reverse of their sorted order and the list has to sort them. The literals are split before the
  // "1" because a hex escape would otherwise take that digit as part of itself.
  const std::vector<std::string> names = {common + "\xC1", common + "\xC0", common,
                                          "Kaspersky \xAB\xC0\xBB \xB9"
                                          "1",  // Kaspersky «А» №1
                                          "KASPERSKY \xAB\xE0\xBB \xB9"
                                          "1"};  // KASPERSKY «а» №1
  for (std::size_t i = 0; i < names.size(); ++i) {
    KeyFields k = Working(static_cast<std::uint32_t>(i + 1));
    k.ProductMajor = 1999;  // in no table, and no name pattern matches
    k.ProductMinor = 999;
    k.ProductName = names[i];
    Put(std::to_string(i) + ".key", k);
  }
  Sort();

  // Builds the whole expected file for one spelling of the row that names 3 and 4 share. Which
  // spelling is kept is left open, so the test accepts either one; the count is 4 in both cases.
  auto listOf = [&](std::size_t twin) {
    std::vector<std::string> rows;
    for (std::size_t i : {std::size_t{0}, std::size_t{1}, std::size_t{2}, twin})
      rows.push_back("1999-999;;;" + Cp1251ToUtf8(names[i]) + ";+");
    // The rows are sorted while still in UTF-8 and only then converted, in one piece with the
    // header.
    std::sort(rows.begin(), rows.end());
    return Utf8ToCp1251(
        "Vostrel v0.34\r\nСписок встретившихся названий продуктов\r\n"
        "Количество элементов в списке: 4\r\n\r\n"
        "ID;По ID;По названию;Название;Поддержка\r\n" +
        Join(rows, "\r\n") + "\r\n");
  };
  const std::string written = Slurp(run().SortedFolder / "ExistingNames.csv");
  // Three names of about 20000 letters would flood the output of an equality check, so a failure
  // reports only the size.
  EXPECT_TRUE(written == listOf(3) || written == listOf(4)) << written.size() << " bytes";
}

TEST_F(RunSortingTest, CopyFailureAnswers) {
  // Failures any system can make: a source that disappears, a folder in the
  // way (a disk that fills up is the POSIX tests').
  using A = MessageAnswer;
  using Cause = CopyFailureCause;
  // The keys are named a to e and are copied in list order. Each row gives the cause, the keys
  // that fail, the answers, the keys that arrive and whether the run finishes, which it does
  // unless Abort is answered. Failures are met in list order, not in the order written: for "db"
  // the first answer, Ignore, goes to b and the second, Retry, to d, so "acde" arrives.
  const CopyFailureCase cases[] = {
      {"ignore, source gone", Cause::SourceGone, "b", {A::Ignore}, "acde", true},
      {"retry, source back", Cause::SourceGone, "b", {A::Retry}, "abcde", true},
      {"abort, source gone", Cause::SourceGone, "b", {A::Abort}, "a", false},
      {"ignore, folder in the way", Cause::FolderInTheWay, "b", {A::Ignore}, "acde", true},
      {"retry, folder taken away", Cause::FolderInTheWay, "b", {A::Retry}, "abcde", true},
      {"abort, folder in the way", Cause::FolderInTheWay, "b", {A::Abort}, "a", false},
      {"two failures, in list order", Cause::FolderInTheWay, "db", {A::Ignore, A::Retry}, "acde", true},
      {"abort at the second failure", Cause::SourceGone, "eb", {A::Ignore, A::Abort}, "acd", false},
  };
  for (const CopyFailureCase& c : cases) CheckCopyFailure(c);
}

TEST_F(RunSortingTest, FolderThatCannotBeCreated) {
  fs::path w = Put("a.key", Working(1));
  fs::path x = Put("b.key", Expired(2));
  std::string target = LaidOut(x);
  fs::path blocker;
  // A file takes the place of the second key's state folder before any
  // key is written; the user removes it before answering Retry.
  ui.OnState = [&](GuiState state) {
    if (state != GuiState::GuiReading) return;
    blocker = run().SortedFolder / PathFromUtf8(kExpired);
    fs::create_directories(run().SortedFolder);
    std::ofstream(blocker) << "in the way";
  };
  ui.OnMessage = [&](const Message& m) {
    if (m.Buttons == MessageButtons::AbortRetryIgnore && ui.Messages.size() == 1) fs::remove(blocker);
  };
  ui.Answers = {MessageAnswer::Ignore, MessageAnswer::Retry};
  // Sorted folders lie inside the key folder, so this snapshot has to leave them out for the
  // comparison after the run to hold.
  const std::map<std::string, Entry> sourceBefore = SourceState();
  Sort();
  EXPECT_TRUE(SourceState() == sourceBefore);

  ASSERT_GE(ui.Messages.size(), 3u);
  // Ignore goes on to the copy, which fails in turn; Retry then starts over
  // with the folder, now free.
  EXPECT_EQ(ui.Messages[0].Lines,
            (std::vector<std::string>{"Не могу создать папку",
                                      PathText((run().SortedFolder / FromGenericUtf8(target)).parent_path()),
                                      "Причина: на месте папки находится файл."}));
  EXPECT_EQ(ui.Messages[1].Lines[0], "Не могу скопировать файл");
  EXPECT_TRUE(ui.Messages[1].FollowUp) << "a log names the folder's failure once";
  EXPECT_EQ(ui.Messages[2].Lines.front(), "Обработка завершена.");
  std::map<std::string, std::string> tree = Tree(run().SortedFolder);
  EXPECT_EQ(tree[target], Slurp(x));
  // The key before the failing one is not affected by the trouble.
  EXPECT_EQ(tree.count(LaidOut(w)), 1u);
}

TEST_F(RunSortingTest, TwoRunsAtOnceNeverShareASortedFolder) {
  // Two windows, or a window and a script, sort one folder at the same
  // moment: each run makes its own sorted folder and fills it completely.
  std::map<std::string, std::string> expected;
  for (std::uint32_t i = 1; i <= 8; ++i) {
    const fs::path key = Put("k" + std::to_string(i) + ".key", Working(i));
    expected[LaidOut(key)] = Slurp(key);
  }
  const fs::path unknown = Put("u.key", Unknown(9));
  expected[kUnknown + "/001.key"] = Slurp(unknown);
  // The read-me must be there, but its text is not compared: its content is blanked here and in
  // each tree below.
  expected["ReadMe.txt"] = "";
  // A platform of its own too: the fake records what a run asks of it.
  HookUi otherUi;
  FakePlatform otherOs = os;
  // The second program shares no state with the fixture's, so it needs its own tables, reader and
  // black list before it can run. The two meet only on the disk.
  Program other(otherUi, otherOs);
  ASSERT_TRUE(other.Products.LoadProductTables());
  other.KeyReader.InitKeyReader();
  other.BlackList.SetBuiltInImage(blackList);
  ASSERT_TRUE(other.BlackList.LoadBuiltInBlackList());
  // A clash depends on timing, so one round could miss it; repeating the race gives it more
  // chances to show.
  for (int round = 0; round < 25; ++round) {
    SCOPED_TRACE(round);
    // Folders of the round before would raise the count of two expected below and give the runs
    // later numbers.
    for (const std::string& name : SortedFolders()) fs::remove_all(keys / FromGenericUtf8(name));
    // Does by hand for the other program what a full run needs: set the folder, scan it, sort it.
    std::thread second([&] {
      other.Run.SetKeyFolder(keys);
      other.Run.ScanKeyFolder();
      other.Run.RunSorting();
    });
    Sort();
    // Joined before the first check. An ASSERT that returned with the thread still joinable would
    // end the whole test program, and the other run's fields may be read only once it is done.
    second.join();
    ASSERT_NE(run().SortedFolder, other.Run.SortedFolder);
    EXPECT_EQ(SortedFolders().size(), 2u);
    for (const fs::path& folder : {run().SortedFolder, other.Run.SortedFolder}) {
      std::map<std::string, std::string> tree = Tree(folder);
      ASSERT_EQ(tree.count("ReadMe.txt"), 1u) << PathText(folder);
      tree["ReadMe.txt"] = "";
      EXPECT_EQ(tree, expected) << PathText(folder);
    }
  }
}

TEST_F(RunSortingTest, RunFilesThatCannotBeWrittenAreAskedAbout) {
  // Something stands where the read-me goes. Retry after it is taken away
  // writes it; Ignore lists it and the summary follows; Abort ends the run.
  struct Case {
    MessageAnswer answer;
    bool written;
    bool summary;
  };
  Put("a.key", Working(1));
  for (const Case c : {Case{MessageAnswer::Retry, true, true}, Case{MessageAnswer::Ignore, false, true},
                       Case{MessageAnswer::Abort, false, false}}) {
    SCOPED_TRACE(static_cast<int>(c.answer));
    for (const std::string& name : SortedFolders()) fs::remove_all(keys / FromGenericUtf8(name));
    ui.Messages.clear();
    ui.OnState = [&](GuiState state) {
      // The folder in the way is given a sub-folder, so it is not empty and a plain remove would
      // not clear it.
      if (state == GuiState::GuiCopying) fs::create_directories(run().SortedFolder / "ReadMe.txt" / "inside");
    };
    ui.OnMessage = [&](const Message& m) {
      if (m.Buttons == MessageButtons::AbortRetryIgnore && c.answer == MessageAnswer::Retry)
        fs::remove_all(run().SortedFolder / "ReadMe.txt");
    };
    ui.Answers = {c.answer};
    Sort();
    // The hooks hold a reference to this round's case, so they must not outlive it.
    ui.OnState = nullptr;
    ui.OnMessage = nullptr;
    // A stop left over from one round, as after Abort, would otherwise end the next one early.
    p->Progress.StopRequested = false;

    ASSERT_GE(ui.Messages.size(), 1u);
    EXPECT_EQ(ui.Messages[0].Lines,
              (std::vector<std::string>{"Не могу записать файл", PathText(run().SortedFolder / "ReadMe.txt"),
                                        "Причина: на месте файла находится папка, устройство или канал."}));
    EXPECT_EQ(ui.Messages[0].Buttons, MessageButtons::AbortRetryIgnore);
    EXPECT_EQ(ui.Messages.size(), c.summary ? 2u : 1u);
    EXPECT_EQ(fs::is_regular_file(run().SortedFolder / "ReadMe.txt"), c.written);
    // The file is listed as failed after Abort as well as after Ignore; only the successful Retry
    // leaves the list empty.
    EXPECT_EQ(run().FailedRunFiles.empty(), c.written);
  }
}

TEST_F(RunSortingTest, WhenEveryCopyFailsNoFolderIsLeftAndNothingOffered) {
  // Each key is read again for its copy and is gone by then: the sorted
  // folder, made for the run, goes again with the folders made in it.
  run().WriteAheadKeys = false;
  const fs::path a = Put("a.key", Working(1));
  const fs::path b = Put("b.key", Expired(2));
  ui.OnState = [&](GuiState state) {
    if (state != GuiState::GuiCopying) return;
    fs::remove(a);
    fs::remove(b);
  };
  ui.Answers = {MessageAnswer::Ignore, MessageAnswer::Ignore};
  Sort();
  ui.OnState = nullptr;
  EXPECT_TRUE(SortedFolders().empty());
  EXPECT_EQ(run().FailedCopies, (std::vector<fs::path>{a, b}));
  // One question for each key that failed, then the summary.
  ASSERT_EQ(ui.Messages.size(), 3u);
  EXPECT_EQ(ui.Messages[2].Icon, MessageIcon::Warning);
  EXPECT_EQ(ui.Messages[2].Buttons, MessageButtons::Ok);
  // Failed keys are taken out of the counts again, so unique and working keys both show 0 and the
  // two turn up only as not copied. The line for working keys stays even at 0, while the one for
  // expired keys is dropped.
  EXPECT_EQ(ui.Messages[2].Lines,
            (std::vector<std::string>{"Обработка завершена.", "", "Просмотрено файлов:\t2",
                                      "Уникальных ключей:\t0", "", "в том числе", "Рабочих:\t\t\t0",
                                      "Не скопировано:\t\t2", "", "Ни один ключ не скопирован."}));
  EXPECT_TRUE(os.Opened.empty());
}

// A stop ends the run without summary or unload. Only in the copying pass has the run already made
// its sorted folder, and the files copied until then stay there.
TEST_F(RunSortingTest, StopInEachPass) {
  struct Case {
    GuiState stopIn;
    bool sortedFolder;
  };
  for (Case c : {Case{GuiState::GuiReading, false}, Case{GuiState::GuiDuplicates, false},
                 Case{GuiState::GuiCopying, true}}) {
    SCOPED_TRACE(static_cast<int>(c.stopIn));
    // Clears the round before together with its sorted folder, whose copies would otherwise be
    // scanned as well.
    fs::remove_all(keys);
    std::map<std::string, std::string> laidOut;
    for (int i = 0; i < 30; ++i) {
      fs::path key = Put("k" + std::to_string(100 + i) + ".key", Working(static_cast<std::uint32_t>(i + 1)));
      laidOut[LaidOut(key)] = Slurp(key);
    }
    const std::map<std::string, Entry> sourceBefore = SourceState();
    ui.Messages.clear();
    ui.Unloads = 0;
    // Requests the stop at the first progress step of the chosen pass and leaves the earlier
    // passes alone.
    ui.OnProgress = [&](std::int32_t) {
      if (p->Progress.CurrentGuiState() == c.stopIn) p->Progress.StopRequested = true;
    };
    Sort();
    ui.OnProgress = nullptr;

    EXPECT_TRUE(ui.Messages.empty()) << "no summary after a stop";
    EXPECT_EQ(ui.Unloads, 0);
    EXPECT_EQ(SortedFolders().empty(), !c.sortedFolder);
    if (c.sortedFolder) {
      // A part of the keys, each whole where the layout puts it.
      std::map<std::string, std::string> tree = Tree(keys / PathFromUtf8(SortedFolders().front()));
      EXPECT_LT(tree.size(), 30u);
      EXPECT_EQ(tree.count("ReadMe.txt"), 0u);
      // A file at an unexpected place finds an empty string in laidOut and so fails the
      // comparison, as would a key cut short.
      for (const auto& [name, content] : tree) EXPECT_EQ(content, laidOut[name]) << name;
    }
    EXPECT_TRUE(SourceState() == sourceBefore);
    p->Progress.StopRequested = false;
  }
}

TEST_F(RunSortingTest, AStopWhileReadingTakesEffectAtTheNextProgressStep) {
  for (int i = 0; i < 60; ++i)
    Put("k" + std::to_string(100 + i) + ".key", Working(static_cast<std::uint32_t>(i + 1)));
  run().Workers = 2;
  // Every third look at the clock is a progress step.
  os.TickStep = 40;
  std::int32_t stoppedAt = -1;
  ui.OnProgress = [&](std::int32_t count) {
    // Waits for ten files so that the stop falls in the middle of the pass, and notes only the
    // first such step. A later report would not change stoppedAt, so the checks below can notice
    // it.
    if (p->Progress.CurrentGuiState() == GuiState::GuiReading && count >= 10 && stoppedAt < 0) {
      stoppedAt = count;
      p->Progress.StopRequested = true;
    }
  };
  Sort();
  ui.OnProgress = nullptr;

  ASSERT_GE(stoppedAt, 10);
  // The workers had read further, but no key after the step was taken in.
  EXPECT_EQ(run().UniqueKeys, stoppedAt);
  EXPECT_EQ(ui.Progress.back(), stoppedAt) << "no progress after the stop";
  EXPECT_EQ(ui.States.back(), GuiState::GuiReading);
  EXPECT_TRUE(SortedFolders().empty());
  EXPECT_TRUE(ui.Messages.empty());
}

TEST_F(RunSortingTest, WorkersAndWritingAheadChangeNothingInTheResult) {
  // A varied folder: every state, files that are no keys, exact copies,
  // different keys with one name, keys in sub-folders and in Ignored.
  Put("a_work.key", Working(0x100));
  Put("b_elapsing.key", Elapsing(0x200));
  Put("c_blocked.key", Blocked());
  Put("d_expired.key", Expired(0x300));
  Put("e_unknown.key", Unknown(0x400));
  Put("f_unknown.key", Unknown(0x500));
  PutText("g_text.key", "not a key at all");
  PutText("h_notes.key", std::string(400, '.'));
  Put("sub/deeper/a_copy.key", test::BuildKey(Working(0x100)));
  // Both twins hold the same data and differ only in the signature, so they get one name and have
  // to be marked.
  KeyFields twin = Working(7);
  Put("twins/a.key", twin);
  twin.SignatureSeed = 99;
  Put("twins/b.key", twin);
  Put("Ignored/i.key", Working(0x600));
  // A copy of the key in Ignored. As that folder is listed first, this file is the duplicate, and
  // the key counts as ignored once.
  Put("more/i_again.key", test::BuildKey(Working(0x600)));
  for (int i = 0; i < 40; ++i) Put("many/k" + std::to_string(100 + i) + ".key", Working(0x1000 + i));

  struct Config {
    const char* name;
    unsigned workers;
    bool writeAhead;
  };
  const Config configs[] = {
      {"one thread, keys written ahead", 0, true},
      {"workers, every key read again", 3, false},
      {"workers, keys written ahead", 3, true},
      {"one worker, every key read again", 1, false},
  };
  for (bool altNames : {false, true}) {
    SCOPED_TRACE(altNames ? "alternative names" : "normal names");
    p->Settings.UseAltNames = altNames;
    p->Settings.UseFilter = true;
    p->Settings.Filter = EmptyFilter;
    p->Settings.Filter.InDirIgnored = true;
    // Filled by the first configuration, the one without worker threads; the others must match it
    // exactly. Each way of naming starts with a new reference.
    std::string reference;
    for (const Config& config : configs) {
      SCOPED_TRACE(config.name);
      // A sorted folder left here would be scanned with the rest and would give the next run a
      // numbered name, so the results could not be compared.
      for (const std::string& name : SortedFolders()) fs::remove_all(keys / PathFromUtf8(name));
      ui.Messages.clear();
      // Each configuration starts with a reader set up afresh, so that nothing gathered in an
      // earlier run enters its lists.
      p->KeyReader.InitKeyReader();
      run().Workers = config.workers;
      run().WriteAheadKeys = config.writeAhead;
      Sort();

      // Everything the run leaves: the tree byte for byte (the read-me's
      // moment is the fake clock's), the list, the counters, the messages.
      std::string result;
      for (const auto& [name, content] : Tree(run().SortedFolder)) result += name + "\n" + content + "\n";
      for (const KeyPathItem& item : run().KeyPaths.Items()) {
        result += GenericUtf8(item.CurrentPath) + " -> " + item.NewPath + "\n";
      }
      for (std::int32_t n :
           {run().KeysFound, run().UniqueKeys, run().IgnoredCount, run().WorkingCount, run().ElapsingCount,
            run().BlacklistedCount, run().ExpiredCount, run().UnknownCount}) {
        result += std::to_string(n) + " ";
      }
      result += ui.AllText();
      // Six keys from a to f, two twins, one in Ignored and forty in many make 49. The two exact
      // copies and the two text files add nothing.
      EXPECT_EQ(run().UniqueKeys, 49);
      EXPECT_EQ(run().IgnoredCount, 1);
      EXPECT_TRUE(run().DuplicatesMarked) << "the twins";
      if (reference.empty()) {
        reference = result;
      } else {
        EXPECT_EQ(result, reference);
      }
    }
  }
}

TEST_F(RunSortingTest, SourceFolderIsNeverChanged) {
  fs::path w = Put("a.key", Working(1));
  fs::path x = Put("sub/b.key", Expired(2));
  Put("sub/c.key", test::BuildKey(Working(1)));
  PutText("d.txt", "text");
  // A read-only source with an old time stamp: the copy must not inherit
  // either, and the source must keep both.
  fs::permissions(w, fs::perms::owner_write | fs::perms::group_write | fs::perms::others_write,
                  fs::perm_options::remove);
  fs::last_write_time(x, fs::last_write_time(x) - std::chrono::hours(24 * 400));

  // Taken after the permissions and the time stamp were changed, so the comparison covers both.
  const std::map<std::string, Entry> before = SourceState();
  Sort();
  fs::path sorted = run().SortedFolder;
  ASSERT_TRUE(fs::is_directory(sorted));
  EXPECT_TRUE(SourceState() == before);

  const fs::path copy = sorted / FromGenericUtf8(LaidOut(w));
  // symlink_status does not follow links, so a link to the source in place of a real copy would
  // fail here.
  EXPECT_TRUE(fs::is_regular_file(fs::symlink_status(copy)));
  EXPECT_NE(fs::status(copy).permissions() & fs::perms::owner_write, fs::perms::none)
      << "the copy can be changed";
  // The source was set back 400 days, so a copy that took over its time stamp would be plain to
  // see.
  EXPECT_NE(fs::last_write_time(sorted / FromGenericUtf8(LaidOut(x))), fs::last_write_time(x));
}

}  // namespace
}  // namespace vostrel

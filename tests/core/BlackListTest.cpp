#include <gtest/gtest.h>

#include <algorithm>
#include <climits>
#include <fstream>
#include <random>

#include "blacklist/BlackList.h"
#include "blacklist/BlackListFormat.h"
#include "shared/FileIo.h"
#include "shared/Paths.h"
#include "shared/Resources.h"
#include "shared/Text.h"
#include "support/BlackListBuilder.h"
#include "support/Fakes.h"

namespace vostrel {
namespace {

namespace fs = std::filesystem;
using test::BlackListBuilder;
using test::BlackListDamage;
using test::SoundBlackList;
using test::TestProgram;
using test::WriteBytes;
using test::Ymd;

const std::string Sep(1, static_cast<char>(fs::path::preferred_separator));
constexpr auto Built = BlackListSource::SourceBuiltIn;
constexpr auto Antivirus = BlackListSource::SourceAntivirus;
constexpr auto Folder = BlackListSource::SourceProgramFolder;
constexpr auto User = BlackListSource::SourceUserFile;

std::vector<std::uint8_t> ReadAll(const fs::path& path) {
  std::ifstream in(path, std::ios::binary);
  return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

// ---------------------------------------------------------------- format

TEST(BlackListFormat, AcceptsSoundImagesAndReadsTheirDate) {
  struct Case {
    const char* what;
    BlackListBuilder image;
    Date date;
  };
  Case cases[] = {
      {"plain", BlackListBuilder().Serials({1, 2, 3}), Ymd(2008, 11, 5)},
      {"lower-case magic", BlackListBuilder().Magic("klbl"), Ymd(2008, 11, 5)},
      {"mixed-case magic", BlackListBuilder().Magic("KlbL"), Ymd(2008, 11, 5)},
      {"first valid day", BlackListBuilder().DateDigits("01012000"), Ymd(2000, 1, 1)},
      {"last valid day", BlackListBuilder().DateDigits("31122019"), Ymd(2019, 12, 31)},
      {"leap day", BlackListBuilder().DateDigits("29022008"), Ymd(2008, 2, 29)},
      {"smallest image: header, count, trailer", BlackListBuilder(), Ymd(2008, 11, 5)},
      {"padded to a file's minimum", BlackListBuilder().PadTo(1024), Ymd(2008, 11, 5)},
  };
  for (const Case& c : cases) EXPECT_EQ(CheckBlackListData(c.image.Build()), c.date) << c.what;
}

TEST(BlackListFormat, EveryFaultOfTheBytesGivesNoDate) {
  struct Case {
    const char* what;
    BlackListBuilder image;
  };
  auto sound = [] { return BlackListBuilder().Serials({10, 20, 30}).PadTo(1024); };
  Case cases[] = {
      {"wrong magic", sound().Damage(BlackListDamage::WrongMagic)},
      {"magic at offset 4", sound().Damage(BlackListDamage::MagicAtOffset4)},
      {"trailer head", sound().Damage(BlackListDamage::TrailerHead)},
      {"trailer tail", sound().Damage(BlackListDamage::TrailerTail)},
      {"zero byte in trailer", sound().Damage(BlackListDamage::TrailerZeroByte)},
      {"size not a multiple of 4", sound().Damage(BlackListDamage::SizeNotMultipleOf4)},
      {"cut in the middle", sound().Damage(BlackListDamage::Truncated, 500)},
      {"header and trailer only", BlackListBuilder().Damage(BlackListDamage::Truncated, 212)},
      {"shorter than a trailer", BlackListBuilder().Damage(BlackListDamage::Truncated, 60)},
      {"empty", BlackListBuilder().Damage(BlackListDamage::Truncated, 0)},
      {"day before the range", sound().DateDigits("31121999")},
      {"day after the range", sound().DateDigits("01012020")},
      {"no such day", sound().DateDigits("31022008")},
      {"day zero", sound().DateDigits("00112008")},
      {"month zero", sound().DateDigits("05002008")},
      {"month 13", sound().DateDigits("05132008")},
      {"blank among the digits", sound().DateDigits("05 12008")},
      {"letters for digits", sound().DateDigits("0511200O")},
      {"signs", sound().DateDigits("+5112008")},
  };
  for (const Case& c : cases) EXPECT_EQ(CheckBlackListData(c.image.Build()), NoDate) << c.what;
}

TEST(BlackListFormat, TableStartsWithTheCountWordAndHoldsEveryWordBeforeTheTrailer) {
  BlackListBuilder image = BlackListBuilder().Serials({-5, 0, 7, INT32_MAX}).Count(49945).PadTo(1024);
  std::vector<std::uint8_t> bytes = image.Build();
  std::vector<std::int32_t> table = ExtractBlackListTable(bytes);

  ASSERT_EQ(table.size(), (bytes.size() - 212) / 4);
  EXPECT_EQ(table, image.Table());
  EXPECT_EQ(table[0], 49945);
  EXPECT_EQ(table[1], -5);
  EXPECT_EQ(table[4], INT32_MAX);

  std::vector<std::int32_t> entries(BlackListEntries(table).begin(), BlackListEntries(table).end());
  EXPECT_EQ(entries, std::vector<std::int32_t>(table.begin() + 1, table.end()));
  EXPECT_TRUE(ExtractBlackListTable(std::vector<std::uint8_t>(100, 0)).empty());
}

TEST(BlackListFormat, CheckSortOrderComparesAsSigned) {
  struct Case {
    std::vector<std::int32_t> values;
    SortOrder order;
  };
  const Case cases[] = {
      {{}, SortOrder::Ascending},
      {{42}, SortOrder::Ascending},
      {{1, 2, 3}, SortOrder::Ascending},
      {{INT32_MIN, -1, 0, 1, INT32_MAX}, SortOrder::Ascending},
      {{1, 1}, SortOrder::AscendingWithEqual},
      {{1, 2, 2, 3}, SortOrder::AscendingWithEqual},
      {{2, 1}, SortOrder::NotAscending},
      {{1, 1, 0}, SortOrder::NotAscending},  // an equal pair before the fault
      {{1, INT32_MIN}, SortOrder::NotAscending},
      {{static_cast<std::int32_t>(0x00000001), static_cast<std::int32_t>(0x80000000)},
       SortOrder::NotAscending},
  };
  for (const Case& c : cases)
    EXPECT_EQ(CheckSortOrder(c.values), c.order) << ::testing::PrintToString(c.values);
}

TEST(BlackListFormat, SortTableAgreesWithTheStandardSort) {
  std::mt19937 random(20081105);
  for (std::size_t size : {0u, 1u, 2u, 3u, 9u, 10u, 11u, 12u, 21u, 64u, 1000u, 5003u}) {
    for (int narrow = 0; narrow < 2; ++narrow) {
      // Narrow values force many duplicates; wide ones cover the sign bit.
      std::uniform_int_distribution<std::int32_t> pick(narrow ? -3 : INT32_MIN, narrow ? 3 : INT32_MAX);
      std::vector<std::int32_t> values(size);
      for (auto& v : values) v = pick(random);
      std::vector<std::int32_t> expected = values;
      std::sort(expected.begin(), expected.end());
      SortTable(values);
      EXPECT_EQ(values, expected) << "size " << size << (narrow ? " narrow" : " wide");
    }
  }
}

TEST(BlackListFormat, SortTableKeepsDuplicatesAndTouchesOnlyItsRange) {
  std::vector<std::int32_t> table = {99, 5, 3, 5, 1, 3, 3, -7, 0, 5, 2, 5, -99};
  std::span<std::int32_t> inner(table.data() + 1, table.size() - 2);
  SortTable(inner);
  EXPECT_EQ(table, (std::vector<std::int32_t>{99, -7, 0, 1, 2, 3, 3, 3, 5, 5, 5, 5, -99}));
  EXPECT_EQ(CheckSortOrder(inner), SortOrder::AscendingWithEqual);
}

TEST(BlackListFormat, LookupFindsEveryStoredValueAndNothingElse) {
  std::mt19937 random(4711);
  for (std::size_t size = 0; size <= 40; ++size) {
    std::uniform_int_distribution<std::int32_t> pick(-30, 30);
    std::vector<std::int32_t> values(size);
    for (auto& v : values) v = pick(random);
    std::sort(values.begin(), values.end());
    for (std::int32_t probe = -32; probe <= 32; ++probe)
      EXPECT_EQ(SortedTableContains(values, probe), std::binary_search(values.begin(), values.end(), probe))
          << "size " << size << " probe " << probe;
  }
}

TEST(BlackListFormat, LookupAtTheEdges) {
  struct Case {
    std::vector<std::int32_t> values;
    std::int32_t probe;
    bool found;
  };
  const Case cases[] = {
      {{}, 0, false},
      {{5}, 5, true},
      {{5}, 4, false},
      {{5, 9}, 9, true},
      {{5, 9}, 7, false},
      {{INT32_MIN, 0, INT32_MAX}, INT32_MIN, true},
      {{INT32_MIN, 0, INT32_MAX}, INT32_MAX, true},
      {{INT32_MIN + 1, 0, INT32_MAX - 1}, INT32_MIN, false},
      {{INT32_MIN + 1, 0, INT32_MAX - 1}, INT32_MAX, false},
      {{static_cast<std::int32_t>(0x80000000), 1}, 1, true},
  };
  for (const Case& c : cases)
    EXPECT_EQ(SortedTableContains(c.values, c.probe), c.found)
        << ::testing::PrintToString(c.values) << " probe " << c.probe;
}

// ---------------------------------------------------------------- loading

class BlackListTest : public ::testing::Test {
 protected:
  BlackListTest() {
    builtIn_ = SoundBlackList(Ymd(2008, 11, 5), {100, 200, 300});
    Lists().SetBuiltInImage(builtIn_);
  }

  BlackList& Lists() { return t->BlackList; }
  const BlackListTable& Table() { return t->BlackList.Table(); }
  fs::path ProgramFolderList() { return t.Dir / "prog" / "black.lst"; }

  // An installed product whose bases folder holds the given list.
  fs::path Install(const std::string& key, const std::vector<std::uint8_t>& list) {
    fs::path root = t.Dir / ("av-" + std::to_string(t.Os.Registry.size()));
    t.Os.Registry[key + "|DataRoot"] = PathUtf8(root);
    t.Os.Registry[key + "|Bases"] = "%DataRoot%" + Sep + "Bases";
    WriteBytes(root / "Bases" / "black.lst", list);
    return root / "Bases" / "black.lst";
  }

  std::vector<std::uint8_t> builtIn_;
  TestProgram t;
};

const std::string AVP6 = "SOFTWARE\\KasperskyLab\\AVP6\\environment";
const std::string AVP7 = "SOFTWARE\\KasperskyLab\\protected\\AVP7\\environment";
const std::string AVP8 = "SOFTWARE\\KasperskyLab\\protected\\AVP8\\environment";

TEST_F(BlackListTest, TheCarriedListLoads) {
  BlackList fresh(t.Ui, t.Os, t->Startup);  // reads the program's own resource
  ASSERT_TRUE(fresh.LoadBuiltInBlackList());
  auto resource = Resource("BLACKLIST");
  EXPECT_NE(fresh.BlackListDate(), NoDate);
  EXPECT_EQ(fresh.Source(), Built);
  EXPECT_TRUE(fresh.SourcePath().empty());
  EXPECT_EQ(static_cast<std::size_t>(fresh.BlackListLength()), (resource.size() - 212) / 4);
  EXPECT_EQ(fresh.SourceSummary(Built),
            FormatIsoDate(fresh.BlackListDate(), "") + "/" + std::to_string(fresh.BlackListLength()));
  EXPECT_TRUE(t.Ui.Messages.empty());
}

TEST_F(BlackListTest, BuiltInListFillsTheTable) {
  ASSERT_TRUE(Lists().LoadBlackLists());
  EXPECT_EQ(Lists().BlackListDate(), Ymd(2008, 11, 5));
  EXPECT_EQ(Lists().Source(), Built);
  EXPECT_EQ(Lists().BlackListLength(), static_cast<std::int32_t>((builtIn_.size() - 212) / 4));
  EXPECT_EQ(Table().Entries, ExtractBlackListTable(builtIn_));
  EXPECT_EQ(Lists().SourceSummary(Built), "2008-11-05/" + std::to_string(Lists().BlackListLength()));
  for (std::int32_t serial : {100, 200, 300}) EXPECT_TRUE(Lists().IsBlackListed(serial)) << serial;
  for (std::int32_t serial : {99, 150, 301, 0, -100}) EXPECT_FALSE(Lists().IsBlackListed(serial)) << serial;
  EXPECT_TRUE(t.Ui.Messages.empty());
}

// The word before the serial values counts them; it is no serial value.
TEST_F(BlackListTest, TheCountWordIsNeitherSortedNorLookedUp) {
  struct Case {
    std::uint32_t count;
    std::vector<std::int32_t> serials;
  };
  const Case cases[] = {
      {5, {17, 400}},             // below every serial: the whole table looks sorted
      {0, {17, 400}},             // an empty-looking count
      {0x7FFFFFF0u, {-300, 17}},  // above every serial: the whole table looks unsorted
      {50, {-300, 17, 400}},      // among the serials
  };
  for (const Case& c : cases) {
    std::vector<std::uint8_t> image =
        BlackListBuilder().Serials(c.serials).Count(c.count).PadTo(1024).Build();
    Lists().SetBuiltInImage(image);
    ASSERT_TRUE(Lists().LoadBlackLists()) << c.count;
    EXPECT_EQ(Table().Entries[0], static_cast<std::int32_t>(c.count));
    EXPECT_FALSE(Lists().IsBlackListed(static_cast<std::int32_t>(c.count))) << c.count;
    for (std::int32_t serial : c.serials) EXPECT_TRUE(Lists().IsBlackListed(serial)) << c.count;
  }
  EXPECT_TRUE(t.Ui.Messages.empty());
}

TEST_F(BlackListTest, UnusableCarriedListEndsTheProgramWithOneMessage) {
  const std::vector<std::vector<std::uint8_t>> images = {
      {},
      BlackListBuilder().Serials({1, 2}).Damage(BlackListDamage::TrailerTail).Build(),
      BlackListBuilder().Serials({1, 2}).DateDigits("01012020").Build(),
      BlackListBuilder().Serials({2, 1}).Build(),
      BlackListBuilder().Serials({1, 1, 2}).Build(),
  };
  for (const auto& image : images) {
    TestProgram fresh;
    WriteBytes(fresh.Dir / "prog" / "black.lst", SoundBlackList(Ymd(2009, 1, 1)));
    fresh->BlackList.SetBuiltInImage(image);
    EXPECT_FALSE(fresh->BlackList.LoadBlackLists());
    ASSERT_EQ(fresh.Ui.Messages.size(), 1u);
    const Message& m = fresh.Ui.Messages[0];
    EXPECT_EQ(m.Icon, MessageIcon::Error);
    EXPECT_EQ(m.Buttons, MessageButtons::Ok);
    EXPECT_EQ(m.Title, "Vostrel");
    EXPECT_EQ(m.Lines, (std::vector<std::string>{"Не могу загрузить встроенный черный список.",
                                                 "Исполняемый файл программы поврежден.",
                                                 "Программа будет закрыта."}));
    // Nothing after the fatal message: the program-folder list was not read.
    EXPECT_NE(fresh->BlackList.Source(), Folder);
  }
}

// The start-up loads stop at the fatal message: the product tables are not
// loaded after it, so no second message can follow.
TEST_F(BlackListTest, StartUpLoadsStopAtAnUnusableCarriedList) {
  TestProgram fresh;
  fresh->BlackList.SetBuiltInImage({});
  EXPECT_FALSE(fresh->LoadCarriedData());
  EXPECT_EQ(fresh.Ui.Messages.size(), 1u);
  EXPECT_EQ(fresh->Products.KnownIdsCount(), 0);

  ASSERT_TRUE(t->LoadCarriedData());
  EXPECT_GT(t->Products.KnownIdsCount(), 0);
  EXPECT_TRUE(t.Ui.Messages.empty());
}

TEST_F(BlackListTest, ProgramFolderListOfTheSameDateIsShownButNotUsed) {
  WriteBytes(ProgramFolderList(),
             BlackListBuilder().OnDate(Ymd(2008, 11, 5)).Serials({7}).PadTo(2048).Build());
  ASSERT_TRUE(Lists().LoadBlackLists());
  EXPECT_EQ(Lists().Source(), Built);
  EXPECT_FALSE(Lists().IsBlackListed(7));
  EXPECT_EQ(Lists().AllSourcesText(),
            "встроенный файл black.lst\t2008-11-05/203\r\n"
            "установленный антивирус\t          <нет>\r\n"
            "папка программы\t\t2008-11-05/459\r\n"
            "пользовательский файл\t          <нет>");
}

TEST_F(BlackListTest, NewerProgramFolderListReplacesTheCarriedOne) {
  WriteBytes(ProgramFolderList(), SoundBlackList(Ymd(2008, 11, 6), {7}));
  ASSERT_TRUE(Lists().LoadBlackLists());
  EXPECT_EQ(Lists().Source(), Folder);
  EXPECT_EQ(Lists().SourcePath(), ProgramFolderList());
  EXPECT_EQ(Lists().BlackListDate(), Ymd(2008, 11, 6));
  EXPECT_TRUE(Lists().IsBlackListed(7));
  EXPECT_FALSE(Lists().IsBlackListed(100));
  EXPECT_EQ(Lists().SourceSummary(Folder), "2008-11-06/203");
  EXPECT_EQ(Lists().CurrentSourceName(), "папка программы");
}

TEST_F(BlackListTest, NewestAntivirusBasesWinAndTheGreatestSummaryIsShown) {
  Install(AVP6, SoundBlackList(Ymd(2008, 11, 20), {6}));
  fs::path avp7 = Install(AVP7, SoundBlackList(Ymd(2008, 12, 1), {7}));
  Install(AVP8, SoundBlackList(Ymd(2008, 11, 1), {8}));  // older than the carried list
  ASSERT_TRUE(Lists().LoadBlackLists());
  EXPECT_EQ(Lists().Source(), Antivirus);
  EXPECT_EQ(Lists().SourcePath(), avp7);
  EXPECT_TRUE(Lists().IsBlackListed(7));
  EXPECT_EQ(Lists().SourceSummary(Antivirus), "2008-12-01/203");
  EXPECT_TRUE(t.Ui.Messages.empty());
}

TEST_F(BlackListTest, SummariesCompareAsTextsAndTheFirstOfEqualDatesStays) {
  fs::path avp6 = Install(AVP6, BlackListBuilder().OnDate(Ymd(2008, 12, 1)).PadTo(212 + 4 * 1000).Build());
  Install(AVP8, BlackListBuilder().OnDate(Ymd(2008, 12, 1)).PadTo(212 + 4 * 300).Build());
  ASSERT_TRUE(Lists().LoadBlackLists());
  EXPECT_EQ(Lists().SourcePath(), avp6);
  EXPECT_EQ(Lists().BlackListLength(), 1000);
  EXPECT_EQ(Lists().SourceSummary(Antivirus), "2008-12-01/300");
}

TEST_F(BlackListTest, AntivirusPathFromTheRegistry) {
  struct Case {
    std::string dataRoot, bases, expected;
  };
  const Case cases[] = {
      {"C:\\Data", "%dataroot%\\Bases", "C:\\Data\\Bases" + Sep + "black.lst"},
      {"C:\\Data", "%DATAROOT%\\Bases\\", "C:\\Data\\Bases\\" + Sep + "black.lst"},
      {"C:\\Data", "E:\\Bases", "E:\\Bases" + Sep + "black.lst"},
      {"R", "%DataRoot%;%DataRoot%", "R;R" + Sep + "black.lst"},
      {"%DataRoot%", "%DataRoot%", "%DataRoot%" + Sep + "black.lst"},  // not expanded twice
      {"C:\\Data", "%TEMP%\\Bases", "%TEMP%\\Bases" + Sep + "black.lst"},
      {"", "%DataRoot%\\Bases", ""},
      {"C:\\Data", "", ""},
  };
  for (const Case& c : cases) {
    if (!c.dataRoot.empty()) t.Os.Registry[AVP7 + "|DataRoot"] = c.dataRoot;
    if (!c.bases.empty()) t.Os.Registry[AVP7 + "|Bases"] = c.bases;
    EXPECT_EQ(Lists().GetAntivirusBlackListPath(AVP7), PathFromUtf8(c.expected))
        << c.dataRoot << " " << c.bases;
    t.Os.Registry.clear();
  }
  EXPECT_EQ(Lists().GetAntivirusBlackListPath(AVP6), fs::path());
}

TEST_F(BlackListTest, FilesOfTheWrongSizeAreNoLists) {
  for (std::size_t size : {1023u, 2097153u}) {
    std::vector<std::uint8_t> bytes = BlackListBuilder().OnDate(Ymd(2009, 1, 1)).PadTo(size).Build();
    bytes.resize(size, 0x41);
    WriteBytes(ProgramFolderList(), bytes);
    fs::path user = t.Dir / "user.lst";
    WriteBytes(user, bytes);

    t.Ui.Messages.clear();
    ASSERT_TRUE(Lists().LoadBlackLists());
    EXPECT_EQ(Lists().Source(), Built) << size;
    EXPECT_EQ(Lists().SourceSummary(Folder), "") << size;
    EXPECT_TRUE(t.Ui.Messages.empty()) << size;

    Lists().OpenUserBlackList(user);
    ASSERT_EQ(t.Ui.Messages.size(), 1u) << size;
    EXPECT_EQ(t.Ui.Messages[0].Icon, MessageIcon::Error);
    EXPECT_EQ(t.Ui.Messages[0].Lines, (std::vector<std::string>{"Предложенный файл", PathText(user),
                                                                "не является файлом черного списка."}));
    EXPECT_EQ(Lists().Source(), Built);
  }
}

TEST_F(BlackListTest, MissingOrUnreadableFilesAreIgnoredSilently) {
  ASSERT_TRUE(Lists().LoadBlackLists());
  fs::create_directories(t.Dir / "folder.lst");
  for (const fs::path& path : {t.Dir / "nothing.lst", t.Dir / "folder.lst", fs::path()}) {
    Lists().OpenUserBlackList(path);
    Lists().LoadBlackListFile(path, Folder);
  }
  EXPECT_TRUE(t.Ui.Messages.empty());
  EXPECT_EQ(Lists().Source(), Built);
}

TEST_F(BlackListTest, UserFileIsUsedOnlyWhenConfirmed) {
  ASSERT_TRUE(Lists().LoadBlackLists());
  const BlackListTable before = Table();
  fs::path user = t.Dir / "old.lst";
  WriteBytes(user, SoundBlackList(Ymd(2007, 3, 9), {55}));

  t.Ui.Answers = {MessageAnswer::No};
  Lists().OpenUserBlackList(user);
  ASSERT_EQ(t.Ui.Messages.size(), 1u);
  const Message& c = t.Ui.Messages[0];
  EXPECT_EQ(c.Icon, MessageIcon::Information);
  EXPECT_EQ(c.Buttons, MessageButtons::YesNo);
  EXPECT_EQ(c.DefaultButton, 1);
  EXPECT_EQ(c.Lines, (std::vector<std::string>{"Предложенный файл черного списка", PathText(user),
                                               "имеет следующие параметры:", "дата списка:\t9 марта 2007г.",
                                               "длина списка:\t203", "",
                                               "Использовать его как источник черного списка?"}));
  EXPECT_EQ(Table().Source, before.Source);
  EXPECT_EQ(Table().Entries, before.Entries);
  EXPECT_EQ(Table().SourceSummaries, before.SourceSummaries);

  Lists().OpenUserBlackList(user);  // default answer: Yes
  EXPECT_EQ(Lists().Source(), User);
  EXPECT_EQ(Lists().BlackListDate(), Ymd(2007, 3, 9));
  EXPECT_EQ(Lists().SourcePath(), user);
  EXPECT_TRUE(Lists().IsBlackListed(55));
  EXPECT_EQ(Lists().SourceSummary(User), "2007-03-09/203");
  EXPECT_EQ(Lists().CurrentSourceName(), "пользовательский файл");

  // A reload forgets the user's file.
  ASSERT_TRUE(Lists().LoadBlackLists());
  EXPECT_EQ(Lists().Source(), Built);
  EXPECT_EQ(Lists().SourceSummary(User), "");
  EXPECT_NE(Lists().AllSourcesText().find("пользовательский файл\t          <нет>"), std::string::npos);
}

TEST_F(BlackListTest, UnsupportedUserFileNeedsTwoYesAndGetsAnUnknownDate) {
  ASSERT_TRUE(Lists().LoadBlackLists());
  fs::path user = t.Dir / "odd.lst";
  std::vector<std::uint8_t> bytes =
      BlackListBuilder().Serials({1, 2, 3}).PadTo(1500).Damage(BlackListDamage::TrailerHead).Build();
  WriteBytes(user, bytes);

  Lists().OpenUserBlackList(user);  // B defaults to No
  ASSERT_EQ(t.Ui.Messages.size(), 1u);
  EXPECT_EQ(t.Ui.Messages[0].Icon, MessageIcon::Question);
  EXPECT_EQ(t.Ui.Messages[0].DefaultButton, 2);
  EXPECT_EQ(t.Ui.Messages[0].Lines,
            (std::vector<std::string>{"Предложенный файл", PathText(user),
                                      "не является поддерживаемым файлом черного списка.", "",
                                      "Продолжать открытие файла?"}));
  EXPECT_EQ(Lists().Source(), Built);

  t.Ui.Messages.clear();
  t.Ui.Answers = {MessageAnswer::Yes, MessageAnswer::Yes};
  Lists().OpenUserBlackList(user);
  ASSERT_EQ(t.Ui.Messages.size(), 2u);
  EXPECT_EQ(t.Ui.Messages[1].Lines[3], "дата списка:\t<неизвестно>");
  EXPECT_EQ(Lists().BlackListDate(), UnknownDate);
  EXPECT_EQ(Lists().BlackListLength(), static_cast<std::int32_t>((bytes.size() - 212) / 4));
  EXPECT_EQ(Lists().SourceSummary(User), "<неизвестно>/" + std::to_string(Lists().BlackListLength()));
  EXPECT_EQ(Lists().ProposedSaveName(), "black_xxx");
  EXPECT_EQ(Lists().EnvironmentLines()[0], "Дата черного списка:\t<неизвестно>");
}

TEST_F(BlackListTest, OutOfOrderListIsSortedOnlyWithTheUsersYes) {
  ASSERT_TRUE(Lists().LoadBlackLists());
  const BlackListTable before = Table();
  struct Case {
    const char* what;
    std::vector<std::int32_t> serials;
  };
  const Case cases[] = {{"unsorted", {30, -10, 20}}, {"duplicates", {-10, 20, 20, 30}}};
  for (const Case& c : cases) {
    fs::path user = t.Dir / "unsorted.lst";
    WriteBytes(user, BlackListBuilder().OnDate(Ymd(2009, 2, 2)).Serials(c.serials).PadTo(1024).Build());

    t.Ui.Messages.clear();
    t.Ui.Answers = {MessageAnswer::Yes};  // C yes, D takes its default: No
    Lists().OpenUserBlackList(user);
    ASSERT_EQ(t.Ui.Messages.size(), 2u) << c.what;
    const Message& d = t.Ui.Messages[1];
    EXPECT_EQ(d.Icon, MessageIcon::Warning);
    EXPECT_EQ(d.DefaultButton, 2);
    EXPECT_EQ(d.Lines[4], "Источник этого файла: пользовательский файл.");
    EXPECT_EQ(Table().Source, before.Source) << c.what;
    EXPECT_EQ(Table().Entries, before.Entries) << c.what;
    EXPECT_EQ(Lists().SourceSummary(User), "") << c.what;

    t.Ui.Answers = {MessageAnswer::Yes, MessageAnswer::Yes};
    Lists().OpenUserBlackList(user);
    EXPECT_EQ(Lists().Source(), User) << c.what;
    EXPECT_NE(CheckSortOrder(BlackListEntries(Table().Entries)), SortOrder::NotAscending) << c.what;
    for (std::int32_t serial : {-10, 20, 30}) EXPECT_TRUE(Lists().IsBlackListed(serial)) << c.what;
    EXPECT_FALSE(Lists().IsBlackListed(25)) << c.what;
    EXPECT_EQ(Lists().SourceSummary(User), "2009-02-02/" + std::to_string(Lists().BlackListLength()));
    ASSERT_TRUE(Lists().LoadBlackLists());
  }
}

TEST_F(BlackListTest, RefusedAutomaticListLeavesNoSummaryBehind) {
  WriteBytes(ProgramFolderList(),
             BlackListBuilder().OnDate(Ymd(2009, 1, 1)).Serials({5, 4}).PadTo(1024).Build());
  ASSERT_TRUE(Lists().LoadBlackLists());  // D takes its default: No
  ASSERT_EQ(t.Ui.Messages.size(), 1u);
  EXPECT_EQ(t.Ui.Messages[0].Lines[4], "Источник этого файла: папка программы.");
  EXPECT_EQ(Lists().Source(), Built);
  EXPECT_EQ(Lists().SourceSummary(Folder), "");

  t.Ui.Answers = {MessageAnswer::Yes};
  ASSERT_TRUE(Lists().LoadBlackLists());
  EXPECT_EQ(Lists().Source(), Folder);
  EXPECT_EQ(Lists().SourceSummary(Folder), "2009-01-01/203");
}

TEST_F(BlackListTest, SourceNames) {
  EXPECT_EQ(BlackList::SourceName(Built), "встроенный файл black.lst");
  EXPECT_EQ(BlackList::SourceName(Antivirus), "установленный антивирус");
  EXPECT_EQ(BlackList::SourceName(Folder), "папка программы");
  EXPECT_EQ(BlackList::SourceName(User), "пользовательский файл");
  EXPECT_EQ(BlackList::SourceName(BlackListSource::SourceNone), "");
  EXPECT_EQ(BlackList::SourceName(static_cast<BlackListSource>(5)), "");
  EXPECT_EQ(Lists().CurrentSourceName(), "");
}

TEST_F(BlackListTest, EnvironmentReportLines) {
  ASSERT_TRUE(Lists().LoadBlackLists());
  std::vector<std::string> expected = {
      "Дата черного списка:\t5 ноября 2008г.",
      "Текущая системная дата:\t20 ноября 2008г.",
      "Источник черного списка:\tвстроенный файл black.lst",
      "Ключей в черном списке:\t203",
      "",
      "Все источники черного списка:",
      "встроенный файл black.lst\t2008-11-05/203",
      "установленный антивирус\t          <нет>",
      "папка программы\t\t          <нет>",
      "пользовательский файл\t          <нет>",
  };
  EXPECT_EQ(Lists().EnvironmentLines(), expected);
  EXPECT_EQ(Lists().ProposedSaveName(), "black_2008-11-05");
}

// ---------------------------------------------------------------- saving

TEST_F(BlackListTest, TextSaveWritesTheWholeTableInWindows1251) {
  std::vector<std::int32_t> serials = {-1,    0,     1,     0x10,  0xC319, 0x7FFFFFFF, 0x100, 0x200,
                                       0x300, 0x400, 0x500, 0x600, 0x700,  0x800,      0x900, 0xA00};
  std::sort(serials.begin(), serials.end());
  Lists().SetBuiltInImage(builtIn_ = BlackListBuilder().Serials(serials).Count(49945).Build());
  ASSERT_TRUE(Lists().LoadBlackLists());
  fs::path target = t.Dir / "out" / "list.txt";
  fs::create_directories(target.parent_path());
  WriteBytes(target, std::vector<std::uint8_t>(5000, 'x'));  // an older, longer file

  Lists().SaveBlackListAsText(target);
  const std::string expected =
      "Черный список Лаборатории Касперского\r\n"
      "Дата списка:\t5 ноября 2008г.\r\n"
      "Длина списка:\t17\r\n"
      "\r\n"
      "0000C319 FFFFFFFF 00000000 00000001 00000010 00000100 00000200 00000300\r\n"
      "00000400 00000500 00000600 00000700 00000800 00000900 00000A00 0000C319\r\n"
      "7FFFFFFF\r\n";
  std::vector<std::uint8_t> written = ReadAll(target);
  std::string cp1251 = Utf8ToCp1251(expected);
  EXPECT_EQ(std::string(written.begin(), written.end()), cp1251);
  // "Черный" in Windows-1251, not UTF-8.
  ASSERT_GE(written.size(), 6u);
  EXPECT_EQ(std::vector<std::uint8_t>(written.begin(), written.begin() + 6),
            (std::vector<std::uint8_t>{0xD7, 0xE5, 0xF0, 0xED, 0xFB, 0xE9}));

  ASSERT_EQ(t.Ui.Messages.size(), 1u);
  EXPECT_EQ(t.Ui.Messages[0].Icon, MessageIcon::Question);
  EXPECT_EQ(t.Ui.Messages[0].Lines, (std::vector<std::string>{"Файл черного списка сохранен успешно.",
                                                              "Открыть его в текстовом редакторе?"}));
  EXPECT_EQ(t.Os.Opened, std::vector<std::filesystem::path>{target});

  t.Ui.Answers = {MessageAnswer::No};
  Lists().SaveBlackListAsText(target);
  EXPECT_EQ(t.Os.Opened.size(), 1u);
}

TEST_F(BlackListTest, TextSaveLineBreaks) {
  for (std::size_t count : {0u, 7u, 8u, 9u}) {
    std::vector<std::int32_t> serials(count);
    for (std::size_t i = 0; i < count; ++i) serials[i] = static_cast<std::int32_t>(i + 1);
    Lists().SetBuiltInImage(builtIn_ = BlackListBuilder().Serials(serials).Build());
    ASSERT_TRUE(Lists().LoadBlackLists());
    std::string text = Lists().BlackListText();
    std::string body = text.substr(text.find("\r\n\r\n") + 4);
    std::size_t elements = count + 1;
    std::size_t lines = (elements + 7) / 8;
    EXPECT_EQ(std::count(body.begin(), body.end(), '\n'), static_cast<long>(lines)) << count;
    EXPECT_EQ(body.size(), elements * 9 + lines) << count;  // 8 digits and a blank or CR, plus LF
    EXPECT_EQ(body.find(" \r"), std::string::npos) << count;
  }
}

TEST_F(BlackListTest, FailedTextSaveReportsAndKeepsWhatWasThere) {
  ASSERT_TRUE(Lists().LoadBlackLists());
  fs::path folder = t.Dir / "taken";
  fs::create_directories(folder / "inside");
  // The message names the file and why it failed.
  const std::pair<fs::path, std::string> cases[] = {
      {folder, "Причина: на месте файла находится папка, устройство или канал."},
      {t.Dir / "no" / "such" / "folder" / "list.txt", "Причина: папка не найдена."}};
  for (const auto& [target, reason] : cases) {
    t.Ui.Messages.clear();
    Lists().SaveBlackListAsText(target);
    ASSERT_EQ(t.Ui.Messages.size(), 1u);
    EXPECT_EQ(t.Ui.Messages[0].Icon, MessageIcon::Error);
    EXPECT_EQ(t.Ui.Messages[0].Lines,
              (std::vector<std::string>{"Возникли ошибки при сохранении", "файла черного списка.",
                                        PathText(target), reason}));
  }
  EXPECT_TRUE(fs::is_directory(folder / "inside"));
  EXPECT_TRUE(t.Os.Opened.empty());
}

TEST_F(BlackListTest, BinarySaveOfTheCarriedListWritesItsBytes) {
  ASSERT_TRUE(Lists().LoadBlackLists());
  fs::path target = t.Dir / "copy.txt";  // the name's extension plays no part
  WriteBytes(target, {1, 2, 3});
  Lists().SaveBlackListAsBinary(target);
  EXPECT_EQ(ReadAll(target), builtIn_);
  ASSERT_EQ(t.Ui.Messages.size(), 1u);
  EXPECT_EQ(t.Ui.Messages[0].Icon, MessageIcon::Information);
  EXPECT_EQ(t.Ui.Messages[0].Lines, std::vector<std::string>{"Файл черного списка сохранен успешно."});
}

TEST_F(BlackListTest, BinarySaveCopiesTheSourceFile) {
  std::vector<std::uint8_t> list = SoundBlackList(Ymd(2009, 5, 5), {1, 2});
  WriteBytes(ProgramFolderList(), list);
  ASSERT_TRUE(Lists().LoadBlackLists());
  ASSERT_EQ(Lists().Source(), Folder);
  fs::path target = t.Dir / "saved" / "black.lst";
  fs::create_directories(target.parent_path());
  Lists().SaveBlackListAsBinary(target);
  EXPECT_EQ(ReadAll(target), list);
  EXPECT_EQ(t.Ui.Messages.back().Lines, std::vector<std::string>{"Файл черного списка сохранен успешно."});
}

TEST_F(BlackListTest, BinarySaveOntoItsOwnSourceWritesNothing) {
  std::vector<std::uint8_t> list = SoundBlackList(Ymd(2009, 5, 5), {1, 2});
  WriteBytes(ProgramFolderList(), list);
  ASSERT_TRUE(Lists().LoadBlackLists());
  fs::path sameFile = t.Dir / "prog" / "." / "black.lst";
  fs::create_hard_link(ProgramFolderList(), t.Dir / "link.lst");
  // The same file typed relative to the working folder gives the same
  // answer. The working folder moves beside it: on Windows it may lie on
  // another drive, where no relative path leads.
  struct WorkingFolder {
    fs::path saved = fs::current_path();
    ~WorkingFolder() { fs::current_path(saved); }
  } restore;
  fs::current_path(t.Dir.path());
  const fs::path relative = fs::path("prog") / "black.lst";
  for (const fs::path& target : {ProgramFolderList(), sameFile, t.Dir / "link.lst", relative}) {
    SCOPED_TRACE(PathText(target));
    t.Ui.Messages.clear();
    Lists().SaveBlackListAsBinary(target);
    ASSERT_EQ(t.Ui.Messages.size(), 1u) << target;
    EXPECT_EQ(t.Ui.Messages[0].Icon, MessageIcon::Information);
    EXPECT_EQ(t.Ui.Messages[0].Lines, (std::vector<std::string>{"Попытка скопировать файл сам в себя.",
                                                                "Можете считать ее успешной :)"}));
    EXPECT_EQ(ReadAll(ProgramFolderList()), list);
  }
}

TEST_F(BlackListTest, BinarySaveWithoutItsSourceKeepsTheTarget) {
  WriteBytes(ProgramFolderList(), SoundBlackList(Ymd(2009, 5, 5), {1, 2}));
  ASSERT_TRUE(Lists().LoadBlackLists());
  fs::remove(ProgramFolderList());
  fs::path target = t.Dir / "keep.lst";
  WriteBytes(target, {9, 9, 9, 9});
  Lists().SaveBlackListAsBinary(target);
  ASSERT_EQ(t.Ui.Messages.size(), 1u);
  EXPECT_EQ(t.Ui.Messages[0].Icon, MessageIcon::Error);
  EXPECT_EQ(t.Ui.Messages[0].Lines, (std::vector<std::string>{"Ошибка сохранения файла черного списка:",
                                                              "файл-источник отсутствует."}));
  EXPECT_EQ(ReadAll(target), (std::vector<std::uint8_t>{9, 9, 9, 9}));
}

TEST_F(BlackListTest, FailedBinarySaveReports) {
  ASSERT_TRUE(Lists().LoadBlackLists());
  const fs::path target = t.Dir / "no" / "such" / "black.lst";
  Lists().SaveBlackListAsBinary(target);
  ASSERT_EQ(t.Ui.Messages.size(), 1u);
  EXPECT_EQ(t.Ui.Messages[0].Icon, MessageIcon::Error);
  EXPECT_EQ(t.Ui.Messages[0].Lines,
            (std::vector<std::string>{"Возникли ошибки при сохранении", "файла черного списка.",
                                      PathText(target), "Причина: папка не найдена."}));
}

}  // namespace
}  // namespace vostrel

/*
 * Turns command line text into tokens, applies them to the startup values and settings, and checks
 * what is left afterwards. Text goes through CommandLineParser, which splits it and strips quotes;
 * ApplyCommandLine then acts on the switches and shows the usage message when it refuses the line.
 * JoinArguments works the other way: it makes one text of arguments already split, and that text
 * must parse back to the same folder. Each case builds its own program or parser, so nothing
 * carries over between cases.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "app/CommandLine.h"
#include "shared/Paths.h"
#include "support/Fakes.h"

namespace vostrel {
namespace {

// Set before each table case, so a line that leaves the folder alone can be told from one that
// sets it.
constexpr const char* kDefaultFolder = "/opt/vostrel/Keys";

struct ApplyCase {
  const char* line;
  // Also fixes the number of messages: none when true, exactly one, the usage, when false.
  bool goesOn;
  std::string folder;  // StartKeyFolder afterwards
  bool folderGiven;
  bool altNames;
};

// GoogleTest finds this by argument-dependent lookup, so it has to stay in the namespace of
// ApplyCase. The brackets make leading and trailing blanks visible in a failure.
void PrintTo(const ApplyCase& c, std::ostream* os) { *os << '[' << c.line << ']'; }

class ApplyCommandLineTest : public ::testing::TestWithParam<ApplyCase> {};

TEST_P(ApplyCommandLineTest, SetsFolderAndModeOrShowsUsage) {
  const ApplyCase& c = GetParam();
  test::TestProgram t;
  t->Startup.StartKeyFolder = kDefaultFolder;
  t->Settings.UseAltNames = false;

  const bool goesOn = ApplyCommandLine(t->Startup, t->Settings, t.Ui, c.line);

  EXPECT_EQ(goesOn, c.goesOn);
  EXPECT_EQ(PathUtf8(t->Startup.StartKeyFolder), c.folder);
  EXPECT_EQ(t->Startup.StartFolderGiven, c.folderGiven);
  EXPECT_EQ(t->Settings.UseAltNames, c.altNames);
  // An ASSERT, since the title check below indexes the first message.
  ASSERT_EQ(t.Ui.Messages.size(), c.goesOn ? 0u : 1u);
  if (!c.goesOn) {
    EXPECT_EQ(t.Ui.Messages[0].Title, "Vostrel v0.34");
  }
}

// Columns follow ApplyCase: line, goesOn, folder, folderGiven, altNames. The line with blanks
// around -usealtnames and -targetdir=x gives two tokens, so the folder is x and both flags are
// true. In "C:\Keys' the single quote is ordinary text inside double quotes, so the quote stays
// open and the defaults remain.
const ApplyCase kApplyCases[] = {
    {"", true, kDefaultFolder, false, false},
    {"    ", true, kDefaultFolder, false, false},
    {R"(-targetdir="C:\Папка с ключами")", true, R"(C:\Папка с ключами)", true, false},
    {R"(/TARGETDIR:'C:\Папка с ключами')", true, R"(C:\Папка с ключами)", true, false},
    {R"(-targetdir=C:\Keys)", true, R"(C:\Keys)", true, false},
    {R"(-targetdir:C:\Keys)", true, R"(C:\Keys)", true, false},
    {R"(-targetdir="C:\Keys")", true, R"(C:\Keys)", true, false},
    {R"(-TargetDir:"C:\Keys")", true, R"(C:\Keys)", true, false},
    // Only the first separator splits; the rest belongs to the folder.
    {R"(-targetdir=C:\a=b:c)", true, R"(C:\a=b:c)", true, false},
    // Inside backticks the other quote characters are ordinary.
    {"-targetdir=`my 'odd' \"keys\"`", true, "my 'odd' \"keys\"", true, false},
    // Quotes that close inside the value are not a surrounding pair.
    {"-targetdir='a b'c", true, "'a b'c", true, false},
    {"-targetdir=keys", true, "keys", true, false},
    {"-usealtnames", true, kDefaultFolder, false, true},
    {"/USEALTNAMES=no", true, kDefaultFolder, false, true},  // a value is ignored
    {"   -usealtnames    -targetdir=x   ", true, "x", true, true},
    {"-targetdir=a -targetdir=b", true, "b", true, false},
    // A quoted whole token is no switch.
    {R"("-targetdir=C:\Папка с ключами")", false, kDefaultFolder, false, false},
    {R"(-targetdir="C:\Keys)", false, kDefaultFolder, false, false},
    {R"(-targetdir="C:\Keys')", false, kDefaultFolder, false, false},
    {"-targetdir=", false, kDefaultFolder, false, false},
    {"-targetdir", false, kDefaultFolder, false, false},
    {"-targetdir=\"\"", false, kDefaultFolder, false, false},
    {"-?", false, kDefaultFolder, false, false},
    {"/help", false, kDefaultFolder, false, false},
    {"-", false, kDefaultFolder, false, false},
    {"keys", false, kDefaultFolder, false, false},
    // Every token is applied before the verdict; one bad token still ends it.
    {"-targetdir=a -usealtnames bogus", false, "a", true, true},
    // An open quote ends it before anything is applied.
    {"-usealtnames -targetdir=\"a", false, kDefaultFolder, false, false},
};

INSTANTIATE_TEST_SUITE_P(Lines, ApplyCommandLineTest, ::testing::ValuesIn(kApplyCases));

// The text is compared whole, tabs and line ends included, so any change of wording has to be made
// here too. The switch -usealtnames is accepted but not named in it.
TEST(CommandLine, UsageMessage) {
  test::TestProgram t;
  ShowUsage(t.Ui);
  ASSERT_EQ(t.Ui.Messages.size(), 1u);
  const Message& m = t.Ui.Messages[0];
  EXPECT_EQ(m.Icon, MessageIcon::Information);
  EXPECT_EQ(m.Buttons, MessageButtons::Ok);
  EXPECT_EQ(m.Title, "Vostrel v0.34");
  EXPECT_EQ(m.Text(),
            "Использование параметров командной строки:\r\n"
            "\r\n"
            "\"Vostrel.exe\" [-targetdir=\"C:\\Папка с ключами\"] [-?]\r\n"
            "\r\n"
            "targetdir\t- искать ключи в указанной папке\r\n"
            "?\t- показать это сообщение");
}

TEST(CommandLine, TokensAndTheirFields) {
  CommandLineParser parser;
  ASSERT_TRUE(parser.ParseCommandLine(R"(  -a  /Name:"x y"  plain   -=v "q 1" /k=  -x:'it'  )"));
  // Name keeps its letter case and drops the prefix, Value loses its surrounding quotes, and Text
  // stays as typed. For -x:'it' that gives x, it and -x:'it'. HasValue tells /k=, whose value is
  // empty, from -a, which has none. A token such as -=v is still a switch, with an empty name.
  struct Want {
    bool isSwitch;
    const char* name;
    bool hasValue;
    const char* value;
    const char* text;
  };
  const std::vector<Want> want = {
      {true, "a", false, "", "-a"},       {true, "Name", true, "x y", R"(/Name:"x y")"},
      {false, "", false, "", "plain"},    {true, "", true, "v", "-=v"},
      {false, "", false, "", R"("q 1")"}, {true, "k", true, "", "/k="},
      {true, "x", true, "it", "-x:'it'"},
  };
  // Equal sizes are required first because the loop indexes both lists.
  ASSERT_EQ(parser.CommandArgs.size(), want.size());
  for (std::size_t i = 0; i < want.size(); ++i) {
    SCOPED_TRACE(want[i].text);
    const CommandArg& a = parser.CommandArgs[i];
    EXPECT_EQ(a.IsSwitch, want[i].isSwitch);
    EXPECT_EQ(a.Name, want[i].name);
    EXPECT_EQ(a.HasValue, want[i].hasValue);
    EXPECT_EQ(a.Value, want[i].value);
    EXPECT_EQ(a.Text, want[i].text);
  }
}

TEST(CommandLine, OpenQuoteLosesItsTokenAndFailsAndNextParseStartsAfresh) {
  // The quote after -b= swallows the rest of the line, -c included, so only -a is kept. The second
  // parse must clear the list, or -a would still stand before -z.
  CommandLineParser parser;
  EXPECT_FALSE(parser.ParseCommandLine("-a -b=\"x y -c"));
  ASSERT_EQ(parser.CommandArgs.size(), 1u);
  EXPECT_EQ(parser.CommandArgs[0].Text, "-a");

  EXPECT_TRUE(parser.ParseCommandLine("-z"));
  ASSERT_EQ(parser.CommandArgs.size(), 1u);
  EXPECT_EQ(parser.CommandArgs[0].Name, "z");
}

TEST(CommandLine, EmptyTextReadsTheProgramsOwnArguments) {
  // The text given to the constructor takes the place of the program's own arguments. Empty text
  // falls back to it; any other text is parsed instead and replaces the earlier tokens.
  CommandLineParser parser("-usealtnames -targetdir=k");
  ASSERT_TRUE(parser.ParseCommandLine(""));
  ASSERT_EQ(parser.CommandArgs.size(), 2u);
  EXPECT_EQ(parser.CommandArgs[1].Value, "k");
  ASSERT_TRUE(parser.ParseCommandLine("-other"));
  ASSERT_EQ(parser.CommandArgs.size(), 1u);
  EXPECT_EQ(parser.CommandArgs[0].Name, "other");
}

TEST(CommandLine, StripQuotesRemovesOneEqualSurroundingPair) {
  // Only the two ends count: "a"b" becomes a"b, and a doubled pair loses just its outer one. A
  // lone quote stays, since one character can't be both ends of a pair, and aa stays because equal
  // ends must also be quotes.
  const std::vector<std::pair<std::string, std::string>> cases = {
      {"\"a\"", "a"},       {"'a'", "a"}, {"`a`", "a"},     {"\"\"a\"\"", "\"a\""},
      {"\"\"", ""},         {"\"", "\""}, {"\"a'", "\"a'"}, {"x\"a\"", "x\"a\""},
      {"\"a\"b\"", "a\"b"}, {"aa", "aa"}, {"", ""},         {"\"Папка\"", "Папка"},
  };
  for (const auto& [in, out] : cases) EXPECT_EQ(StripQuotes(in), out) << in;
}

TEST(CommandLine, CharacterSets) {
  // UTF-32 makes each element one whole character, the Cyrillic letter included. The letters, the
  // blank and the backslash belong to none of the three sets.
  const std::u32string all = U"\"'`-/:=a \\Я";
  const std::u32string quotes = U"\"'`", prefixes = U"-/", separators = U":=";
  for (char32_t c : all) {
    EXPECT_EQ(IsCharOf(c, CharSet::Quotes), quotes.find(c) != std::u32string::npos);
    EXPECT_EQ(IsCharOf(c, CharSet::SwitchPrefixes), prefixes.find(c) != std::u32string::npos);
    EXPECT_EQ(IsCharOf(c, CharSet::ValueSeparators), separators.find(c) != std::u32string::npos);
  }
}

TEST(CommandLine, JoinedArgumentsKeepTheFolderTheShellHandedOver) {
  // Arguments come already split by the shell; joining must not let a blank
  // or a quote in a folder name break the folder apart.
  const std::vector<std::string> folders = {
      "/home/u/Keys", "/home/u/My Keys", "/home/u/it's mine", "/a/\"b\" c", "/a/`b` 'c' d", "Папка с ключами",
  };
  for (const std::string& folder : folders) {
    // The two prefixes cover both switch characters and both separators. If /home/u/My Keys broke
    // at its blank, Keys would be left as a token that is no switch, and ApplyCommandLine would
    // return false.
    for (const char* prefix : {"-targetdir=", "/TARGETDIR:"}) {
      SCOPED_TRACE(prefix + folder);
      test::TestProgram t;
      const std::string joined = JoinArguments({"-usealtnames", prefix + folder});
      EXPECT_TRUE(ApplyCommandLine(t->Startup, t->Settings, t.Ui, joined)) << joined;
      // Quotes that belong to the folder name itself, as in /a/"b" c, must come back unchanged.
      EXPECT_EQ(PathUtf8(t->Startup.StartKeyFolder), folder);
      EXPECT_TRUE(t->Settings.UseAltNames);
    }
  }
}

TEST(CommandLine, JoinedArgumentsStillRefuseWhatIsNoSwitch) {
  // Joining may protect blanks but must not turn a plain argument into a switch: my keys is
  // refused whole just as it would be in pieces.
  for (const std::vector<std::string>& argv : std::vector<std::vector<std::string>>{
           {"my keys"}, {"-targetdir=x", "keys"}, {"-?"}, {"-targetdir="}}) {
    test::TestProgram t;
    EXPECT_FALSE(ApplyCommandLine(t->Startup, t->Settings, t.Ui, JoinArguments(argv))) << JoinArguments(argv);
  }
  EXPECT_EQ(JoinArguments({}), "");
  // Empty arguments are dropped together with their separating blanks.
  EXPECT_EQ(JoinArguments({"", "-usealtnames", ""}), "-usealtnames");
}

}  // namespace
}  // namespace vostrel

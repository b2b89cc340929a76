// vostrel-cli end to end: the binary run on fixture folders, the same on
// every system.
#include <algorithm>
#include <chrono>
#include <fstream>
#include <map>
#include <nlohmann/json.hpp>
#include <string>
#include <thread>

#include "CliFixture.h"
#include "shared/Paths.h"
#include "shared/Text.h"
#include "support/BlackListBuilder.h"
#include "support/KeyBuilder.h"

namespace vostrel::test {
namespace {

namespace fs = std::filesystem;
using nlohmann::json;

// The longest name of a key, one letter repeated, that the file system of
// folder takes: its limit is in bytes on Linux (two for a Cyrillic letter)
// and in UTF-16 units on Windows, and Wine adds the one of the file system
// below it.
std::string LongestKeyName(const fs::path& folder, const std::string& letter) {
  auto name = [&](std::size_t letters) {
    std::string text;
    for (std::size_t i = 0; i < letters; ++i) text += letter;
    return text + ".key";
  };
  auto taken = [&](std::size_t letters) {
    const fs::path probe = folder / PathFromUtf8(name(letters));
    const bool made = std::ofstream(probe).is_open();
    std::error_code ec;
    fs::remove(probe, ec);
    return made;
  };
  std::size_t fits = 1, fails = 400;
  while (fails - fits > 1) {
    const std::size_t middle = (fits + fails) / 2;
    (taken(middle) ? fits : fails) = middle;
  }
  return name(fits);
}

TEST_F(CliTest, InfoJsonCarriesEveryFieldOfTheKey) {
  KeyFields k;
  k.Serial = "0038-000123-0A0B0C0D";
  k.ExpiresOn = KeyDate{2009, 6, 30};
  k.LicenceType = 3;
  k.LicenceCount = 10;
  fs::path key = WriteKey(dir / "a.key", k);
  fs::path text = dir / "notes.key";
  std::ofstream(text) << std::string(300, 'x');

  Result r = Run({"--json", "info", U8(key), U8(text)});
  ASSERT_EQ(r.Status, 0) << r.Err;
  nlohmann::ordered_json all = nlohmann::ordered_json::parse(r.Out);
  EXPECT_EQ(r.Out, all.dump(2) + "\n") << "laid out as nlohmann lays it out";
  ASSERT_EQ(all.size(), 2u);
  const nlohmann::ordered_json& j = all[0];
  const char* fields[] = {
      "Path",        "FileSize",    "ParseOk",         "IsKeyFile",     "Digest",
      "SerialText",  "SerialHex",   "SerialNumber",    "ProductMajor",  "ProductMinor",
      "ProductId",   "ProductName", "ShortName",       "IsHomeProduct", "IdentifiedByName",
      "CreatedOn",   "ExpiresOn",   "EffectiveExpiry", "ValidityDays",  "LicenceCount",
      "LicenceType", "NfrBasis",    "LicenceTypeText", "ZeroSection",   "State",
      "Ignored",     "NewFileName", "SubFolder",       "ReportText"};
  std::vector<std::string> keys;
  for (auto it = j.begin(); it != j.end(); ++it) keys.push_back(it.key());
  EXPECT_EQ(keys, std::vector<std::string>(std::begin(fields), std::end(fields)));

  EXPECT_TRUE(j["ParseOk"].get<bool>());
  EXPECT_EQ(j["SerialHex"], "0A0B0C0D");
  EXPECT_EQ(j["SerialNumber"], 0x0A0B0C0D);
  EXPECT_EQ(j["ProductId"], "1230-851");
  EXPECT_EQ(j["ExpiresOn"], "2009-06-30");
  EXPECT_EQ(j["EffectiveExpiry"], "2009-07-02");
  EXPECT_EQ(j["LicenceType"], 3);
  EXPECT_EQ(j["State"], 1);
  EXPECT_EQ(j["Digest"].get<std::string>().size(), 32u);
  EXPECT_NE(j["ReportText"].get<std::string>().find("\r\n"), std::string::npos);
  EXPECT_EQ(j["NewFileName"].get<std::string>().rfind("\xD0\xA2RIAL_KIS7_2009-07-02=365_x10_0A0B0C0D", 0), 0u)
      << j["NewFileName"];

  const nlohmann::ordered_json& t = all[1];
  EXPECT_EQ(t["State"], 0);
  EXPECT_EQ(t["Digest"], "");
  EXPECT_EQ(t["CreatedOn"], "1900-01-01");
}

// Files past 2 GB and past 4 GB (sparse: no disk used): sizes that a 32-bit
// count, signed or not, would cut or wrap.
TEST_F(CliTest, SizesPastTwoGigabytesAreShownWhole) {
  for (const std::uintmax_t size : {3ull << 30, (4ull << 30) + 17}) {
    SCOPED_TRACE(size);
    const fs::path big = dir / "big.key";
    std::ofstream(big) << "KLsw";
    fs::resize_file(big, size);
    Result j = Run({"--json", "info", U8(big)});
    ASSERT_EQ(j.Status, 0) << j.Err;
    EXPECT_EQ(json::parse(j.Out)[0]["FileSize"].get<std::uintmax_t>(), size);
    Result text = Run({"info", U8(big)});
    EXPECT_TRUE(Contains(text.Out, "Размер файла, байт:\t" + std::to_string(size) + "\n")) << text.Out;
    fs::remove(big);
  }
}

TEST_F(CliTest, InfoTextIsTheReportWithLineFeeds) {
  fs::path key = WriteKey(dir / "a.key", KeyFields{});
  Result r = Run({"info", U8(key)});
  ASSERT_EQ(r.Status, 0) << r.Err;
  EXPECT_EQ(r.Out.find('\r'), std::string::npos);
  EXPECT_NE(r.Out.find("Новое имя файла:"), std::string::npos);
}

TEST_F(CliTest, InfoOfAMissingFileFinishesWithErrors) {
  Result r = Run({"info", U8(dir / "gone.key")});
  EXPECT_EQ(r.Status, 2);
}

// Names in letters that no single ANSI code page holds (Cyrillic and Greek)
// typed on the command line: every command finds the files they name, and
// shows them as they were typed.
TEST_F(CliTest, NamesInAnyLettersOnTheCommandLine) {
  const fs::path folder = dir.path() / PathFromUtf8("Ключи Ω");
  const fs::path key = WriteKey(folder / PathFromUtf8("ключ λ.key"), TypicalKey(1));
  const fs::path ini = dir.path() / PathFromUtf8("настройки.ini");
  std::ofstream(ini).close();

  Result info = Run({"--ini", U8(ini), "--json", "info", U8(key)});
  ASSERT_EQ(info.Status, 0) << info.Err;
  EXPECT_EQ(json::parse(info.Out)[0]["Path"], U8(key));
  EXPECT_TRUE(json::parse(info.Out)[0]["ParseOk"].get<bool>());

  const fs::path copy = folder / PathFromUtf8("копия Ω.key");
  Result unsign = Run({"--ini", U8(ini), "unsign", U8(key), U8(copy)});
  EXPECT_EQ(unsign.Status, 0) << unsign.Err;
  EXPECT_EQ(Slurp(copy).size(), Slurp(key).size());

  const fs::path list = folder / PathFromUtf8("список Ω.txt");
  Result save = Run({"--ini", U8(ini), "blacklist", "--save-text", U8(list)});
  EXPECT_EQ(save.Status, 0) << save.Err;
  EXPECT_TRUE(fs::is_regular_file(list));

  Result sort = Run({"--ini", U8(ini), "--json", "sort", U8(folder)});
  ASSERT_EQ(sort.Status, 0) << sort.Err;
  const json j = json::parse(sort.Out);
  EXPECT_EQ(j["KeysFound"], 2);
  const fs::path sorted = PathOf(j["SortedFolder"]);
  EXPECT_EQ(sorted.parent_path(), folder);
  for (const json& item : j["Items"])
    EXPECT_EQ(Slurp(sorted / PathOf(item["NewPath"])), Slurp(folder / PathOf(item["CurrentPath"])));
}

// What the tool writes to a pipe or a file is UTF-8 with LF line ends on
// every system, on stdout and on stderr: a script reads the same bytes
// whatever ran the tool.
TEST_F(CliTest, TextOnAPipeIsUtf8WithLineFeeds) {
  const fs::path key = WriteKey(dir.path() / PathFromUtf8("Ключи") / PathFromUtf8("ключ.key"), TypicalKey(1));
  Result info = Run({"info", U8(key)});
  ASSERT_EQ(info.Status, 0) << info.Err;
  EXPECT_TRUE(Contains(info.Out, "Новое имя файла:")) << info.Out;
  EXPECT_EQ(info.Out.find('\r'), std::string::npos);

  const fs::path missing = dir.path() / PathFromUtf8("нет такого.lst");
  Result refused = Run({"--blacklist", U8(missing), "blacklist"});
  EXPECT_EQ(refused.Status, 1);
  EXPECT_EQ(refused.Err, "--blacklist: no such file: " + U8(missing) + "\n");
}

TEST_F(CliTest, BlackListTakesTheUsersNewerListAndSavesIt) {
  BlackListBuilder list;
  list.OnDate(Ymd(2008, 11, 5)).Serials({5, 10, 20}).PadTo(1024);
  list.Write(dir / "black.lst");
  Result r =
      Run({"--json", "--blacklist", U8(dir / "black.lst"), "blacklist", "--save-text", U8(dir / "out.txt")});
  ASSERT_EQ(r.Status, 0) << r.Err;
  json j = json::parse(r.Out);
  EXPECT_EQ(r.Out, nlohmann::ordered_json::parse(r.Out).dump(2) + "\n") << "laid out as nlohmann lays it out";
  EXPECT_EQ(j["Date"], "2008-11-05");
  EXPECT_EQ(j["Source"], 4);
  EXPECT_EQ(j["Length"], static_cast<int>(list.Table().size()));
  EXPECT_EQ(j["SourcePath"], U8(dir / "black.lst"));
  EXPECT_EQ(j["SourceSummaries"].size(), 4u);
  EXPECT_TRUE(fs::exists(dir / "out.txt"));

  Result text = Run({"blacklist"});
  EXPECT_EQ(text.Status, 0);
  EXPECT_EQ(text.Out.rfind("Дата черного списка:", 0), 0u) << text.Out;
}

TEST_F(CliTest, UnsignWritesACopyAndRefusesWhatItMustNot) {
  fs::path key = WriteKey(dir / "k" / "a.key", KeyFields{});
  const std::string original = Slurp(key);

  Result ok = Run({"unsign", U8(key), U8(dir / "copy.key")});
  EXPECT_EQ(ok.Status, 0) << ok.Err;
  EXPECT_NE(ok.Err.find("Неподписанная копия ключа успешно создана."), std::string::npos);
  EXPECT_EQ(Slurp(dir / "copy.key").size(), original.size());

  struct Case {
    fs::path Key;
    fs::path Target;
    const char* Message;
  };
  fs::create_hard_link(key, dir / "k" / "hard.key");
  std::ofstream(dir / "plain.key") << std::string(400, 'p');
  fs::path copy = dir / "copy.key";
  Case cases[] = {
      {key, dir / "k" / "." / "a.key", "поверх оригинального"},
      {key, dir / "k" / "hard.key", "поверх оригинального"},
      {dir / "plain.key", dir / "out1.key", "Файл не является ключом."},
      {copy, dir / "out2.key", "Неизвестный (устаревший?) формат ключа."},
  };
  for (const Case& c : cases) {
    Result r = Run({"unsign", U8(c.Key), U8(c.Target)});
    EXPECT_EQ(r.Status, 1) << U8(c.Target);
    EXPECT_NE(r.Err.find(c.Message), std::string::npos) << r.Err;
  }
  EXPECT_EQ(Slurp(key), original);
  EXPECT_FALSE(fs::exists(dir / "out1.key"));
  EXPECT_FALSE(fs::exists(dir / "out2.key"));
}

// The unsigned copy and both black list saves to a target of the longest
// name the file system takes, in Latin and in Cyrillic letters, first new
// and then over the earlier copy: the folder then holds the target alone.
TEST_F(CliTest, SavesTakeTheLongestNames) {
  const fs::path key = WriteKey(dir / "a.key", KeyFields{});
  const std::string original = Slurp(key);
  BlackListBuilder list;
  list.OnDate(Ymd(2008, 11, 5)).Serials({5, 10, 20}).PadTo(1024);
  const fs::path listFile = dir / "black.lst";
  list.Write(listFile);
  const std::string listBytes = Slurp(listFile);
  const fs::path out = dir / "out";
  fs::create_directories(out);
  const std::vector<std::string> names = {LongestKeyName(out, "k"), LongestKeyName(out, "Я")};
  enum class Save { UnSigned, Text, Binary };
  for (Save save : {Save::UnSigned, Save::Text, Save::Binary}) {
    for (const std::string& name : names) {
      SCOPED_TRACE(std::to_string(static_cast<int>(save)) + " " + name);
      fs::remove_all(out);
      fs::create_directories(out);
      const fs::path target = out / PathFromUtf8(name);
      for (int round = 0; round < 2; ++round) {
        std::vector<std::string> args;
        switch (save) {
          case Save::UnSigned: args = {"unsign", U8(key), U8(target)}; break;
          case Save::Text:
            args = {"--blacklist", U8(listFile), "blacklist", "--save-text", U8(target)};
            break;
          case Save::Binary:
            args = {"--blacklist", U8(listFile), "blacklist", "--save-binary", U8(target)};
            break;
        }
        Result r = Run(args);
        EXPECT_EQ(r.Status, 0) << r.Err;
        const std::string written = Slurp(target);
        switch (save) {
          case Save::UnSigned:
            EXPECT_EQ(written.size(), original.size());
            EXPECT_NE(written, original);
            break;
          case Save::Text:
            EXPECT_EQ(written.rfind(Utf8ToCp1251("Черный список Лаборатории Касперского\r\n"), 0), 0u);
            break;
          case Save::Binary: EXPECT_EQ(written, listBytes); break;
        }
        EXPECT_EQ(NamesIn(out), std::vector<std::string>{name});
      }
    }
  }
  EXPECT_EQ(Slurp(key), original);
}

// A sort killed outright (SIGKILL, TerminateProcess: no chance to clean
// up) at several moments, from the scan to the read-me: whatever
// the moment, the sorted folder holds only whole keys, each byte for byte
// the source the finished run puts there, the folders on their way, and a
// whole read-me or none; no temporary file anywhere; the key folder as it
// was. The moments come from a finished run that was watched: when its
// sorted folder appeared (as the reading pass, which writes keys into it,
// began) and when it ended. Where
// a moment misses its pass (a busy machine), the test still checks what the
// kill left. On Windows, a hidden ".*.tmp" file left behind is a pending
// file of the file layer that was created but not (or no longer) marked
// for deletion when the kill came.
TEST_F(CliTest, AKilledSortLeavesOnlyWholeKeys) {
  using Clock = std::chrono::steady_clock;
  const fs::path keys = dir / "keys";
  WriteKeyTree(keys, 1000);
  fs::permissions(keys / "f0" / "0.key", fs::perms::owner_read);
  const std::map<std::string, SourceEntry> sourceBefore = SourceState(keys);
  const std::vector<std::string> args = WithDefaults({"--json", "sort", U8(keys)});

  // Waits until the sorted folder appears or the run ends.
  auto awaitSortedFolder = [&](Child& run) {
    while (SortedFolderIn(keys).empty() && run.Running())
      std::this_thread::sleep_for(std::chrono::microseconds(100));
  };

  // The finished run: its moments, where every key goes, and its read-me.
  // Its end includes the program's exit, which may take as long as the
  // writing itself under the sanitizers; the moments below allow for it.
  const Clock::time_point started = Clock::now();
  Child whole(CliProgram(), args);
  awaitSortedFolder(whole);
  const Clock::duration untilFolder = Clock::now() - started;
  while (whole.Running()) std::this_thread::sleep_for(std::chrono::microseconds(200));
  const Clock::duration writing = Clock::now() - started - untilFolder;
  const Result r = whole.Finish();
  ASSERT_EQ(r.Status, 0) << r.Err;
  const FinishedSort finished = FinishedSort::From(json::parse(r.Out), keys);
  ASSERT_EQ(finished.Expected.size(), 1000u);
  ASSERT_FALSE(finished.ReadMe.empty());

  struct Moment {
    const char* name;
    bool atFolder;              // wait for the sorted folder first
    Clock::duration wait = {};  // then wait this long
  };
  const Moment moments[] = {
      {"in the scan", false, untilFolder / 2},      {"as the first keys are written", true},
      {"early in the writing", true, writing / 10}, {"later in the writing", true, writing / 4},
      {"near the read-me", true, writing * 2 / 5},
  };
  for (const Moment& m : moments) {
    Child run(CliProgram(), args);
    if (m.atFolder) awaitSortedFolder(run);
    std::this_thread::sleep_for(m.wait);
    run.Kill();
    run.Finish();
    finished.CheckWhatIsLeft(m.name);
  }
  EXPECT_TRUE(SourceState(keys) == sourceBefore);
}

TEST_F(CliTest, SortJsonReportsTheRunAndTheItems) {
  fs::path keys = dir / "keys";
  KeyFields working;
  working.ExpiresOn = KeyDate{2009, 10, 1};
  WriteKey(keys / "a.key", working);
  WriteKey(keys / "sub" / "copy.key", working);
  KeyFields expired = TypicalKey(2);
  expired.ExpiresOn = KeyDate{2007, 1, 1};
  WriteKey(keys / "old.key", expired);
  std::ofstream(keys / "text.key") << std::string(300, 't');

  Result r = Run({"--json", "sort", U8(keys)});
  ASSERT_EQ(r.Status, 0) << r.Err;
  json j = json::parse(r.Out);
  EXPECT_EQ(r.Out, nlohmann::ordered_json::parse(r.Out).dump(2) + "\n") << "laid out as nlohmann lays it out";
  EXPECT_EQ(j["KeysFound"], 4);
  EXPECT_EQ(j["UniqueKeys"], 2);
  EXPECT_EQ(j["WorkingCount"], 1);
  EXPECT_EQ(j["ExpiredCount"], 1);
  EXPECT_EQ(j["DuplicatesMarked"], false);
  fs::path sorted = PathOf(j["SortedFolder"]);
  EXPECT_EQ(sorted.parent_path(), keys);
  ASSERT_EQ(j["Items"].size(), 2u);
  for (const json& item : j["Items"]) {
    fs::path current = PathOf(item["CurrentPath"]);
    fs::path target = PathOf(item["NewPath"]);
    EXPECT_TRUE(current.is_relative());
    EXPECT_EQ(Slurp(sorted / target), Slurp(keys / current));
  }
}

TEST_F(CliTest, SortPrintsTheSummaryAndTheFolder) {
  fs::path keys = dir / "keys";
  WriteKey(keys / "a.key", TypicalKey(1));
  Result r = Run({"sort", U8(keys)});
  ASSERT_EQ(r.Status, 0) << r.Err;
  EXPECT_EQ(r.Out.rfind("Обработка завершена.\n", 0), 0u) << r.Out;
  EXPECT_EQ(r.Out.find("Открыть папку"), std::string::npos);
  EXPECT_NE(r.Out.find("!Отсортировано"), std::string::npos);
}

TEST_F(CliTest, UsageErrorsAndHelp) {
  EXPECT_EQ(Run({}).Status, 1);
  EXPECT_EQ(Run({"frobnicate"}).Status, 1);
  EXPECT_EQ(Run({"--filter", "nonsense", "info", "x"}).Status, 1);
  EXPECT_EQ(Run({"--today", "2008-02-30", "info", "x"}).Status, 1);
  Result help = Run({"--help"});
  EXPECT_EQ(help.Status, 0);
  EXPECT_NE(help.Out.find("sort"), std::string::npos);
}

// Values that name nothing, and dates that are no days: refused before any
// work, as typing errors, rather than taken for the folder beside the
// program, for no save at all or for the system's date.
TEST_F(CliTest, EmptyAndImpossibleValuesAreRefused) {
  const fs::path keys = dir / "keys";
  const fs::path key = WriteKey(keys / "a.key", TypicalKey(1));
  const std::vector<std::vector<std::string>> typed = {
      {"sort", ""},
      {"info", U8(key), ""},
      {"unsign", "", U8(dir / "copy.key")},
      {"unsign", U8(key), ""},
      {"blacklist", "--save-text", ""},
      {"blacklist", "--save-binary", ""},
      {"--today", "", "sort", U8(keys)},
      {"--today", "0000-01-01", "sort", U8(keys)},
      {"--today", "1899-12-31", "sort", U8(keys)},
      {"--today", "-001-01-01", "sort", U8(keys)},
      {"--today", "+008-01-01", "sort", U8(keys)},
      {"--today", "2008- 1- 1", "sort", U8(keys)},
      {"--today", "2008-02-30", "sort", U8(keys)},
      {"--today", "20080-1-01", "sort", U8(keys)},
  };
  for (const std::vector<std::string>& args : typed) {
    std::string shown;
    for (const std::string& arg : args) shown += " '" + arg + "'";
    SCOPED_TRACE(shown);
    const Result r = Run(args);
    EXPECT_EQ(r.Status, 1) << r.Err;
    EXPECT_EQ(r.Out, "");
    EXPECT_EQ(NamesIn(keys), std::vector<std::string>{"a.key"}) << "nothing sorted";
    EXPECT_EQ(NamesIn(dir.path()), (std::vector<std::string>{"empty.ini", "keys"})) << "nothing saved";
  }
  EXPECT_EQ(Run({"--today", "1900-01-01", "info", U8(key)}).Status, 0);
  EXPECT_EQ(Run({"--today", "2008-02-29", "info", U8(key)}).Status, 0);
}

// A key folder that cannot be listed at all: nothing sorted, and a script
// learns it from the status and the JSON, not only from a message.
TEST_F(CliTest, SortOfAKeyFolderThatCannotBeListed) {
  std::ofstream(dir / "plain.key") << "x";
  for (const fs::path& folder : {dir / "missing", dir / "plain.key"}) {
    SCOPED_TRACE(U8(folder));
    Result r = Run({"--json", "sort", U8(folder)});
    EXPECT_EQ(r.Status, 2) << r.Err;
    json j = json::parse(r.Out);
    EXPECT_EQ(j["KeyFolderUnreadable"], true);
    EXPECT_EQ(j["UnreadableFolders"], json::array({U8(folder)}));
    EXPECT_EQ(j["LimitReached"], false);
    EXPECT_EQ(j["SortedFolder"], "");
    EXPECT_TRUE(Contains(r.Err, "Не могу прочитать содержимое папки\n" + U8(folder) + "\n")) << r.Err;
    EXPECT_FALSE(Contains(r.Err, "ключи не найдены")) << r.Err;
  }
}

// A mistyped file option must not turn into a run without the file (a black
// list missed files blocked keys as working): it is refused before any work.
// (Pipes and files without read permission: CliPosixTest.)
TEST_F(CliTest, FileOptionsThatNameNoReadableFileAreRefused) {
  const fs::path keys = dir / "keys";
  WriteKey(keys / "a.key", TypicalKey(1));
  fs::create_directories(dir / "folder");
  struct Case {
    std::string Value;
    std::string Reason;
  };
  const Case cases[] = {
      {"", "no file named"},
      {U8(dir / "typo.lst"), "no such file: " + U8(dir / "typo.lst")},
      {U8(dir / "folder") + "/", U8(dir / "folder") + " is a folder"},
  };
  for (const char* option : {"--blacklist", "--ini"}) {
    for (const Case& c : cases) {
      SCOPED_TRACE(std::string(option) + " " + c.Value);
      Result r = Run({option, c.Value, "sort", U8(keys)});
      EXPECT_EQ(r.Status, 1);
      EXPECT_EQ(r.Err.rfind(std::string(option) + ": " + c.Reason, 0), 0u) << r.Err;
      EXPECT_EQ(r.Out, "");
      EXPECT_EQ(NamesIn(keys), std::vector<std::string>{"a.key"}) << "nothing sorted";
    }
  }
}

// An error met at start-up (here: the user's black list is no black list)
// makes whatever command follows finish with errors.
TEST_F(CliTest, AnErrorAtStartUpFailsEveryCommand) {
  std::ofstream(dir / "small.lst") << std::string(100, '\0');
  const fs::path key = WriteKey(dir / "keys" / "a.key", TypicalKey(1));
  const std::vector<std::vector<std::string>> commands = {
      {"blacklist"},
      {"info", U8(key)},
      {"unsign", U8(key), U8(dir / "copy.key")},
      {"sort", U8(dir / "keys")},
  };
  for (const std::vector<std::string>& command : commands) {
    SCOPED_TRACE(command[0]);
    std::vector<std::string> args{"--blacklist", U8(dir / "small.lst")};
    args.insert(args.end(), command.begin(), command.end());
    Result r = Run(args);
    EXPECT_EQ(r.Status, 2) << r.Err;
    EXPECT_TRUE(Contains(r.Err, "не является файлом черного списка.")) << r.Err;
  }
}

// A warning ends a command with 2 as an error does, also one that --yes
// answered (a list out of order, sorted and used all the same). A black
// list the user named that is not in use (a format it does not know: the
// question's default declines it) leaves a script with another list than
// it asked for; accepted with --yes, it is used, and a question is no
// warning. The summary of a run that had nothing to copy carries the
// warning icon, yet it is the run's result, not a warning.
TEST_F(CliTest, WarningsFinishWithErrors) {
  const fs::path keys = dir / "keys";
  WriteKey(keys / "a.key", TypicalKey(1));
  const fs::path unknown = dir / "unknown.lst";
  BlackListBuilder().Serials({5, 10, 20}).PadTo(1024).Damage(BlackListDamage::WrongMagic).Write(unknown);
  BlackListBuilder unsorted;
  unsorted.OnDate(Ymd(2008, 11, 5)).Serials({20, 10, 5}).PadTo(1024);
  unsorted.Write(dir / "unsorted.lst");
  const std::string unknownShown = "не является поддерживаемым файлом черного списка.";
  const std::string unsortedShown = "Загружаемый файл черного списка не отсортирован";
  struct Case {
    std::vector<std::string> Args;
    int Status;
    std::string Shown;
  };
  const Case cases[] = {
      {{"--blacklist", U8(unknown), "blacklist"}, 2, unknownShown},
      {{"--blacklist", U8(unknown), "info", U8(keys / "a.key")}, 2, unknownShown},
      {{"--blacklist", U8(unknown), "sort", U8(keys)}, 2, unknownShown},
      {{"--blacklist", U8(dir / "unsorted.lst"), "blacklist"}, 2, unsortedShown},
      {{"--yes", "--blacklist", U8(unknown), "blacklist"}, 0, unknownShown},
      {{"--yes", "--blacklist", U8(dir / "unsorted.lst"), "blacklist"}, 2, unsortedShown},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.Args[c.Args.size() - 2] + " " + c.Args.back());
    Result r = Run(c.Args);
    EXPECT_EQ(r.Status, c.Status) << r.Err;
    EXPECT_TRUE(Contains(r.Err, c.Shown)) << r.Err;
  }

  const fs::path notes = dir / "notes";
  fs::create_directories(notes);
  std::ofstream(notes / "text.key") << std::string(300, 't');
  Result nothing = Run({"sort", U8(notes)});
  EXPECT_EQ(nothing.Status, 0) << nothing.Err;
  EXPECT_TRUE(Contains(nothing.Out, "Никаких изменений в файловую систему не внесено.")) << nothing.Out;
}

// Paths typed with "." or a trailing separator are shown as the folder's
// plain full path.
TEST_F(CliTest, PathsAreShownTidy) {
  const fs::path keys = dir / "keys";
  WriteKey(keys / "a.key", TypicalKey(1));
  fs::create_directories(keys / "sub");
  struct Case {
    fs::path WorkingFolder;
    std::string Typed;
  };
  const Case cases[] = {
      {keys, "."},       {dir.path(), "keys/"}, {dir.path(), "./keys//"}, {dir.path(), "keys/sub/.."},
      {keys, "sub/../"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.Typed);
    Result r = Run({"--json", "sort", c.Typed}, InFolder(c.WorkingFolder));
    ASSERT_EQ(r.Status, 0) << r.Err;
    json j = json::parse(r.Out);
    EXPECT_EQ(U8(PathOf(j["SortedFolder"]).parent_path()), U8(keys));
  }
  fs::create_directories(dir / "empty");
  Result none = Run({"sort", "./empty/"}, InFolder(dir.path()));
  EXPECT_TRUE(Contains(none.Err, "\n" + U8(dir / "empty") + "\nключи не найдены.")) << none.Err;
  Result info = Run({"--json", "info", "./keys/sub/../a.key"}, InFolder(dir.path()));
  EXPECT_EQ(json::parse(info.Out)[0]["Path"], U8(keys / "a.key"));
}

// The folder beside the program is the window's automatic start folder; named
// on the command line it is the user's choice, and an empty one is reported.
TEST_F(CliTest, AFolderNamedOnTheCommandLineIsAChosenFolder) {
  const fs::path program = InstalledCopy();
  const fs::path beside = program.parent_path() / "Keys";
  fs::create_directories(beside);
  Result r = Exec(program, {"--today", "2008-11-20", "--ini", U8(emptyIni), "sort", U8(beside)});
  EXPECT_EQ(r.Status, 0) << r.Err;
  EXPECT_EQ(r.Err, "В выбранной папке\n" + U8(beside) +
                       "\nключи не найдены.\n\nУбедитесь что выбрана нужная папка.\n");
}

// The settings file --help names is the one read: beside the program, named
// after it, also when a shell found the program along PATH.
TEST_F(CliTest, HelpNamesTheSettingsFileThatIsRead) {
  const fs::path program = InstalledCopy();
  std::ofstream(program.parent_path() / "vostrel-cli.ini") << "[Vostrel]\r\nSimpleNames=1\r\n";
  Result help = Exec(program, {"--help"});
  EXPECT_EQ(help.Status, 0);
  EXPECT_TRUE(Contains(help.Out, "vostrel-cli.ini beside the program")) << help.Out;

  const fs::path keys = dir / "keys";
  WriteKey(keys / "a.key", TypicalKey(1));
  const char listSeparator = fs::path::preferred_separator == '/' ? ':' : ';';
  How byName = InFolder(dir.path());
  byName.Argv0 = "vostrel-cli";
  byName.SearchPath = U8(dir / "nonexistent") + listSeparator + U8(program.parent_path());
  Result r = Exec(program, {"--today", "2008-11-20", "--json", "sort", U8(keys)}, byName);
  ASSERT_EQ(r.Status, 0) << r.Err;
  const fs::path sorted = PathOf(json::parse(r.Out)["SortedFolder"]);
  EXPECT_TRUE(fs::is_directory(sorted));
  EXPECT_FALSE(fs::exists(sorted / "ReadMe.txt")) << "the settings beside the program ask for simple names";
}

}  // namespace
}  // namespace vostrel::test

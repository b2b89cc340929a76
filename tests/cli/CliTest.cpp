// vostrel-cli end to end: the binary run on fixture folders.
#include <gtest/gtest.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdio>
#include <fstream>
#include <nlohmann/json.hpp>
#include <sstream>
#include <string>

#include "support/BlackListBuilder.h"
#include "support/Fakes.h"
#include "support/KeyBuilder.h"

namespace vostrel::test {
namespace {

namespace fs = std::filesystem;
using nlohmann::json;

struct Result {
  int Status = -1;
  std::string Out;
  std::string Err;
};

std::string Quote(const std::string& s) {
  std::string q = "'";
  for (char c : s) q += c == '\'' ? std::string("'\\''") : std::string(1, c);
  return q + "'";
}

std::string Slurp(const fs::path& p) {
  std::ifstream in(p, std::ios::binary);
  std::stringstream ss;
  ss << in.rdbuf();
  return ss.str();
}

class CliTest : public ::testing::Test {
 protected:
  TempDir dir;

  Result Run(const std::vector<std::string>& args) {
    std::string cmd = Quote(VOSTREL_CLI) + " --today 2008-11-20 --ini " + Quote((dir / "none.ini").string());
    for (const std::string& a : args) cmd += " " + Quote(a);
    fs::path err = dir / "stderr.txt";
    cmd += " 2>" + Quote(err.string());
    Result r;
    FILE* pipe = popen(cmd.c_str(), "r");
    char buf[4096];
    std::size_t n;
    while ((n = fread(buf, 1, sizeof buf, pipe)) > 0) r.Out.append(buf, n);
    int status = pclose(pipe);
    r.Status = WIFEXITED(status) ? WEXITSTATUS(status) : -1;
    r.Err = Slurp(err);
    return r;
  }
};

TEST_F(CliTest, InfoJsonCarriesEveryFieldOfTheKey) {
  KeyFields k;
  k.Serial = "0038-000123-0A0B0C0D";
  k.ExpiresOn = KeyDate{2009, 6, 30};
  k.LicenceType = 3;
  k.LicenceCount = 10;
  fs::path key = WriteKey(dir / "a.key", k);
  fs::path text = dir / "notes.key";
  std::ofstream(text) << std::string(300, 'x');

  Result r = Run({"--json", "info", key.string(), text.string()});
  ASSERT_EQ(r.Status, 0) << r.Err;
  nlohmann::ordered_json all = nlohmann::ordered_json::parse(r.Out);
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

TEST_F(CliTest, InfoTextIsTheReportWithLineFeeds) {
  fs::path key = WriteKey(dir / "a.key", KeyFields{});
  Result r = Run({"info", key.string()});
  ASSERT_EQ(r.Status, 0) << r.Err;
  EXPECT_EQ(r.Out.find('\r'), std::string::npos);
  EXPECT_NE(r.Out.find("Новое имя файла:"), std::string::npos);
}

TEST_F(CliTest, InfoOfAMissingFileFinishesWithErrors) {
  Result r = Run({"info", (dir / "gone.key").string()});
  EXPECT_EQ(r.Status, 2);
}

TEST_F(CliTest, BlackListTakesTheUsersNewerListAndSavesIt) {
  BlackListBuilder list;
  list.OnDate(Ymd(2008, 11, 5)).Serials({5, 10, 20}).PadTo(1024);
  list.Write(dir / "black.lst");
  Result r = Run({"--json", "--blacklist", (dir / "black.lst").string(), "blacklist", "--save-text",
                  (dir / "out.txt").string()});
  ASSERT_EQ(r.Status, 0) << r.Err;
  json j = json::parse(r.Out);
  EXPECT_EQ(j["Date"], "2008-11-05");
  EXPECT_EQ(j["Source"], 4);
  EXPECT_EQ(j["Length"], static_cast<int>(list.Table().size()));
  EXPECT_EQ(j["SourcePath"], (dir / "black.lst").string());
  EXPECT_EQ(j["SourceSummaries"].size(), 4u);
  EXPECT_TRUE(fs::exists(dir / "out.txt"));

  Result text = Run({"blacklist"});
  EXPECT_EQ(text.Status, 0);
  EXPECT_EQ(text.Out.rfind("Дата черного списка:", 0), 0u) << text.Out;
}

TEST_F(CliTest, UnsignWritesACopyAndRefusesWhatItMustNot) {
  fs::path key = WriteKey(dir / "k" / "a.key", KeyFields{});
  const std::string original = Slurp(key);

  Result ok = Run({"unsign", key.string(), (dir / "copy.key").string()});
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
    Result r = Run({"unsign", c.Key.string(), c.Target.string()});
    EXPECT_EQ(r.Status, 1) << c.Target;
    EXPECT_NE(r.Err.find(c.Message), std::string::npos) << r.Err;
  }
  EXPECT_EQ(Slurp(key), original);
  EXPECT_FALSE(fs::exists(dir / "out1.key"));
  EXPECT_FALSE(fs::exists(dir / "out2.key"));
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

  Result r = Run({"--json", "sort", keys.string()});
  ASSERT_EQ(r.Status, 0) << r.Err;
  json j = json::parse(r.Out);
  EXPECT_EQ(j["KeysFound"], 4);
  EXPECT_EQ(j["UniqueKeys"], 2);
  EXPECT_EQ(j["WorkingCount"], 1);
  EXPECT_EQ(j["ExpiredCount"], 1);
  EXPECT_EQ(j["DuplicatesMarked"], false);
  fs::path sorted = j["SortedFolder"].get<std::string>();
  EXPECT_EQ(sorted.parent_path(), keys);
  ASSERT_EQ(j["Items"].size(), 2u);
  for (const json& item : j["Items"]) {
    fs::path current = item["CurrentPath"].get<std::string>();
    fs::path target = item["NewPath"].get<std::string>();
    EXPECT_TRUE(current.is_relative());
    EXPECT_EQ(Slurp(sorted / target), Slurp(keys / current));
  }
}

TEST_F(CliTest, SortPrintsTheSummaryAndTheFolder) {
  fs::path keys = dir / "keys";
  WriteKey(keys / "a.key", TypicalKey(1));
  Result r = Run({"sort", keys.string()});
  ASSERT_EQ(r.Status, 0) << r.Err;
  EXPECT_EQ(r.Out.rfind("Обработка завершена.\n", 0), 0u) << r.Out;
  EXPECT_EQ(r.Out.find("Открыть папку"), std::string::npos);
  EXPECT_NE(r.Out.find("!Отсортировано"), std::string::npos);
}

// Ctrl+C in the middle of a run: it stops at its next progress step, prints
// no summary and exits with 130. The signal is sent once progress shows, so
// the handler is in place and the run is still going.
TEST_F(CliTest, InterruptStopsTheRun) {
  fs::path keys = dir / "keys";
  for (unsigned i = 0; i < 3000; ++i)
    WriteKey(keys / ("f" + std::to_string(i / 100)) / (std::to_string(i) + ".key"), TypicalKey(i));

  int errPipe[2], outPipe[2];
  ASSERT_EQ(pipe(errPipe), 0);
  ASSERT_EQ(pipe(outPipe), 0);
  pid_t pid = fork();
  if (pid == 0) {
    dup2(errPipe[1], STDERR_FILENO);
    dup2(outPipe[1], STDOUT_FILENO);
    close(errPipe[0]);
    close(outPipe[0]);
    execl(VOSTREL_CLI, VOSTREL_CLI, "--today", "2008-11-20", "--progress", "sort", keys.c_str(), nullptr);
    _exit(127);
  }
  close(errPipe[1]);
  close(outPipe[1]);
  char c;
  ASSERT_EQ(read(errPipe[0], &c, 1), 1);
  kill(pid, SIGINT);
  std::string out;
  char buf[4096];
  ssize_t n;
  while ((n = read(outPipe[0], buf, sizeof buf)) > 0) out.append(buf, static_cast<std::size_t>(n));
  while (read(errPipe[0], buf, sizeof buf) > 0) {
  }
  int status = 0;
  waitpid(pid, &status, 0);
  close(errPipe[0]);
  close(outPipe[0]);
  ASSERT_TRUE(WIFEXITED(status));
  EXPECT_EQ(WEXITSTATUS(status), 130);
  EXPECT_EQ(out.find("Обработка завершена."), std::string::npos) << out;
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

}  // namespace
}  // namespace vostrel::test

// vostrel-cli end to end: the binary run on fixture folders.
#include <fcntl.h>
#include <grp.h>
#include <gtest/gtest.h>
#include <signal.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstring>
#include <fstream>
#include <map>
#include <nlohmann/json.hpp>
#include <set>
#include <sstream>
#include <string>
#include <thread>

#include "shared/Text.h"
#include "support/BlackListBuilder.h"
#include "support/Fakes.h"
#include "support/KeyBuilder.h"

extern char** environ;

namespace vostrel::test {
namespace {

namespace fs = std::filesystem;
using nlohmann::json;

constexpr uid_t kNobody = 65534;

struct Result {
  int Status = -1;
  std::string Out;
  std::string Err;
  // The tool never ran: the child could not take the user or start it.
  bool NotStarted = false;
};

// How the tool is started.
struct How {
  fs::path WorkingFolder;  // empty: the test's own
  // As root, run as the user nobody, so that permissions bite; a no-op for
  // other users, whom they bite already.
  bool Unprivileged = false;
  std::string Argv0;       // empty: the program's path
  std::string SearchPath;  // PATH for the tool; empty: inherited
  // A disk that takes only this many bytes per file; 0: no limit.
  std::size_t FileSizeLimit = 0;
};

How InFolder(const fs::path& folder) {
  How how;
  how.WorkingFolder = folder;
  return how;
}

How Unprivileged(bool unprivileged = true) {
  How how;
  how.Unprivileged = unprivileged;
  return how;
}

std::string Slurp(const fs::path& p) {
  std::ifstream in(p, std::ios::binary);
  std::stringstream ss;
  ss << in.rdbuf();
  return ss.str();
}

bool Contains(const std::string& text, const std::string& part) {
  return text.find(part) != std::string::npos;
}

// Everything in the folder readable by all, folders open to all: the user
// nobody can then read the fixture and write the sorted copy. Whatever is
// to be locked is locked after this.
void OpenToEveryone(const fs::path& folder) {
  fs::permissions(folder, fs::perms::all, fs::perm_options::add);
  for (const fs::directory_entry& e : fs::recursive_directory_iterator(folder)) {
    if (e.is_symlink()) continue;
    fs::permissions(e.path(),
                    e.is_directory() ? fs::perms::all : fs::perms::others_read | fs::perms::group_read,
                    fs::perm_options::add);
  }
}

std::vector<std::string> NamesIn(const fs::path& folder) {
  std::vector<std::string> names;
  for (const fs::directory_entry& e : fs::directory_iterator(folder)) names.push_back(e.path().filename());
  std::sort(names.begin(), names.end());
  return names;
}

// The longest names the file system of folder takes for a key: in Latin
// letters, and in Cyrillic ones (two bytes each).
std::vector<std::string> LongestNames(const fs::path& folder) {
  const long nameMax = pathconf(folder.c_str(), _PC_NAME_MAX);
  const std::size_t longest = nameMax > 16 ? static_cast<std::size_t>(nameMax) : 255;
  std::string cyrillic;
  while (cyrillic.size() + 2 + 4 <= longest) cyrillic += "Я";
  return {std::string(longest - 4, 'k') + ".key", cyrillic + ".key"};
}

// Every entry below the key folder but the sorted folders, with its bytes,
// size, mode and time: what a run must never change. A folder's time
// changes with every name made or removed in it, so a temporary file that
// came and went shows as well.
struct SourceEntry {
  std::string Bytes;
  std::uintmax_t Size = 0;
  fs::perms Mode{};
  fs::file_time_type Time{};
  bool operator==(const SourceEntry&) const = default;
};
std::map<std::string, SourceEntry> SourceState(const fs::path& keys) {
  std::map<std::string, SourceEntry> all;
  for (auto it = fs::recursive_directory_iterator(keys); it != fs::recursive_directory_iterator(); ++it) {
    if (it.depth() == 0 && it->path().filename().string().rfind("!", 0) == 0) {
      it.disable_recursion_pending();
      continue;
    }
    const bool file = it->is_regular_file();
    all[fs::relative(it->path(), keys).string()] = {
        file ? Slurp(it->path()) : std::string(), file ? it->file_size() : 0,
        it->symlink_status().permissions(), it->last_write_time()};
  }
  return all;
}

class CliTest : public ::testing::Test {
 protected:
  TempDir dir;
  // Every run names a settings file, so none lying beside the tool counts.
  fs::path emptyIni = dir / "empty.ini";

  CliTest() { std::ofstream(emptyIni).close(); }

  Result Exec(const fs::path& program, const std::vector<std::string>& args, const How& how = {}) {
    std::vector<std::string> argText{how.Argv0.empty() ? program.string() : how.Argv0};
    argText.insert(argText.end(), args.begin(), args.end());
    std::vector<char*> argv;
    for (std::string& a : argText) argv.push_back(a.data());
    argv.push_back(nullptr);
    std::vector<std::string> envText;
    for (char** e = environ; *e != nullptr; ++e)
      if (how.SearchPath.empty() || std::strncmp(*e, "PATH=", 5) != 0) envText.push_back(*e);
    if (!how.SearchPath.empty()) envText.push_back("PATH=" + how.SearchPath);
    std::vector<char*> envp;
    for (std::string& e : envText) envp.push_back(e.data());
    envp.push_back(nullptr);
    const bool dropRoot = how.Unprivileged && geteuid() == 0;

    const fs::path out = dir / "stdout.txt", err = dir / "stderr.txt";
    int outFd = open(out.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
    int errFd = open(err.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
    pid_t pid = fork();
    if (pid == 0) {
      dup2(outFd, STDOUT_FILENO);
      dup2(errFd, STDERR_FILENO);
      auto fail = [](const char* what) {
        std::perror(what);
        _exit(125);
      };
      if (!how.WorkingFolder.empty() && chdir(how.WorkingFolder.c_str()) != 0) fail("chdir");
      if (dropRoot && (setgroups(0, nullptr) != 0 || setgid(kNobody) != 0 || setuid(kNobody) != 0))
        fail("setuid nobody");
      if (how.FileSizeLimit != 0) {
        // A write past the limit then fails with EFBIG, as one past the end
        // of a full disk fails with ENOSPC (support/FileSizeLimit.h).
        signal(SIGXFSZ, SIG_IGN);
        rlimit limit{};
        getrlimit(RLIMIT_FSIZE, &limit);
        limit.rlim_cur = static_cast<rlim_t>(how.FileSizeLimit);
        if (setrlimit(RLIMIT_FSIZE, &limit) != 0) fail("setrlimit");
      }
      execve(program.c_str(), argv.data(), envp.data());
      fail("execve");
    }
    close(outFd);
    close(errFd);
    int status = 0;
    waitpid(pid, &status, 0);
    Result r;
    r.Status = WIFEXITED(status) ? WEXITSTATUS(status) : -1;
    r.NotStarted = r.Status == 125;
    r.Out = Slurp(out);
    r.Err = Slurp(err);
    return r;
  }

  // The tool with the sample keys' "today" and no settings, unless the
  // arguments name their own.
  Result Run(const std::vector<std::string>& args, const How& how = {}) {
    auto given = [&](const char* option) {
      return std::find(args.begin(), args.end(), option) != args.end();
    };
    std::vector<std::string> all;
    if (!given("--today")) all.insert(all.end(), {"--today", "2008-11-20"});
    if (!given("--ini")) all.insert(all.end(), {"--ini", emptyIni.string()});
    all.insert(all.end(), args.begin(), args.end());
    return Exec(VOSTREL_CLI, all, how);
  }

  // The tool in a folder of the test's own, so that the test decides what
  // lies beside it.
  fs::path InstalledCopy() {
    fs::path copy = dir / "bin" / "vostrel-cli";
    fs::create_directories(copy.parent_path());
    std::error_code ec;
    fs::create_hard_link(VOSTREL_CLI, copy, ec);
    if (ec) fs::copy_file(VOSTREL_CLI, copy);
    return copy;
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
  enum class Save { UnSigned, Text, Binary };
  for (Save save : {Save::UnSigned, Save::Text, Save::Binary}) {
    for (const std::string& name : LongestNames(dir.path())) {
      SCOPED_TRACE(std::to_string(static_cast<int>(save)) + " " + name);
      fs::remove_all(out);
      fs::create_directories(out);
      const fs::path target = out / name;
      for (int round = 0; round < 2; ++round) {
        std::vector<std::string> args;
        switch (save) {
          case Save::UnSigned: args = {"unsign", key.string(), target.string()}; break;
          case Save::Text:
            args = {"--blacklist", listFile.string(), "blacklist", "--save-text", target.string()};
            break;
          case Save::Binary:
            args = {"--blacklist", listFile.string(), "blacklist", "--save-binary", target.string()};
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

// A disk that fills up while a save is written: the save reports the
// failure, and what the user had under that name is still there, alone.
TEST_F(CliTest, SavesThatFailPartWayKeepTheOldFile) {
  KeyFields big;
  big.TotalSize = 16384;
  const fs::path key = WriteKey(dir / "a.key", big);
  BlackListBuilder list;
  list.OnDate(Ymd(2008, 11, 5)).Serials({5, 10, 20}).PadTo(65536);
  const fs::path listFile = dir / "black.lst";
  list.Write(listFile);
  const fs::path out = dir / "out";
  fs::create_directories(out);
  const fs::path target = out / "old.key";
  std::ofstream(target) << "what the user had";
  const std::vector<std::vector<std::string>> saves = {
      {"unsign", key.string(), target.string()},
      {"--blacklist", listFile.string(), "blacklist", "--save-text", target.string()},
      {"--blacklist", listFile.string(), "blacklist", "--save-binary", target.string()},
  };
  How full;
  full.FileSizeLimit = 8192;
  for (const std::vector<std::string>& save : saves) {
    SCOPED_TRACE(save[save.size() - 2]);
    Result r = Run(save, full);
    EXPECT_EQ(r.Status, 2) << r.Err;
    EXPECT_TRUE(Contains(r.Err, "Возникли ошибки при")) << r.Err;
    EXPECT_EQ(Slurp(target), "what the user had");
    EXPECT_EQ(NamesIn(out), std::vector<std::string>{"old.key"});
  }
}

// A sort killed outright (SIGKILL, no chance to clean up) at several
// moments, from the reading pass to the read-me: whatever the moment, the
// sorted folder holds only whole keys, each byte for byte the source the
// finished run puts there, the folders on their way, and a whole read-me or
// none; no temporary file anywhere; the key folder as it was. The moments
// come from a finished run that was watched: when its sorted folder
// appeared (the copying pass began) and when it ended. Where a moment
// misses its pass (a busy machine), the test still checks what the kill
// left.
TEST_F(CliTest, AKilledSortLeavesOnlyWholeKeys) {
  using Clock = std::chrono::steady_clock;
  const fs::path keys = dir / "keys";
  for (unsigned i = 0; i < 1000; ++i)
    WriteKey(keys / ("f" + std::to_string(i / 100)) / (std::to_string(i) + ".key"), TypicalKey(i));
  fs::permissions(keys / "f0" / "0.key", fs::perms::owner_read);
  const std::map<std::string, SourceEntry> sourceBefore = SourceState(keys);

  const fs::path output = dir / "sort.json";
  auto start = [&] {
    const pid_t pid = fork();
    if (pid == 0) {
      const int out = open(output.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
      const int null = open("/dev/null", O_WRONLY);
      dup2(out, STDOUT_FILENO);
      dup2(null, STDERR_FILENO);
      execl(VOSTREL_CLI, VOSTREL_CLI, "--today", "2008-11-20", "--ini", emptyIni.c_str(), "--json", "sort",
            keys.c_str(), nullptr);
      _exit(127);
    }
    return pid;
  };
  auto running = [](pid_t pid) {
    siginfo_t info{};
    return waitid(P_PID, static_cast<id_t>(pid), &info, WEXITED | WNOHANG | WNOWAIT) == 0 && info.si_pid == 0;
  };
  auto sortedFolder = [&] {
    for (const fs::directory_entry& e : fs::directory_iterator(keys))
      if (e.path().filename().string().rfind("!", 0) == 0) return e.path();
    return fs::path();
  };
  // Waits until the sorted folder appears or the run ends.
  auto awaitCopying = [&](pid_t pid) {
    while (sortedFolder().empty() && running(pid))
      std::this_thread::sleep_for(std::chrono::microseconds(100));
  };
  auto finish = [](pid_t pid, bool kill) {
    if (kill) ::kill(pid, SIGKILL);
    int status = 0;
    waitpid(pid, &status, 0);
    return status;
  };

  // The finished run: its moments, where every key goes, and its read-me.
  // Its end includes the program's exit, which may take as long as the
  // copying itself under the sanitizers; the moments below allow for it.
  const Clock::time_point started = Clock::now();
  pid_t pid = start();
  ASSERT_GT(pid, 0);
  awaitCopying(pid);
  const Clock::duration untilCopying = Clock::now() - started;
  while (running(pid)) std::this_thread::sleep_for(std::chrono::microseconds(200));
  const Clock::duration copying = Clock::now() - started - untilCopying;
  const int status = finish(pid, false);
  ASSERT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0) << status;
  json j = json::parse(Slurp(output));
  const fs::path sorted = j["SortedFolder"].get<std::string>();
  std::map<fs::path, std::string> expected;
  std::set<fs::path> folders;
  for (const json& item : j["Items"]) {
    const fs::path target = item["NewPath"].get<std::string>();
    expected[target] = Slurp(keys / item["CurrentPath"].get<std::string>());
    for (fs::path f = target.parent_path(); !f.empty(); f = f.parent_path()) folders.insert(f);
  }
  ASSERT_EQ(expected.size(), 1000u);
  const std::string readMe = Slurp(sorted / "ReadMe.txt");
  ASSERT_FALSE(readMe.empty());
  fs::remove_all(sorted);

  // The read-me's last line holds the time of day of the run.
  auto withoutTime = [](const std::string& text) {
    const std::size_t last = text.rfind("\r\n", text.size() - 3);
    return last == std::string::npos ? text : text.substr(0, last) + std::to_string(text.size() - last);
  };
  auto checkWhatIsLeft = [&](const std::string& moment) {
    SCOPED_TRACE(moment);
    if (!fs::exists(sorted)) return;
    for (const fs::directory_entry& e : fs::recursive_directory_iterator(sorted)) {
      const fs::path name = fs::relative(e.path(), sorted);
      if (e.is_directory()) {
        EXPECT_EQ(folders.count(name), 1u) << name;
      } else if (name == "ReadMe.txt") {
        EXPECT_EQ(withoutTime(Slurp(e.path())), withoutTime(readMe));
      } else if (expected.count(name) == 0) {
        ADD_FAILURE() << "left behind: " << name;
      } else {
        EXPECT_EQ(Slurp(e.path()), expected[name]) << name;
      }
    }
    fs::remove_all(sorted);
  };

  struct Moment {
    const char* name;
    bool atCopying;             // wait for the sorted folder first
    Clock::duration wait = {};  // then wait this long
  };
  const Moment moments[] = {
      {"reading", false, untilCopying / 2},         {"as the copying begins", true},
      {"early in the copying", true, copying / 10}, {"later in the copying", true, copying / 4},
      {"near the read-me", true, copying * 2 / 5},
  };
  for (const Moment& m : moments) {
    pid = start();
    ASSERT_GT(pid, 0);
    if (m.atCopying) awaitCopying(pid);
    std::this_thread::sleep_for(m.wait);
    finish(pid, true);
    checkWhatIsLeft(m.name);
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

// A key folder that cannot be listed at all: nothing sorted, and a script
// learns it from the status and the JSON, not only from a message.
TEST_F(CliTest, SortOfAKeyFolderThatCannotBeListed) {
  std::ofstream(dir / "plain.key") << "x";
  for (const fs::path& folder : {dir / "missing", dir / "plain.key"}) {
    SCOPED_TRACE(folder.string());
    Result r = Run({"--json", "sort", folder.string()});
    EXPECT_EQ(r.Status, 2) << r.Err;
    json j = json::parse(r.Out);
    EXPECT_EQ(j["KeyFolderUnreadable"], true);
    EXPECT_EQ(j["UnreadableFolders"], json::array({folder.string()}));
    EXPECT_EQ(j["LimitReached"], false);
    EXPECT_EQ(j["SortedFolder"], "");
    EXPECT_TRUE(Contains(r.Err, "Не могу прочитать содержимое папки\n" + folder.string() + "\n")) << r.Err;
    EXPECT_FALSE(Contains(r.Err, "ключи не найдены")) << r.Err;
  }
}

TEST_F(CliTest, SortThatPassedOverASubFolderFinishesWithErrors) {
  fs::path keys = dir / "keys";
  WriteKey(keys / "a.key", TypicalKey(1));
  WriteKey(keys / "locked" / "b.key", TypicalKey(2));
  OpenToEveryone(dir.path());
  fs::permissions(keys / "locked", fs::perms::none);
  Result r = Run({"--json", "sort", keys.string()}, Unprivileged());
  if (r.NotStarted) GTEST_SKIP() << "cannot run the tool as a user whom permissions stop: " << r.Err;
  EXPECT_EQ(r.Status, 2) << r.Err;
  json j = json::parse(r.Out);
  EXPECT_EQ(j["KeyFolderUnreadable"], false);
  EXPECT_EQ(j["UnreadableFolders"], json::array({(keys / "locked").string()}));
  EXPECT_EQ(j["KeysFound"], 1);
  EXPECT_NE(j["SortedFolder"], "") << "the readable keys are still sorted";
}

TEST_F(CliTest, SortThatStoppedAtTheKeyLimitFinishesWithErrors) {
  // The scan goes by names alone and the reading pass drops an empty file
  // at once, so empty files make the 100,000 key files; hard links to a
  // few of them are cheaper still, and 1,000 per file stays far below any
  // file system's limit on links.
  const fs::path keys = dir / "keys";
  fs::create_directories(keys);
  fs::path seed;
  for (int i = 0; i < 100000; ++i) {
    const fs::path name = keys / (std::to_string(i) + ".key");
    if (i % 1000 == 0) {
      seed = name;
      std::ofstream(seed).close();
    } else {
      fs::create_hard_link(seed, name);
    }
  }
  Result r = Run({"--json", "sort", keys.string()});
  fs::remove_all(keys);
  EXPECT_EQ(r.Status, 2) << r.Err;
  json j = json::parse(r.Out);
  EXPECT_EQ(j["LimitReached"], true);
  EXPECT_EQ(j["KeysFound"], 99999);
  EXPECT_EQ(j["UnreadableFolders"], json::array());
  EXPECT_TRUE(Contains(r.Err, "Достигнут предел в 99999 ключей.")) << r.Err;
}

// A mistyped file option must not turn into a run without the file (a black
// list missed files blocked keys as working): it is refused before any work.
TEST_F(CliTest, FileOptionsThatNameNoReadableFileAreRefused) {
  const fs::path keys = dir / "keys";
  WriteKey(keys / "a.key", TypicalKey(1));
  fs::create_directories(dir / "folder");
  ASSERT_EQ(mkfifo((dir / "pipe").c_str(), 0644), 0);
  std::ofstream(dir / "locked.lst") << "x";
  OpenToEveryone(dir.path());
  fs::permissions(dir / "locked.lst", fs::perms::none);
  struct Case {
    std::string Value;
    std::string Reason;
    bool Unprivileged;
  };
  const Case cases[] = {
      {"", "no file named", false},
      {(dir / "typo.lst").string(), "no such file: " + (dir / "typo.lst").string(), false},
      {(dir / "folder").string() + "/", (dir / "folder").string() + " is a folder", false},
      {(dir / "pipe").string(), (dir / "pipe").string() + " is not a regular file", false},
      {(dir / "locked.lst").string(), "cannot read " + (dir / "locked.lst").string(), true},
  };
  for (const char* option : {"--blacklist", "--ini"}) {
    for (const Case& c : cases) {
      SCOPED_TRACE(std::string(option) + " " + c.Value);
      Result r = Run({option, c.Value, "sort", keys.string()}, Unprivileged(c.Unprivileged));
      if (r.NotStarted) continue;  // no user whom permissions stop: that case cannot be made here
      EXPECT_EQ(r.Status, 1);
      EXPECT_EQ(r.Err.rfind(std::string(option) + ": " + c.Reason, 0), 0u) << r.Err;
      EXPECT_EQ(r.Out, "");
      EXPECT_EQ(std::distance(fs::directory_iterator(keys), fs::directory_iterator()), 1) << "nothing sorted";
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
      {"info", key.string()},
      {"unsign", key.string(), (dir / "copy.key").string()},
      {"sort", (dir / "keys").string()},
  };
  for (const std::vector<std::string>& command : commands) {
    SCOPED_TRACE(command[0]);
    std::vector<std::string> args{"--blacklist", (dir / "small.lst").string()};
    args.insert(args.end(), command.begin(), command.end());
    Result r = Run(args);
    EXPECT_EQ(r.Status, 2) << r.Err;
    EXPECT_TRUE(Contains(r.Err, "не является файлом черного списка.")) << r.Err;
  }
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
    EXPECT_EQ(fs::path(j["SortedFolder"].get<std::string>()).parent_path().string(), keys.string());
  }
  fs::create_directories(dir / "empty");
  Result none = Run({"sort", "./empty/"}, InFolder(dir.path()));
  EXPECT_TRUE(Contains(none.Err, "\n" + (dir / "empty").string() + "\nключи не найдены.")) << none.Err;
  Result info = Run({"--json", "info", "./keys/sub/../a.key"}, InFolder(dir.path()));
  EXPECT_EQ(json::parse(info.Out)[0]["Path"], (keys / "a.key").string());
}

// The folder beside the program is the window's automatic start folder; named
// on the command line it is the user's choice, and an empty one is reported.
TEST_F(CliTest, AFolderNamedOnTheCommandLineIsAChosenFolder) {
  const fs::path program = InstalledCopy();
  const fs::path beside = program.parent_path() / "Keys";
  fs::create_directories(beside);
  Result r = Exec(program, {"--today", "2008-11-20", "--ini", emptyIni.string(), "sort", beside.string()});
  EXPECT_EQ(r.Status, 0) << r.Err;
  EXPECT_EQ(r.Err, "В выбранной папке\n" + beside.string() +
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
  How byName = InFolder(dir.path());
  byName.Argv0 = "vostrel-cli";
  byName.SearchPath = "/nonexistent:" + program.parent_path().string();
  Result r = Exec(program, {"--today", "2008-11-20", "--json", "sort", keys.string()}, byName);
  ASSERT_EQ(r.Status, 0) << r.Err;
  const fs::path sorted = json::parse(r.Out)["SortedFolder"].get<std::string>();
  EXPECT_TRUE(fs::is_directory(sorted));
  EXPECT_FALSE(fs::exists(sorted / "ReadMe.txt")) << "the settings beside the program ask for simple names";
}

}  // namespace
}  // namespace vostrel::test

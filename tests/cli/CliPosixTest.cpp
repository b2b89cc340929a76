// vostrel-cli end to end, what only POSIX can set up: another user whom
// permissions stop, a file size limit, FIFOs, signals, and a file system
// that makes 100,000 files in seconds.
#include <signal.h>
#include <sys/stat.h>

#include <algorithm>
#include <cstring>
#include <fstream>
#include <nlohmann/json.hpp>
#include <string>

#include "ChildPosix.h"
#include "CliFixture.h"
#include "support/BlackListBuilder.h"
#include "support/KeyBuilder.h"

namespace vostrel::test {
namespace {

namespace fs = std::filesystem;
using nlohmann::json;

How Unprivileged(bool unprivileged = true) {
  PosixLimits limits;
  limits.Unprivileged = unprivileged;
  return WithLimits(limits);
}

// How often part occurs in text: a failure is to be named once.
int Occurrences(const std::string& text, const std::string& part) {
  int n = 0;
  for (std::size_t at = text.find(part); at != std::string::npos; at = text.find(part, at + part.size())) ++n;
  return n;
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
      {"unsign", U8(key), U8(target)},
      {"--blacklist", U8(listFile), "blacklist", "--save-text", U8(target)},
      {"--blacklist", U8(listFile), "blacklist", "--save-binary", U8(target)},
  };
  PosixLimits full;
  full.FileSizeLimit = 8192;
  for (const std::vector<std::string>& save : saves) {
    SCOPED_TRACE(save[save.size() - 2]);
    Result r = Run(save, WithLimits(full));
    EXPECT_EQ(r.Status, 2) << r.Err;
    EXPECT_TRUE(Contains(r.Err, "Возникли ошибки при")) << r.Err;
    EXPECT_EQ(Slurp(target), "what the user had");
    EXPECT_EQ(NamesIn(out), std::vector<std::string>{"old.key"});
  }
}

TEST_F(CliTest, SortThatPassedOverASubFolderFinishesWithErrors) {
  fs::path keys = dir / "keys";
  WriteKey(keys / "a.key", TypicalKey(1));
  WriteKey(keys / "locked" / "b.key", TypicalKey(2));
  OpenToEveryone(dir.path());
  fs::permissions(keys / "locked", fs::perms::none);
  Result r = Run({"--json", "sort", U8(keys)}, Unprivileged());
  if (r.NotStarted) GTEST_SKIP() << "cannot run the tool as a user whom permissions stop: " << r.Err;
  EXPECT_EQ(r.Status, 2) << r.Err;
  json j = json::parse(r.Out);
  EXPECT_EQ(j["KeyFolderUnreadable"], false);
  EXPECT_EQ(j["UnreadableFolders"], json::array({U8(keys / "locked")}));
  EXPECT_EQ(j["KeysFound"], 1);
  EXPECT_NE(j["SortedFolder"], "") << "the readable keys are still sorted";
}

// Copies that fail: the counts and the JSON tell what the sorted folder
// holds, every failure is named once with the system's reason, and the
// command finishes with errors. The file size limit stands for a disk that
// fills up (the two bigger keys fail, the rest and the run files fit), and a
// key folder the user may not write into for a read-only one.
TEST_F(CliTest, SortReportsTheCopiesThatFailed) {
  const fs::path keys = dir / "keys";
  const auto big = [](unsigned index) {
    KeyFields k = TypicalKey(index);
    k.TotalSize = 16384;
    return k;
  };
  WriteKey(keys / "a.key", TypicalKey(1));
  WriteKey(keys / "b.key", big(100));
  WriteKey(keys / "c.key", TypicalKey(2));
  WriteKey(keys / "d.key", big(101));
  WriteKey(keys / "e.key", TypicalKey(3));
  OpenToEveryone(dir.path());

  PosixLimits full;
  full.FileSizeLimit = 8192;
  Result r = Run({"--json", "sort", U8(keys)}, WithLimits(full));
  EXPECT_EQ(r.Status, 2) << r.Err;
  json j = json::parse(r.Out);
  EXPECT_EQ(j["KeysFound"], 5);
  EXPECT_EQ(j["UniqueKeys"], 3);
  EXPECT_EQ(j["FailedCopyCount"], 2);
  // In list order, which is the keys' order, not their files'.
  std::vector<std::string> failed = j["FailedCopies"];
  std::sort(failed.begin(), failed.end());
  EXPECT_EQ(failed, (std::vector<std::string>{U8(keys / "b.key"), U8(keys / "d.key")}));
  EXPECT_EQ(j["FailedRunFiles"], json::array());
  int copied = 0;
  for (const fs::directory_entry& e :
       fs::recursive_directory_iterator(fs::path(j["SortedFolder"].get<std::string>())))
    copied += e.path().extension() == ".key";
  EXPECT_EQ(copied, 3);
  EXPECT_EQ(Occurrences(r.Err, "Причина: файл слишком велик для этого диска."), 2) << r.Err;
  fs::remove_all(j["SortedFolder"].get<std::string>());

  fs::permissions(keys, fs::perms::owner_write | fs::perms::group_write | fs::perms::others_write,
                  fs::perm_options::remove);
  Result locked = Run({"--json", "sort", U8(keys)}, Unprivileged());
  fs::permissions(keys, fs::perms::owner_write, fs::perm_options::add);
  if (locked.NotStarted)
    GTEST_SKIP() << "cannot run the tool as a user whom permissions stop: " << locked.Err;
  EXPECT_EQ(locked.Status, 2) << locked.Err;
  j = json::parse(locked.Out);
  EXPECT_EQ(j["UniqueKeys"], 0);
  EXPECT_EQ(j["WorkingCount"], 0);
  EXPECT_EQ(j["FailedCopyCount"], 5);
  EXPECT_EQ(j["SortedFolder"], "");
  EXPECT_EQ(Occurrences(locked.Err, "Причина: нет прав доступа."), 5) << "once for each key:\n" << locked.Err;
  EXPECT_EQ(NamesIn(keys).size(), 5u) << "nothing left behind";
}

// A key file the user may not read is named, counted apart and makes the
// sort finish with errors; the others are sorted.
TEST_F(CliTest, SortNamesTheKeyFilesItCouldNotRead) {
  const fs::path keys = dir / "keys";
  WriteKey(keys / "a.key", TypicalKey(1));
  WriteKey(keys / "b.key", TypicalKey(2));
  OpenToEveryone(dir.path());
  fs::permissions(keys / "b.key", fs::perms::none);
  Result r = Run({"--json", "sort", U8(keys)}, Unprivileged());
  if (r.NotStarted) GTEST_SKIP() << "cannot run the tool as a user whom permissions stop: " << r.Err;
  EXPECT_EQ(r.Status, 2) << r.Err;
  json j = json::parse(r.Out);
  EXPECT_EQ(j["UnreadableFiles"], json::array({U8(keys / "b.key")}));
  EXPECT_EQ(j["UniqueKeys"], 1);
  EXPECT_TRUE(Contains(r.Err, "Не могу прочитать файл")) << r.Err;
  EXPECT_TRUE(Contains(r.Err, U8(keys / "b.key"))) << r.Err;
}

// Kept to the POSIX build: under Wine, making its 100,000 files alone takes
// over twenty minutes (about 80 a second in one folder). The limit is the
// scan's, the same code on every system.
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
  Result r = Run({"--json", "sort", U8(keys)});
  fs::remove_all(keys);
  EXPECT_EQ(r.Status, 2) << r.Err;
  json j = json::parse(r.Out);
  EXPECT_EQ(j["LimitReached"], true);
  EXPECT_EQ(j["KeysFound"], 99999);
  EXPECT_EQ(j["UnreadableFolders"], json::array());
  EXPECT_TRUE(Contains(r.Err, "Достигнут предел в 99999 ключей.")) << r.Err;
}

// The file options' refusals that only POSIX can set up (the others:
// CliTest.cpp): a pipe would be read without end, a file without read
// permission not at all.
TEST_F(CliTest, FileOptionsThatNameAPipeOrALockedFileAreRefused) {
  const fs::path keys = dir / "keys";
  WriteKey(keys / "a.key", TypicalKey(1));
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
      {U8(dir / "pipe"), U8(dir / "pipe") + " is not a regular file", false},
      {U8(dir / "locked.lst"), "cannot read " + U8(dir / "locked.lst"), true},
  };
  for (const char* option : {"--blacklist", "--ini"}) {
    for (const Case& c : cases) {
      SCOPED_TRACE(std::string(option) + " " + c.Value);
      Result r = Run({option, c.Value, "sort", U8(keys)}, Unprivileged(c.Unprivileged));
      if (r.NotStarted) continue;  // no user whom permissions stop: that case cannot be made here
      EXPECT_EQ(r.Status, 1);
      EXPECT_EQ(r.Err.rfind(std::string(option) + ": " + c.Reason, 0), 0u) << r.Err;
      EXPECT_EQ(r.Out, "");
      EXPECT_EQ(NamesIn(keys), std::vector<std::string>{"a.key"}) << "nothing sorted";
    }
  }
}

// Ctrl+C, the terminal going away and the polite request to end, in the
// middle of a run: it stops at its next progress step, prints no summary,
// leaves only whole keys and exits as a shell reports that signal. Each is
// sent once progress shows, so the handlers are in place and the run is
// still going.
TEST_F(CliTest, StopSignalsStopTheRun) {
  const fs::path keys = dir / "keys";
  WriteKeyTree(keys, 3000);
  const Result whole = Run({"--json", "sort", U8(keys)});
  ASSERT_EQ(whole.Status, 0) << whole.Err;
  const FinishedSort finished = FinishedSort::From(json::parse(whole.Out), keys);

  for (int signal : {SIGINT, SIGTERM, SIGHUP}) {
    SCOPED_TRACE(strsignal(signal));
    Child run(CliProgram(), WithDefaults({"--progress", "sort", U8(keys)}));
    run.AwaitErr();
    ::kill(PidOf(run), signal);
    const Result r = run.Finish();
    EXPECT_EQ(r.Status, 128 + signal) << r.Err;
    EXPECT_FALSE(Contains(r.Out, "Обработка завершена.")) << r.Out;
    finished.CheckWhatIsLeft(strsignal(signal));
  }
}

// A signal the tool was started with ignored stays ignored, as nohup asks:
// the run goes on to its end.
TEST_F(CliTest, AnIgnoredHangUpDoesNotStopTheRun) {
  const fs::path keys = dir / "keys";
  WriteKeyTree(keys, 3000);
  PosixLimits nohup;
  nohup.IgnoredSignals = {SIGHUP};
  How how = WithLimits(nohup);
  Child run(CliProgram(), WithDefaults({"--progress", "sort", U8(keys)}), how);
  run.AwaitErr();
  ::kill(PidOf(run), SIGHUP);
  const Result r = run.Finish();
  EXPECT_EQ(r.Status, 0) << r.Err;
  EXPECT_TRUE(Contains(r.Out, "Обработка завершена.")) << r.Out;
}

}  // namespace
}  // namespace vostrel::test

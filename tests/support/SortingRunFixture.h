#pragma once
// A sorting run on a key folder in a temporary folder, for the tests of the
// run on every system (RunSortingTest.cpp) and of what only one system has
// (RunSortingPosixTest.cpp, RunSortingWinTest.cpp).
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdio>
#include <filesystem>
#include <functional>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "app/Program.h"
#include "shared/FileIo.h"
#include "shared/Paths.h"
#include "support/BlackListBuilder.h"
#include "support/Fakes.h"
#include "support/Files.h"
#include "support/KeyBuilder.h"

namespace vostrel::test {

inline constexpr std::int32_t kBlockedSerial = 0x0BADBAD0;
inline const std::string kWorking = "Pабочие";           // Latin P
inline const std::string kElapsing = "Зaканчивающиеся";  // Latin a
inline const std::string kBlocked = "Заблокированные";
inline const std::string kExpired = "Истекшие";
inline const std::string kUnknown = "Неизвестные";

// A FakeUi that lets a test act while a message is on the screen, as a
// user fixing a problem before answering Retry would, or as a pass begins.
struct HookUi : FakeUi {
  std::function<void(const Message&)> OnMessage;
  std::function<void(GuiState)> OnState;
  MessageAnswer ShowMessage(const Message& message) override {
    if (OnMessage) OnMessage(message);
    return FakeUi::ShowMessage(message);
  }
  void SetGuiState(GuiState state, std::int32_t keysFound) override {
    FakeUi::SetGuiState(state, keysFound);
    if (OnState) OnState(state);
  }
};

inline std::string Hex8(std::uint32_t value) {
  char text[16];
  std::snprintf(text, sizeof text, "%08X", value);
  return text;
}

inline KeyFields Key(std::uint32_t serial, KeyDate expires) {
  KeyFields k;
  k.Serial = "0000-000000-" + Hex8(serial);
  k.ExpiresOn = expires;
  return k;
}
// Today is 2008-11-20; keys expiring within 100 days are about to expire.
inline KeyFields Working(std::uint32_t serial) { return Key(serial, {2010, 6, 1}); }
inline KeyFields Elapsing(std::uint32_t serial) { return Key(serial, {2009, 1, 15}); }
inline KeyFields Expired(std::uint32_t serial) { return Key(serial, {2008, 6, 1}); }
inline KeyFields Blocked() { return Working(static_cast<std::uint32_t>(kBlockedSerial)); }
// A key whose signature is damaged: recognised, but of unknown format.
inline KeyBytes Unknown(std::uint32_t serial) {
  return WithSignature1Ending(BuildKey(Working(serial)), 0x41);
}

// How a copy is made to fail before the copying pass: its source
// disappears (with no memory to hold keys, each is read again for its
// copy), a folder stands where the copy should go (the key is held in
// memory), or the disk is full when it is written (it takes a part of the
// key and refuses the rest).
enum class CopyFailureCause { SourceGone, FolderInTheWay, DiskFull };
struct CopyFailureCase {
  const char* name;
  CopyFailureCause cause;
  std::string failing;  // the keys whose copy fails
  std::vector<MessageAnswer> answers;
  std::string copied;  // the keys copied in the end
  bool summary;
};
// A disk that fills up, where the system lets a test make one: Fill leaves
// room for that many more bytes, Free lifts the limit.
struct DiskSpace {
  std::function<void(std::size_t)> Fill;
  std::function<void()> Free;
  // The reason line a write to the filled disk gets.
  std::function<std::string()> Reason;
};

struct SortingRunFixture : ::testing::Test {
  TempDir dir;
  HookUi ui;
  FakePlatform os;
  std::unique_ptr<Program> p;
  std::filesystem::path keys = dir / "keys";
  std::vector<std::uint8_t> blackList;

  SortingRunFixture() {
    os.Program = dir / "prog" / "Vostrel";
    std::filesystem::create_directories(dir / "prog");
    os.Env["TEMP"] = PathUtf8(dir / "tmp");
    std::filesystem::create_directories(keys);
    p = std::make_unique<Program>(ui, os);
    EXPECT_TRUE(p->Products.LoadProductTables());
    p->KeyReader.InitKeyReader();
    UseBlackList(Ymd(2008, 11, 5));
  }

  SortingRun& run() { return p->Run; }

  void UseBlackList(Date date) {
    blackList = SoundBlackList(date, {kBlockedSerial});
    p->BlackList.SetBuiltInImage(blackList);
    ASSERT_TRUE(p->BlackList.LoadBuiltInBlackList());
  }

  // relative is UTF-8 with "/" between its parts.
  std::filesystem::path Put(const std::string& relative, const KeyFields& fields) {
    return WriteKey(keys / FromGenericUtf8(relative), fields);
  }
  std::filesystem::path Put(const std::string& relative, const KeyBytes& bytes) {
    return WriteKeyBytes(keys / FromGenericUtf8(relative), bytes);
  }
  std::filesystem::path PutText(const std::string& relative, const std::string& text) {
    PutFile(keys / FromGenericUtf8(relative), text);
    return keys / FromGenericUtf8(relative);
  }

  void Sort() {
    run().SetKeyFolder(keys);
    run().ScanKeyFolder();
    run().RunSorting();
  }

  // Where the layout puts a key read from this file, in the normal mode,
  // with "/" between the parts.
  std::string LaidOut(const std::filesystem::path& source) {
    p->KeyReader.ReadKey(source);
    const KeyRecord& r = p->KeyReader.Record();
    return std::string(SortingRun::StateFolder(r.State)) + "/" +
           GenericUtf8(PathFromUtf8(r.SubFolder + r.NewFileName));
  }

  // Every file below folder, relative (UTF-8, "/" between the parts), with
  // its bytes. Listed and read as the program does, so that folders past
  // 260 characters can be seen on Windows too.
  static std::map<std::string, std::string> Tree(const std::filesystem::path& folder) {
    std::map<std::string, std::string> files;
    AddTree(folder, "", files);
    return files;
  }
  static void AddTree(const std::filesystem::path& folder, const std::string& prefix,
                      std::map<std::string, std::string>& files) {
    FolderListing listing;
    if (!ListFolder(folder, listing)) return;
    for (const std::filesystem::path name : listing.Files) {
      const std::optional<Bytes> bytes = ReadWholeFile(folder / name);
      files[prefix + PathUtf8(name)] = bytes ? std::string(bytes->begin(), bytes->end()) : "<unreadable>";
    }
    for (const std::filesystem::path& name : listing.Folders)
      AddTree(folder / name, prefix + PathUtf8(name) + "/", files);
  }

  // What the run must never change: every entry below the key folder but
  // the sorted folders, with its bytes, size, mode and time. A folder's time
  // changes with every name made or removed in it, so a temporary file that
  // came and went shows as well.
  struct Entry {
    std::string bytes;
    std::uintmax_t size;
    std::filesystem::perms mode;
    std::filesystem::file_time_type mtime;
    bool operator==(const Entry&) const = default;
  };
  std::map<std::string, Entry> SourceState() const {
    namespace fs = std::filesystem;
    std::map<std::string, Entry> all;
    for (auto it = fs::recursive_directory_iterator(keys); it != fs::recursive_directory_iterator(); ++it) {
      const fs::directory_entry& e = *it;
      if (it.depth() == 0 && PathUtf8(e.path().filename()).starts_with("!")) {
        it.disable_recursion_pending();
        continue;
      }
      const bool file = e.is_regular_file();
      all[GenericUtf8(fs::relative(e.path(), keys))] = {
          file ? Slurp(e.path()) : std::string(), file ? e.file_size() : 0, e.symlink_status().permissions(),
          e.last_write_time()};
    }
    return all;
  }

  std::vector<std::string> SortedFolders() const {
    std::vector<std::string> names;
    for (const std::string& name : NamesIn(keys)) {
      if (name.starts_with("!")) names.push_back(name);
    }
    return names;
  }

  // Five keys, copied in the order a to e; before the reading pass writes
  // the first of them (before the copying pass reads a key again, for a
  // source that is gone), the copies of some of them are made to fail. Before answering Retry the
  // user puts things right. Workers write ahead, yet the questions come one
  // at a time in list order and each answer leaves what a single thread
  // would. disk serves the DiskFull cases.
  void CheckCopyFailure(const CopyFailureCase& c, const DiskSpace* disk = nullptr);
};

inline void SortingRunFixture::CheckCopyFailure(const CopyFailureCase& c, const DiskSpace* disk) {
  namespace fs = std::filesystem;
  using Cause = CopyFailureCause;
  SCOPED_TRACE(c.name);
  fs::remove_all(keys);
  fs::create_directories(keys);
  ui.Messages.clear();
  ui.Unloads = 0;
  run().Workers = 3;
  // A source can only be gone for a copy that reads it again; the other
  // failures meet the keys the reading pass writes ahead.
  run().WriteAheadKeys = c.cause != Cause::SourceGone;
  std::vector<char> failing(c.failing.begin(), c.failing.end());
  std::sort(failing.begin(), failing.end());
  auto fails = [&](char k) { return std::find(failing.begin(), failing.end(), k) != failing.end(); };
  constexpr std::size_t kSpace = 4 << 10;  // holds the read-me, not a quarter of a failing key
  std::map<char, fs::path> source;
  std::map<char, std::string> bytes, target;
  for (char k : std::string("abcde")) {
    KeyFields fields = Working(static_cast<std::uint32_t>(k));
    if (c.cause == Cause::DiskFull && fails(k)) fields.TotalSize = 4 * kSpace;
    source[k] = Put(std::string(1, k) + ".key", fields);
    bytes[k] = Slurp(source[k]);
    target[k] = LaidOut(source[k]);
  }
  std::map<std::string, Entry> sourceBefore = SourceState();

  ui.OnState = [&](GuiState state) {
    if (state != (c.cause == Cause::SourceGone ? GuiState::GuiCopying : GuiState::GuiReading)) return;
    if (c.cause == Cause::DiskFull) disk->Fill(kSpace);
    for (char k : failing) {
      if (c.cause == Cause::SourceGone) fs::remove(source[k]);
      if (c.cause == Cause::FolderInTheWay)
        fs::create_directories(run().SortedFolder / FromGenericUtf8(target[k]));
    }
  };
  std::size_t asked = 0;
  ui.OnMessage = [&](const Message& m) {
    if (m.Buttons != MessageButtons::AbortRetryIgnore) return;
    const char k = failing[asked++];
    if (ui.Answers.empty() || ui.Answers.front() != MessageAnswer::Retry) return;
    switch (c.cause) {
      case Cause::SourceGone: PutFile(source[k], bytes[k]); break;
      case Cause::FolderInTheWay: fs::remove(run().SortedFolder / FromGenericUtf8(target[k])); break;
      case Cause::DiskFull: disk->Free(); break;
    }
  };
  ui.Answers.assign(c.answers.begin(), c.answers.end());
  Sort();
  if (c.cause == Cause::DiskFull) disk->Free();
  ui.OnState = nullptr;
  ui.OnMessage = nullptr;

  ASSERT_EQ(ui.Messages.size(), c.answers.size() + (c.summary ? 1u : 0u));
  for (std::size_t i = 0; i < c.answers.size(); ++i) {
    const Message& question = ui.Messages[i];
    EXPECT_EQ(question.Buttons, MessageButtons::AbortRetryIgnore);
    EXPECT_EQ(question.Icon, MessageIcon::Warning);
    EXPECT_EQ(question.DefaultAnswer(), MessageAnswer::Retry);
    // The question names the system's reason in the user's words.
    const std::string reason = c.cause == Cause::SourceGone ? "Причина: исходный файл не читается."
                               : c.cause == Cause::FolderInTheWay
                                   ? "Причина: на месте файла находится папка, устройство или канал."
                                   : disk->Reason();
    EXPECT_EQ(question.Lines,
              (std::vector<std::string>{"Не могу скопировать файл", PathText(source[failing[i]]), "в файл",
                                        PathText(run().SortedFolder / FromGenericUtf8(target[failing[i]])),
                                        reason}));
  }
  if (c.summary) {
    // The summary counts what is in the sorted folder; the skipped copies
    // are listed and counted apart.
    std::vector<fs::path> skipped;
    for (char k : failing)
      if (std::find(c.copied.begin(), c.copied.end(), k) == c.copied.end()) skipped.push_back(source[k]);
    EXPECT_EQ(run().FailedCopies, skipped);
    EXPECT_EQ(run().WorkingCount, static_cast<std::int32_t>(c.copied.size()));
    EXPECT_EQ(run().UniqueKeys, static_cast<std::int32_t>(c.copied.size()));
    const std::vector<std::string>& lines = run().SummaryLines();
    const bool counted = std::find(lines.begin(), lines.end(),
                                   "Не скопировано:\t\t" + std::to_string(skipped.size())) != lines.end();
    EXPECT_EQ(counted, !skipped.empty());
  }

  // Exactly the keys copied, whole, and the read-me after a finished run:
  // nothing half-written and no temporary file is left behind.
  std::map<std::string, std::string> expected;
  for (char k : c.copied) expected[target[k]] = bytes[k];
  std::map<std::string, std::string> tree = Tree(run().SortedFolder);
  EXPECT_EQ(tree.erase("ReadMe.txt"), c.summary ? 1u : 0u);
  EXPECT_EQ(tree, expected);
  EXPECT_EQ(ui.Unloads, 1) << "Abort closes the window at once; otherwise the summary does";
  EXPECT_EQ(p->Progress.StopRequested, !c.summary);
  p->Progress.StopRequested = false;

  // The sources are as they were, but for those the test itself took away.
  std::map<std::string, Entry> sourceAfter = SourceState();
  if (c.cause == Cause::SourceGone) {
    for (char k : failing) {
      sourceBefore.erase(std::string(1, k) + ".key");
      sourceAfter.erase(std::string(1, k) + ".key");
    }
  }
  EXPECT_TRUE(sourceAfter == sourceBefore);
}

}  // namespace vostrel::test

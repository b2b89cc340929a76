// The file layer on Windows: the wide API with Cyrillic and long paths,
// the atomic replace of protected targets, copies without attributes, a
// pending file that nothing outlives, and what is never read.
#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <vector>

#include "shared/FileIo.h"
#include "shared/Paths.h"
#include "shared/Text.h"
#include "support/Fakes.h"
#include "support/Files.h"
#include "support/FilesWin.h"

namespace vostrel {
namespace {

namespace fs = std::filesystem;

std::string Read(const fs::path& path) {
  const std::optional<Bytes> bytes = ReadWholeFile(path);
  return bytes ? std::string(bytes->begin(), bytes->end()) : std::string("<unreadable>");
}

class FileIoWinTest : public ::testing::Test {
 protected:
  test::TempDir dir;
  // Long paths and names such as "con.key" are beyond what the test
  // folder's own removal can take.
  ~FileIoWinTest() override { test::RemoveTree(dir.path()); }

  // A folder below the test's folder whose full path is past 260
  // characters, each part Cyrillic; made with the system's own call.
  fs::path DeepCyrillicFolder() {
    fs::path folder = dir.path();
    for (int i = 0; folder.native().size() <= 300; ++i) {
      folder /= PathFromUtf8("Папка с ключами №" + std::to_string(i));
      EXPECT_TRUE(CreateDirectoryW(LongPath(folder).c_str(), nullptr)) << GetLastError();
    }
    return folder;
  }
};

TEST_F(FileIoWinTest, CyrillicNamesPastTheOldLengthLimitAreWrittenReadAndCopied) {
  const fs::path folder = DeepCyrillicFolder();
  const fs::path key = folder / PathFromUtf8("Ключ Касперского.key");
  const fs::path copy = folder / PathFromUtf8("Копия.key");
  ASSERT_GT(key.native().size(), 300u);

  FileResult done = WriteFileReplacing(key, std::string_view("первый"));
  ASSERT_TRUE(done) << done.Text();
  EXPECT_EQ(Read(key), "первый");
  done = WriteFileReplacing(key, std::string_view("второй"));
  ASSERT_TRUE(done) << done.Text();
  EXPECT_EQ(Read(key), "второй");
  done = CopyFileReplacing(key, copy);
  ASSERT_TRUE(done) << done.Text();
  EXPECT_EQ(Read(copy), "второй");
  Bytes read;
  std::uintmax_t size = 0;
  ASSERT_TRUE(ReadSizedFile(copy, 1, 100, size, read));
  EXPECT_EQ(std::string(read.begin(), read.end()), "второй");
  {
    StreamedFile streamed(copy);
    EXPECT_TRUE(streamed.Append("третий"));
    done = streamed.Commit();
    ASSERT_TRUE(done) << done.Text();
  }
  EXPECT_EQ(Read(copy), "третий");

  // The names are the Cyrillic ones, as the system lists them.
  std::vector<std::string> names;
  WIN32_FIND_DATAW found;
  const HANDLE search = FindFirstFileW((LongPath(folder).native() + L"\\*").c_str(), &found);
  ASSERT_NE(search, INVALID_HANDLE_VALUE);
  do {
    const std::wstring name = found.cFileName;
    if (name != L"." && name != L"..") names.push_back(PathUtf8(name));
  } while (FindNextFileW(search, &found));
  FindClose(search);
  std::sort(names.begin(), names.end());
  EXPECT_EQ(names, (std::vector<std::string>{"Ключ Касперского.key", "Копия.key"}));
}

TEST_F(FileIoWinTest, AProtectedTargetIsReplacedAndWrittenFilesHaveNoAttributes) {
  // A read-only, hidden system file is replaced as any other; what is
  // written, a copy of a read-only hidden source included, has no
  // attributes at all. The source keeps its own.
  const DWORD kProtected = FILE_ATTRIBUTE_READONLY | FILE_ATTRIBUTE_HIDDEN | FILE_ATTRIBUTE_SYSTEM;
  test::PutFile(dir / "target.key", "old");
  test::PutFile(dir / "source.key", "source");
  ASSERT_TRUE(test::SetAttributes(dir / "target.key", kProtected));
  ASSERT_TRUE(test::SetAttributes(dir / "source.key", FILE_ATTRIBUTE_READONLY | FILE_ATTRIBUTE_HIDDEN));

  FileResult done = WriteFileReplacing(dir / "target.key", std::string_view("new"));
  ASSERT_TRUE(done) << done.Text();
  EXPECT_EQ(Read(dir / "target.key"), "new");
  EXPECT_EQ(test::AttributesSet(test::AttributesOf(dir / "target.key")), 0u);

  for (const char* name : {"copy.key", "target.key"}) {
    SCOPED_TRACE(name);
    ASSERT_TRUE(test::SetAttributes(dir / "target.key", kProtected));
    done = CopyFileReplacing(dir / "source.key", dir / name);
    ASSERT_TRUE(done) << done.Text();
    EXPECT_EQ(Read(dir / name), "source");
    EXPECT_EQ(test::AttributesSet(test::AttributesOf(dir / name)), 0u);
  }
  EXPECT_EQ(test::AttributesSet(test::AttributesOf(dir / "source.key")),
            static_cast<DWORD>(FILE_ATTRIBUTE_READONLY | FILE_ATTRIBUTE_HIDDEN));
  EXPECT_EQ(test::NamesIn(dir.path()), (std::vector<std::string>{"copy.key", "source.key", "target.key"}));
}

TEST_F(FileIoWinTest, AReplaceTheSystemRefusesKeepsTheOldTargetAndSaysWhy) {
  // Another program holds the target open without letting it be deleted:
  // the rename fails, the old file stays as it was, with its attributes,
  // and nothing else is left. The reason is the system's, in UTF-8.
  const fs::path target = dir / PathFromUtf8("Занят.key");
  test::PutFile(target, "old");
  ASSERT_TRUE(test::SetAttributes(target, FILE_ATTRIBUTE_READONLY));
  const HANDLE holder = CreateFileW(LongPath(target).c_str(), GENERIC_READ, FILE_SHARE_READ, nullptr,
                                    OPEN_EXISTING, 0, nullptr);
  ASSERT_NE(holder, INVALID_HANDLE_VALUE);
  const FileResult held = WriteFileReplacing(target, std::string_view("new"));
  CloseHandle(holder);
  const std::string& error = held.Text();
  EXPECT_EQ(held.Failure(), FileFailure::AccessDenied) << error;
  EXPECT_EQ(Read(target), "old");
  EXPECT_EQ(test::AttributesSet(test::AttributesOf(target)), static_cast<DWORD>(FILE_ATTRIBUTE_READONLY));
  EXPECT_EQ(test::NamesIn(dir.path()), std::vector<std::string>{"Занят.key"});
  EXPECT_TRUE(error.starts_with("cannot replace " + PathText(target) + ": ")) << error;
  EXPECT_EQ(ValidUtf8(error), error);
  EXPECT_GT(error.size(), ("cannot replace " + PathText(target) + ": ").size());
  EXPECT_EQ(error.find("system error"), std::string::npos) << "a reason in words";

  // A folder that is not there: the system's reason too.
  const FileResult missing =
      WriteFileReplacing(dir / PathFromUtf8("Нет такой") / "x.key", std::string_view("new"));
  EXPECT_EQ(missing.Failure(), FileFailure::Missing) << missing.Text();
  EXPECT_NE(missing.Text().find("Нет такой"), std::string::npos) << missing.Text();
  EXPECT_EQ(missing.Text().find("system error"), std::string::npos) << missing.Text();
}

TEST_F(FileIoWinTest, PipesAndFoldersAreNeverReplaced) {
  // A save over a pipe would connect to it, or leave a plain file in its
  // place: refused by the name, the pipe's server left waiting. A folder in
  // the way is refused as well.
  const std::wstring pipeName = L"\\\\.\\pipe\\vostrel-save-" + std::to_wstring(GetCurrentProcessId());
  const HANDLE pipe =
      CreateNamedPipeW(pipeName.c_str(), PIPE_ACCESS_INBOUND, PIPE_TYPE_BYTE, 1, 0, 0, 0, nullptr);
  ASSERT_NE(pipe, INVALID_HANDLE_VALUE);
  fs::create_directory(dir / "folder");
  for (const fs::path& target : {fs::path(pipeName), fs::path(L"\\\\.\\NUL"), dir / "folder"}) {
    SCOPED_TRACE(PathText(target));
    const FileResult written = WriteFileReplacing(target, std::string_view("new"));
    EXPECT_EQ(written.Failure(), FileFailure::NotAFile) << written.Text();
  }
  CloseHandle(pipe);
  EXPECT_EQ(test::NamesIn(dir.path()), std::vector<std::string>{"folder"});
}

TEST_F(FileIoWinTest, APendingFileIsHiddenBesideItsTargetAndGoneWhenDropped) {
  const std::vector<std::uint8_t> bytes = {'n', 'e', 'w'};
  {
    PendingFile file;
    ASSERT_TRUE(file.Write(dir / "k.key", bytes));
    const std::vector<std::string> names = test::NamesIn(dir.path());
    ASSERT_EQ(names.size(), 1u);
    EXPECT_EQ(names[0].size(), 16u) << names[0];
    EXPECT_TRUE(names[0].starts_with(".") && names[0].ends_with(".tmp")) << names[0];
    EXPECT_NE(test::AttributesOf(dir / names[0]) & FILE_ATTRIBUTE_HIDDEN, 0u);
    // Nobody else may open it while it is written.
    const HANDLE other = CreateFileW(LongPath(dir / names[0]).c_str(), GENERIC_READ,
                                     FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE, nullptr,
                                     OPEN_EXISTING, 0, nullptr);
    EXPECT_EQ(other, INVALID_HANDLE_VALUE);
    if (other != INVALID_HANDLE_VALUE) CloseHandle(other);
  }
  EXPECT_TRUE(fs::is_empty(dir.path()));
}

TEST(FileIoWinKilled, AProcessKilledWhileWritingLeavesNothing) {
  // The system removes the pending files with the process's handles: no
  // destructor runs in a process that is terminated.
  test::DeathTestFolder dir;
  const fs::path folder = dir / PathFromUtf8("Убитый");
  fs::create_directories(folder);
  const std::vector<std::uint8_t> bytes(100000, 'k');
  EXPECT_EXIT(
      {
        PendingFile file;
        StreamedFile streamed(folder / "list.txt");
        if (file.Write(folder / "k.key", bytes) && streamed.Append(std::string(200000, 's')) &&
            test::NamesIn(folder).size() == 2)
          TerminateProcess(GetCurrentProcess(), 7);
        ExitProcess(1);
      },
      ::testing::ExitedWithCode(7), "");
  EXPECT_EQ(test::NamesIn(folder), std::vector<std::string>{});
}

TEST_F(FileIoWinTest, PipesDevicesAndFoldersAreNeverRead) {
  // A pipe with its server waiting: opened, it would wait for a writer.
  const std::wstring pipeName = L"\\\\.\\pipe\\vostrel-test-" + std::to_wstring(GetCurrentProcessId());
  const HANDLE server = CreateNamedPipeW(pipeName.c_str(), PIPE_ACCESS_DUPLEX, PIPE_TYPE_BYTE | PIPE_WAIT, 1,
                                         64, 64, 0, nullptr);
  ASSERT_NE(server, INVALID_HANDLE_VALUE);
  Bytes data(3, 'x');
  EXPECT_FALSE(ReadWholeFile(fs::path(pipeName), 100, data));
  EXPECT_TRUE(data.empty());
  CloseHandle(server);

  for (const fs::path& path : {fs::path(L"\\\\.\\NUL"), fs::path(L"\\\\.\\CON"), dir.path()}) {
    SCOPED_TRACE(PathText(path));
    EXPECT_FALSE(ReadWholeFile(path, 100, data));
  }
  // A name that is a device only without the long-path prefix is a file
  // like any other.
  ASSERT_TRUE(WriteFileReplacing(dir / "con.key", std::string_view("key")));
  EXPECT_EQ(Read(dir / "con.key"), "key");
}

}  // namespace
}  // namespace vostrel

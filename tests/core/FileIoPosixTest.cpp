// What only a POSIX system can show of the file layer: its own files in
// /proc, pipes, a disk that fills up (the file size limit), unnamed files
// without /proc, and permission bits.
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <sys/sysmacros.h>
#include <sys/wait.h>
#include <unistd.h>

#include <fstream>
#include <string>
#include <vector>

#include "shared/FileIo.h"
#include "support/Fakes.h"
#include "support/FileSizeLimitPosix.h"
#include "support/Files.h"

namespace vostrel {
namespace {

namespace fs = std::filesystem;

class FileIoPosixTest : public ::testing::Test {
 protected:
  test::TempDir dir;
};

TEST_F(FileIoPosixTest, ACopyOfAPipeOrAFolderIsRefusedWithoutWaiting) {
  // The system's own copy takes only plain files; what stands in a key's
  // place since it was read fails as a source that cannot be read, and a
  // pipe without a writer never holds the copy up.
  ASSERT_EQ(::mkfifo((dir / "pipe.key").c_str(), 0600), 0);
  fs::create_directory(dir / "folder.key");
  Bytes buffer;
  for (const char* name : {"pipe.key", "folder.key"}) {
    SCOPED_TRACE(name);
    PendingFile copy;
    const FileResult copied = copy.WriteCopyOf(dir / name, dir / "copy.key", buffer);
    EXPECT_EQ(copied.Failure(), FileFailure::Unreadable) << copied.Text();
    EXPECT_FALSE(copy.Pending());
  }
  EXPECT_FALSE(fs::exists(dir / "copy.key"));
}

TEST_F(FileIoPosixTest, SystemFilesAreReadToTheirEndAndPipesNeverOpened) {
  // The system's own files say size 0 and hold more: read to their end,
  // but never past the limit.
  Bytes data;
  const fs::path status = "/proc/self/status";
  ASSERT_TRUE(ReadWholeFile(status, 1 << 20, data));
  EXPECT_NE(std::string(data.begin(), data.end()).find("Name:"), std::string::npos);
  EXPECT_FALSE(ReadWholeFile(status, 16, data));
  EXPECT_TRUE(data.empty());

  // A pipe is never opened, so nothing waits for a writer.
  ASSERT_EQ(::mkfifo((dir / "pipe").c_str(), 0600), 0);
  EXPECT_FALSE(ReadWholeFile(dir / "pipe", 100, data));
}

TEST_F(FileIoPosixTest, AWriteThatFailsPartWayKeepsTheOldTarget) {
  // The disk takes the first kilobyte and refuses the rest: no half file
  // under the target's name, no temporary left, the old file unchanged.
  const std::string big(8192, 'b');
  for (bool unnamed : {true, false}) {
    SCOPED_TRACE(unnamed ? "unnamed where the system has it" : "named");
    fs::remove_all(dir.path());
    fs::create_directories(dir.path());
    test::PutFile(dir / "old.txt", "old");
    test::PutFile(dir / "source.key", big);
    test::FileSizeLimit full(1024);
    ASSERT_TRUE(full.Active());
    for (const char* name : {"old.txt", "new.txt"}) {
      PendingFile file(unnamed);
      const FileResult written =
          file.Write(dir / name, std::span(reinterpret_cast<const std::uint8_t*>(big.data()), big.size()));
      EXPECT_NE(written.Text().find(name), std::string::npos) << written.Text();
      EXPECT_EQ(written.Failure(), FileFailure::TooLarge) << written.Text();
      EXPECT_FALSE(file.Pending());
    }
    if (unnamed) {
      const FileResult copied = CopyFileReplacing(dir / "source.key", dir / "old.txt");
      EXPECT_EQ(copied.Failure(), FileFailure::TooLarge) << copied.Text();
    }
    full.Lift();
    EXPECT_EQ(test::Slurp(dir / "old.txt"), "old");
    EXPECT_EQ(test::NamesIn(dir.path()), (std::vector<std::string>{"old.txt", "source.key"}));
  }
}

TEST_F(FileIoPosixTest, UnnamedFilesAreNamedWithoutProc) {
  // Where /proc is missing (a chroot, an early boot), a process with the
  // right to read any file links the descriptor itself; any other writes
  // the bytes again under a temporary name. Each case runs in a child that
  // is shut into the test's folder, where there is no /proc.
  if (::geteuid() != 0) GTEST_SKIP() << "only root can shut a process into a folder";
  if (!test::UnnamedFilesIn(dir.path())) GTEST_SKIP() << "no unnamed files on this file system";
  fs::permissions(dir.path(), fs::perms::all);
  for (bool asRoot : {true, false}) {
    SCOPED_TRACE(asRoot ? "root" : "nobody");
    fs::remove_all(dir / "out");
    fs::create_directory(dir / "out");
    fs::permissions(dir / "out", fs::perms::all);
    test::PutFile(dir / "out" / "old.key", "old");
    const pid_t child = ::fork();
    if (child == 0) {
      // Leave without the exit handlers: the leak check needs /proc.
      if (::chroot(dir.path().c_str()) != 0 || ::chdir("/") != 0) ::_exit(10);
      if (!asRoot && (::setgid(65534) != 0 || ::setuid(65534) != 0)) ::_exit(11);
      int status = 0;
      {
        const std::vector<std::uint8_t> bytes = {'k', 'e', 'y'};
        PendingFile fresh;
        if (!fresh.Write("/out/new.key", bytes) || !fresh.Commit()) status |= 1;
        PendingFile replacing;
        if (!replacing.Write("/out/old.key", bytes) || !replacing.Commit()) status |= 2;
      }
      ::_exit(status);
    }
    int status = -1;
    ASSERT_EQ(::waitpid(child, &status, 0), child);
    ASSERT_TRUE(WIFEXITED(status));
    EXPECT_EQ(WEXITSTATUS(status), 0);
    EXPECT_EQ(test::Slurp(dir / "out" / "new.key"), "key");
    EXPECT_EQ(test::Slurp(dir / "out" / "old.key"), "key");
    EXPECT_EQ(test::NamesIn(dir / "out"), (std::vector<std::string>{"new.key", "old.key"}));
  }
}

TEST_F(FileIoPosixTest, WriteIntoAReadOnlyFolderFailsWithoutHarm) {
  fs::create_directory(dir / "ro");
  test::PutFile(dir / "ro" / "t.txt", "old");
  fs::permissions(dir / "ro", fs::perms::owner_read | fs::perms::owner_exec);
  {
    std::ofstream probe(dir / "ro" / "probe");
    if (probe) GTEST_SKIP() << "running with rights that ignore folder permissions";
  }
  const FileResult written = WriteFileReplacing(dir / "ro" / "t.txt", std::string_view("new"));
  EXPECT_EQ(written.Failure(), FileFailure::AccessDenied) << written.Text();
  EXPECT_EQ(FailureLine(written), "Причина: нет прав доступа.");
  EXPECT_EQ(test::Slurp(dir / "ro" / "t.txt"), "old");
  EXPECT_EQ(test::NamesIn(dir / "ro"), std::vector<std::string>{"t.txt"});
}

TEST_F(FileIoPosixTest, ACopyGetsThePermissionsNewFilesGet) {
  test::PutFile(dir / "src.key", "key bytes");
  fs::permissions(dir / "src.key", fs::perms::owner_read);
  test::PutFile(dir / "reference", "");
  const FileResult copied = CopyFileReplacing(dir / "src.key", dir / "copy.key");
  ASSERT_TRUE(copied) << copied.Text();
  EXPECT_EQ(test::Slurp(dir / "copy.key"), "key bytes");
  EXPECT_EQ(fs::status(dir / "copy.key").permissions(), fs::status(dir / "reference").permissions());
}

TEST_F(FileIoPosixTest, DevicesAndPipesAreNeverReplacedAndLinksAreWrittenThrough) {
  // A save over a device or a pipe would put a plain file in its place (as
  // root, over /dev/null itself): refused, the target left as it was. A
  // device node of its own is made only where the test may make one.
  ASSERT_EQ(::mkfifo((dir / "pipe").c_str(), 0600), 0);
  const bool device = ::mknod((dir / "null").c_str(), S_IFCHR | 0666, ::makedev(1, 3)) == 0;
  fs::create_directory(dir / "folder");
  fs::create_symlink("pipe", dir / "link to pipe");
  fs::create_symlink("loop", dir / "loop");
  std::vector<std::string> refused = {"pipe", "folder", "link to pipe"};
  if (device) refused.push_back("null");
  for (const std::string& name : refused) {
    SCOPED_TRACE(name);
    const fs::file_type before = fs::symlink_status(dir / name).type();
    const FileResult written = WriteFileReplacing(dir / name, std::string_view("new"));
    EXPECT_EQ(written.Failure(), FileFailure::NotAFile) << written.Text();
    const FileResult copied = CopyFileReplacing("/proc/self/status", dir / name);
    EXPECT_EQ(copied.Failure(), FileFailure::NotAFile) << copied.Text();
    EXPECT_EQ(fs::symlink_status(dir / name).type(), before);
  }
  EXPECT_FALSE(WriteFileReplacing(dir / "loop", std::string_view("new")));
  EXPECT_TRUE(fs::is_symlink(fs::symlink_status(dir / "loop")));

  // A link to a file, relative or absolute, through a second link: the
  // file it names gets the bytes; the links stay links.
  fs::create_directory(dir / "real");
  test::PutFile(dir / "real" / "t.txt", "old");
  fs::create_symlink("real/t.txt", dir / "relative");
  fs::create_symlink(dir / "relative", dir / "absolute");
  for (const char* name : {"relative", "absolute"}) {
    SCOPED_TRACE(name);
    const FileResult written = WriteFileReplacing(dir / name, std::string_view(name));
    ASSERT_TRUE(written) << written.Text();
    EXPECT_EQ(test::Slurp(dir / "real" / "t.txt"), name);
    EXPECT_TRUE(fs::is_symlink(fs::symlink_status(dir / name)));
  }
  // A link to a file not there yet makes it.
  fs::create_symlink("real/new.txt", dir / "dangling");
  ASSERT_TRUE(WriteFileReplacing(dir / "dangling", std::string_view("made")));
  EXPECT_EQ(test::Slurp(dir / "real" / "new.txt"), "made");
  EXPECT_TRUE(fs::is_symlink(fs::symlink_status(dir / "dangling")));
}

}  // namespace
}  // namespace vostrel

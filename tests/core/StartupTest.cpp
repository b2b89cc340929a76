/*
 * Checks what the program works out when it starts: its own paths, the help file, the download
 * links, the start folder and the verdict on the Windows version. ComputeStartupValues reads from
 * a platform object, so the tests fill a fake one first and then inspect the returned values.
 * NormalizeStartFolder changes such values in place and depends on the working folder, which its
 * fixture switches and restores. The version tests go from version to code to name, and last to
 * the message that a refused start puts before the user.
 */
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <optional>
#include <string>

#include "app/WindowsVersion.h"
#include "shared/Paths.h"
#include "shared/StartupValues.h"
#include "support/Fakes.h"

namespace vostrel {
namespace {

namespace fs = std::filesystem;

// Compared as paths, so the table holds on every system: "/" and the
// system's own separator read alike, a trailing separator does not.
TEST(Startup, ValuesDerivedFromTheProgramPath) {
  // Texts are UTF-8 and turned into paths only for the comparison; the two names without a folder
  // are compared as plain text.
  struct Case {
    std::string program;
    std::string fileName, folder, folderSlash, baseName, startKeyFolder;
  };
  // Only the last extension is cut, so "a.b.exe" gives "a.b", and ".vostrel" counts as all
  // extension and leaves an empty base name. The last row is 22 characters long, 14 of path, a
  // zero and 7 more, and everything from the zero on must be ignored.
  const std::vector<Case> cases = {
      {"/opt/vostrel/Vostrel", "Vostrel", "/opt/vostrel", "/opt/vostrel/", "Vostrel", "/opt/vostrel/Keys"},
      {"/opt/vostrel/a.b.exe", "a.b.exe", "/opt/vostrel", "/opt/vostrel/", "a.b", "/opt/vostrel/Keys"},
      {"/Vostrel.exe", "Vostrel.exe", "/", "/", "Vostrel", "/Keys"},
      {"/home/Пётр/Программы/Vostrel.exe", "Vostrel.exe", "/home/Пётр/Программы", "/home/Пётр/Программы/",
       "Vostrel", "/home/Пётр/Программы/Keys"},
      {"/opt/.vostrel", ".vostrel", "/opt", "/opt/", "", "/opt/Keys"},
      // No folder at all reads as the current folder, not as a folder
      // named like the program.
      {"Vostrel", "Vostrel", "", "", "Vostrel", "Keys"},
      {"", "", "", "", "", "Keys"},
      {std::string("/opt/v/Vostrel\0garbage", 22), "Vostrel", "/opt/v", "/opt/v/", "Vostrel", "/opt/v/Keys"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.program);
    test::FakePlatform os;
    os.Program = PathFromUtf8(c.program);
    const StartupValues v = ComputeStartupValues(os);
    // Without a zero, find gives npos and substr keeps the whole text, so one expression serves
    // all rows.
    EXPECT_EQ(v.ProgramPath, PathFromUtf8(c.program.substr(0, c.program.find('\0'))));
    EXPECT_EQ(v.ProgramFileName, c.fileName);
    EXPECT_EQ(v.ProgramFolder, PathFromUtf8(c.folder));
    EXPECT_EQ(v.ProgramFolderSlash, PathFromUtf8(c.folderSlash));
    EXPECT_EQ(v.ProgramBaseName, c.baseName);
    EXPECT_EQ(v.StartKeyFolder, PathFromUtf8(c.startKeyFolder));
    EXPECT_FALSE(v.StartFolderGiven);
    // Until another folder is chosen, the last folder is the program's own.
    EXPECT_EQ(v.LastFolder, v.ProgramFolder);
  }
}

// The platform names the temporary folder (by default through TEMP); the
// help file lies in it, joined with one separator only.
TEST(Startup, HelpFileGoesToTheTemporaryFolder) {
  test::TempDir dir;
  // The u8 prefix makes the path read the literal as UTF-8 on every system; a plain literal would
  // go through the local code page on Windows.
  const fs::path temp = dir.path() / u8"Временные файлы";
  const std::string expected = PathUtf8(temp) + PathSeparator + "Справка Vostrel.chm";
  struct Case {
    // No value leaves the variable unset, while an empty string sets it to nothing; both must end
    // in the bare file name.
    std::optional<std::string> temp;
    std::string help;
  };
  const std::vector<Case> cases = {
      {PathUtf8(temp), expected},
      {PathUtf8(temp) + PathSeparator, expected},
      // Without a temporary folder the name alone: the working folder.
      {"", "Справка Vostrel.chm"},
      {std::nullopt, "Справка Vostrel.chm"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.temp.value_or("(unset)"));
    test::FakePlatform os;
    if (c.temp) os.Env["TEMP"] = *c.temp;
    EXPECT_EQ(PathUtf8(ComputeStartupValues(os).HelpFilePath), c.help);
  }
}

TEST(Startup, FourDownloadLinksWithoutScheme) {
  test::FakePlatform os;
  // The vector comparison also fixes the order of the links, not just their presence.
  EXPECT_EQ(ComputeStartupValues(os).DownloadLinks,
            (std::vector<std::string>{
                "ftp.kaspersky.com/bases/blst/black.lst", "ftp.kaspersky.com/updates/black.lst",
                "ftp.kaspersky-labs.com/bases/blst/black.lst", "ftp.kaspersky-labs.com/updates/black.lst"}));
}

class NormalizeStartFolderTest : public ::testing::Test {
 protected:
  // The working folder belongs to the whole process, so it is saved before the switch. The
  // relative names in the test are then looked up under "work".
  void SetUp() override {
    fs::create_directories(dir.path() / "work" / "keys" / "sub");
    std::ofstream(dir.path() / "work" / "file.key") << "x";
    saved = fs::current_path();
    fs::current_path(dir.path() / "work");
  }
  // Runs before the members are destroyed, so the process has left the temporary folder by the
  // time it is cleaned up; Windows would not remove a folder that is in use as the working one.
  void TearDown() override { fs::current_path(saved); }

  // Starts from fresh values each time, so one path cannot influence the next.
  fs::path Normalized(const fs::path& p) {
    StartupValues v;
    v.StartKeyFolder = p;
    NormalizeStartFolder(v);
    return v.StartKeyFolder;
  }

  test::TempDir dir;
  fs::path saved;
};

TEST_F(NormalizeStartFolderTest, ExistingFoldersBecomeAbsoluteOthersStay) {
  // Taken from the system and not built from the fixture's path, because the two may spell the
  // same folder differently, for instance when a link leads to the temporary folder.
  const fs::path keys = fs::current_path() / "keys";
  EXPECT_EQ(Normalized("keys"), keys);
  EXPECT_EQ(Normalized("keys/"), keys);
  // Dots and the detour through "sub" must fold away, and no trailing separator may remain.
  EXPECT_EQ(Normalized("./keys/sub/.."), keys);
  EXPECT_EQ(Normalized(keys / "sub"), keys / "sub");
  EXPECT_EQ(Normalized("missing"), fs::path("missing"));
  EXPECT_EQ(Normalized("file.key"), fs::path("file.key"));  // a file is no folder
  // An empty path stays empty and does not turn into the working folder.
  EXPECT_EQ(Normalized(""), fs::path());
}

TEST(Startup, WindowsVersionCodesAndNames) {
  struct Case {
    // No value stands for a version that could not be read, which shares code 0 with versions that
    // are not recognised.
    std::optional<WindowsVersionInfo> version;
    int code;
    const char* name;
  };
  auto v = [](std::uint32_t p, std::uint32_t ma, std::uint32_t mi) {
    return std::optional<WindowsVersionInfo>(WindowsVersionInfo{p, ma, mi, ""});
  };
  // The platform number comes first, then major, then minor. On platform 2, major 5 knows the
  // minors 0 to 2, so 5.3 is unknown, while major 6 gives the same code for the minors 0 and 3.
  // Major 7 and 10, and platform 3, count as newer.
  const std::vector<Case> cases = {
      {std::nullopt, 0, "<не удалось прочитать версию Windows>"},
      {v(0, 3, 11), 1, "Windows 3.11 или более старая"},
      {v(1, 4, 0), 2, "Windows 95"},
      {v(1, 4, 10), 3, "Windows 98"},
      {v(1, 4, 90), 4, "Windows ME"},
      {v(1, 4, 91), 0, "<не удалось прочитать версию Windows>"},
      {v(1, 5, 0), 0, "<не удалось прочитать версию Windows>"},
      {v(2, 3, 51), 0, "<не удалось прочитать версию Windows>"},
      {v(2, 4, 0), 5, "Windows NT 4.0"},
      {v(2, 4, 1), 0, "<не удалось прочитать версию Windows>"},
      {v(2, 5, 0), 6, "Windows 2000"},
      {v(2, 5, 1), 7, "Windows XP"},
      {v(2, 5, 2), 8, "Windows 2003"},
      {v(2, 5, 3), 0, "<не удалось прочитать версию Windows>"},
      {v(2, 6, 0), 9, "Windows Vista"},
      {v(2, 6, 3), 9, "Windows Vista"},
      {v(2, 7, 0), 10, "более новая чем Windows Vista"},
      // Today's systems report 10.0 when asked truthfully: newer, not unknown.
      {v(2, 10, 0), 10, "более новая чем Windows Vista"},
      {v(3, 1, 0), 10, "более новая чем Windows Vista"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.version ? std::to_string(c.version->PlatformId) + " " + std::to_string(c.version->Major) +
                                 "." + std::to_string(c.version->Minor)
                           : "failed");
    EXPECT_EQ(WindowsVersionCode(c.version), c.code);
    EXPECT_EQ(WindowsVersionName(WindowsVersionCode(c.version)), c.name);
  }
}

TEST(Startup, RefusalOfOldWindowsNamesTheSystemAndServicePack) {
  struct Case {
    std::optional<WindowsVersionInfo> version;
    std::string secondLine;
  };
  // "A\0junk" is six characters with a zero after the first, so only "A" may be shown. With an
  // empty service pack the space after the name remains, which is why two rows end in one.
  const std::vector<Case> cases = {
      {WindowsVersionInfo{1, 4, 90, std::string("A\0junk", 6)}, "Windows ME A"},
      {WindowsVersionInfo{2, 4, 0, "Service Pack 6"}, "Windows NT 4.0 Service Pack 6"},
      {WindowsVersionInfo{2, 5, 3, ""}, "<не удалось прочитать версию Windows> "},
      {std::nullopt, "<не удалось прочитать версию Windows> "},
  };
  for (const Case& c : cases) {
    // A fresh program for each case, so the count of messages below starts from none.
    test::TestProgram t;
    // A version that is not recognised is refused like an old one, as the last two rows show.
    EXPECT_FALSE(CheckWindowsVersion(t.Ui, c.version));
    ASSERT_EQ(t.Ui.Messages.size(), 1u);
    const Message& m = t.Ui.Messages[0];
    EXPECT_EQ(m.Icon, MessageIcon::Error);
    EXPECT_EQ(m.Buttons, MessageButtons::Ok);
    EXPECT_EQ(m.Title, "Vostrel");
    EXPECT_EQ(m.Text(),
              "Текущая версия Windows:\r\n" + c.secondLine +
                  "\r\n\r\nДля работы программы необходима\r\nWindows 2000 или более новая версия.");
  }
  // The lowest accepted versions, 5.0 to 5.2, must pass without any message to the user.
  for (std::uint32_t minor : {0u, 1u, 2u}) {
    test::TestProgram t;
    EXPECT_TRUE(CheckWindowsVersion(t.Ui, WindowsVersionInfo{2, 5, minor, "Service Pack 4"}));
    EXPECT_TRUE(t.Ui.Messages.empty());
  }
}

}  // namespace
}  // namespace vostrel

// Start-up values from the program paths only Windows has: drives, shares,
// and the separators the system writes.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "shared/Paths.h"
#include "shared/StartupValues.h"
#include "support/Fakes.h"

namespace vostrel {
namespace {

TEST(StartupWin, ValuesDerivedFromWindowsProgramPaths) {
  struct Case {
    std::string program;
    std::string fileName, folder, folderSlash, baseName, startKeyFolder;
  };
  const std::vector<Case> cases = {
      {"C:\\Program Files\\Vostrel\\Vostrel.exe", "Vostrel.exe", "C:\\Program Files\\Vostrel",
       "C:\\Program Files\\Vostrel\\", "Vostrel", "C:\\Program Files\\Vostrel\\Keys"},
      {"D:\\Пётр\\Программы\\a.b.exe", "a.b.exe", "D:\\Пётр\\Программы", "D:\\Пётр\\Программы\\", "a.b",
       "D:\\Пётр\\Программы\\Keys"},
      // A program in a drive's root: the root keeps its separator, and the
      // key folder gets no second one.
      {"C:\\Vostrel.exe", "Vostrel.exe", "C:\\", "C:\\", "Vostrel", "C:\\Keys"},
      // A drive without a folder means that drive's root.
      {"C:Vostrel.exe", "Vostrel.exe", "C:\\", "C:\\", "Vostrel", "C:\\Keys"},
      {"\\\\server\\share\\Vostrel.exe", "Vostrel.exe", "\\\\server\\share", "\\\\server\\share\\", "Vostrel",
       "\\\\server\\share\\Keys"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.program);
    test::FakePlatform os;
    os.Program = PathFromUtf8(c.program);
    const StartupValues v = ComputeStartupValues(os);
    EXPECT_EQ(PathUtf8(v.ProgramPath), c.program);
    EXPECT_EQ(v.ProgramFileName, c.fileName);
    EXPECT_EQ(PathUtf8(v.ProgramFolder), c.folder);
    EXPECT_EQ(PathUtf8(v.ProgramFolderSlash), c.folderSlash);
    EXPECT_EQ(v.ProgramBaseName, c.baseName);
    EXPECT_EQ(PathUtf8(v.StartKeyFolder), c.startKeyFolder);
  }
}

// The platform's answer as the system writes it: TEMP set to C:\Temp, with
// or without its separator, gives C:\Temp\Справка Vostrel.chm.
TEST(StartupWin, HelpFileInTempWithOneSeparator) {
  for (const char* temp : {"C:\\Temp", "C:\\Temp\\"}) {
    test::FakePlatform os;
    os.Env["TEMP"] = temp;
    EXPECT_EQ(PathUtf8(ComputeStartupValues(os).HelpFilePath), "C:\\Temp\\Справка Vostrel.chm") << temp;
  }
}

}  // namespace
}  // namespace vostrel

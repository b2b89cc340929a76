// The system platform on Linux: the environment as it is, a temporary
// folder even where TEMP is unset, and none of what only Windows has.
#include <gtest/gtest.h>

#include <cstdlib>
#include <optional>
#include <string>

#include "app/Program.h"
#include "app/WindowLifecycle.h"
#include "shared/Platform.h"
#include "shared/StartupValues.h"
#include "support/Fakes.h"

namespace vostrel {
namespace {

namespace fs = std::filesystem;

// Sets or removes a variable of this process's environment for one test.
class ScopedVariable {
 public:
  ScopedVariable(const char* name, std::optional<std::string> value) : name_(name) {
    if (const char* saved = std::getenv(name)) saved_ = saved;
    Set(value);
  }
  ~ScopedVariable() { Set(saved_); }
  ScopedVariable(const ScopedVariable&) = delete;
  ScopedVariable& operator=(const ScopedVariable&) = delete;

 private:
  void Set(const std::optional<std::string>& value) {
    if (value)
      setenv(name_.c_str(), value->c_str(), 1);
    else
      unsetenv(name_.c_str());
  }

  std::string name_;
  std::optional<std::string> saved_;
};

// These systems seldom set TEMP: their own variable, then their standard
// folder, keep the help file out of the working folder.
TEST(SystemPlatformPosix, TemporaryFolderIsTempThenTmpdirThenTmp) {
  struct Case {
    std::optional<std::string> temp, tmpdir;
    std::string folder;
  };
  const Case cases[] = {
      {"/var/tmp/Пётр", "/other", "/var/tmp/Пётр"},
      {"", "/run/user/1000", "/run/user/1000"},
      {std::nullopt, "/run/user/1000/", "/run/user/1000/"},
      {"", "", "/tmp"},
      {std::nullopt, std::nullopt, "/tmp"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.temp.value_or("(unset)") + " " + c.tmpdir.value_or("(unset)"));
    ScopedVariable temp("TEMP", c.temp);
    ScopedVariable tmpdir("TMPDIR", c.tmpdir);
    SystemPlatform os("/opt/vostrel/Vostrel");
    EXPECT_EQ(os.TempFolder().native(), c.folder);
    EXPECT_EQ(ComputeStartupValues(os).HelpFilePath, fs::path(c.folder) / "Справка Vostrel.chm");
  }
}

TEST(SystemPlatformPosix, EnvironmentValuesComeAsTheirBytes) {
  ScopedVariable cyrillic("VOSTREL_ПАПКА", "/home/Пётр/Ключи");
  ScopedVariable notUtf8("VOSTREL_BYTES", "\xC0\xFF");
  ScopedVariable empty("VOSTREL_EMPTY", "");
  ScopedVariable unset("VOSTREL_UNSET", std::nullopt);
  SystemPlatform os("/opt/vostrel/Vostrel");
  EXPECT_EQ(os.Environment("VOSTREL_ПАПКА"), "/home/Пётр/Ключи");
  EXPECT_EQ(os.Environment("VOSTREL_BYTES"), "\xC0\xFF");
  EXPECT_EQ(os.Environment("VOSTREL_EMPTY"), "");
  EXPECT_EQ(os.Environment("VOSTREL_UNSET"), std::nullopt);
  EXPECT_EQ(os.Environment("vostrel_папка"), std::nullopt);  // names keep their letter case
}

// No registry (the installed anti-virus source finds nothing), no Windows
// version to refuse, and no desktop services without the desktop program.
TEST(SystemPlatformPosix, HasNothingOnlyWindowsHas) {
  SystemPlatform os("/opt/vostrel/Vostrel");
  EXPECT_EQ(os.ReadRegistryString("SOFTWARE\\KasperskyLab\\AVP6\\environment", "DataRoot"), "");
  EXPECT_FALSE(os.WindowsVersion().has_value());
  EXPECT_FALSE(os.OpenDateSettings());

  // So nothing refuses the start.
  test::TempDir dir;
  test::FakeUi ui;
  SystemPlatform beside(dir / "Vostrel");
  Program program(ui, beside);
  EXPECT_TRUE(InitProgram(program, ""));
  EXPECT_TRUE(ui.Messages.empty());
}

}  // namespace
}  // namespace vostrel

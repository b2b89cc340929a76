// The program's arguments as Linux gives them: bytes. A folder unpacked
// from a Russian archive has Windows-1251 bytes in its name, which Qt's own
// list of arguments turns into U+FFFD; the window opens the folder itself.
#include <filesystem>
#include <string>
#include <vector>

#include "GuiTest.h"
#include "WindowRig.h"
#include "gui/Application.h"
#include "shared/Paths.h"
#include "support/KeyBuilder.h"

namespace vostrel::gui::test {

namespace fs = std::filesystem;

namespace {

// The window started as `vostrel <arguments>` would be.
std::string ArgumentsText(std::vector<std::string> arguments) {
  std::vector<char*> argv{const_cast<char*>("vostrel")};
  for (std::string& argument : arguments) argv.push_back(argument.data());
  argv.push_back(nullptr);
  return ProcessArguments(static_cast<int>(argv.size()) - 1, argv.data());
}

}  // namespace

class ApplicationPosixTest : public QObject {
  Q_OBJECT

 private slots:
  void aFolderWithWindows1251BytesInItsNameOpensFromTheCommandLine() {
    vostrel::test::TempDir elsewhere;
    // "Ключи 2008" in Windows-1251.
    const fs::path folder = elsewhere.path() / "\xCA\xEB\xFE\xF7\xE8 2008";
    vostrel::test::WriteKey(folder / "\xEA\xEB\xFE\xF7.key", vostrel::test::TypicalKey(1));
    WindowRig rig(RigOptions().Arguments(ArgumentsText({"-targetdir=" + folder.native()})));
    QCOMPARE(rig.State(), GuiState::GuiReady);
    QCOMPARE(rig.P->Run.KeyFolder(), folder);
    QCOMPARE(rig.P->Run.KeysFound, 1);
    QVERIFY(rig.P->Startup.StartFolderGiven);
    QCOMPARE(TakeMessages(), QStringList());
  }

  // Found and empty: the message names the folder with its bytes shown.
  void anEmptyFolderIsNamedInItsMessage() {
    vostrel::test::TempDir elsewhere;
    const fs::path folder = elsewhere.path() / "\xCF\xF3\xF1\xF2\xE0\xFF";  // "Пустая"
    fs::create_directories(folder);
    WindowRig rig(RigOptions().Arguments(ArgumentsText({"-targetdir=" + folder.native()})));
    QCOMPARE(rig.P->Run.KeyFolder(), folder);
    QCOMPARE(TakeMessages(), QStringList{QString::fromStdString(
                                 "В выбранной папке\r\n" + PathText(folder) +
                                 "\r\nключи не найдены.\r\n\r\nУбедитесь что выбрана нужная папка.")});
    QVERIFY(PathText(folder).ends_with("/\\xCF\\xF3\\xF1\\xF2\\xE0\\xFF"));
  }
};

VOSTREL_GUI_TEST(ApplicationPosixTest);

}  // namespace vostrel::gui::test

#include "ApplicationPosixTest.moc"

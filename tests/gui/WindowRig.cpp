/*
 * Builds the temporary program folder first, then the program, then the window over it, following
 * the start of the real application up to the first activation. The destructor takes this apart
 * and reports scripted answers and picks left over.
 */
#include "WindowRig.h"

#include <fstream>

#include "Scripted.h"
#include "app/WindowLifecycle.h"
#include "gui/FileDialog.h"
#include "gui/MessageBox.h"
#include "shared/Paths.h"
#include "support/BlackListBuilder.h"
#include "support/KeyBuilder.h"

namespace vostrel::gui::test {

namespace fs = std::filesystem;

WindowRig::WindowRig(const RigOptions& options) {
  MessageBox::SetScripted(true);
  FileDialog::SetScripted(true);
  const fs::path prog = Dir.path() / "prog";
  fs::create_directories(prog);
  Os.Program = prog / "vostrel";
  Os.Env["TEMP"] = PathUtf8(Dir.path() / "tmp");
  // A count of 0 still makes the folder, holding only notes.txt; a negative one leaves it out.
  if (options.KeyCount >= 0) MakeKeyFolder("prog/Keys", options.KeyCount);
  if (!options.IniText.empty()) std::ofstream(prog / "vostrel.ini") << options.IniText;
  if (options.ListDate)
    vostrel::test::WriteBytes(prog / "black.lst",
                              vostrel::test::SoundBlackList(*options.ListDate, options.ListSerials));
  Os.DateTool = options.DateTool;

  P = std::make_unique<Program>(Ui, Os);
  // qFatal ends the whole test process, as no test could go on with half a rig.
  if (!InitProgram(*P, options.CommandLine)) qFatal("the command line ended the program");
  Window = std::make_unique<MainWindow>(*P, Ui);
  Ui.Attach(Window.get());
  Window->Load();
  Window->show();
  if (options.RunActivation && !Window->Activate()) qFatal("the first activation failed");
}

WindowRig::~WindowRig() {
  // Runs before the members go, which happens in reverse order: Window, P, Ui, Os, Dir. Ui thus
  // lets go of the window while it still exists.
  Ui.Attach(nullptr);
  Ui.CloseHelp();
  FailOnMismatch(UnusedScripts(), __FILE__, __LINE__);
}

fs::path WindowRig::MakeKeyFolder(const std::string& name, int keys) const {
  const fs::path folder = Dir.path() / name;
  fs::create_directories(folder);
  // The index is also the seed of the key, so the keys differ.
  for (int i = 0; i < keys; ++i)
    vostrel::test::WriteKey(folder / ("key" + std::to_string(i) + ".key"),
                            vostrel::test::TypicalKey(static_cast<unsigned>(i)));
  std::ofstream(folder / "notes.txt") << "no key";
  return folder;
}

QStringList TakeMessages() {
  QStringList texts;
  for (const Message& m : MessageBox::TakeShown()) texts << QString::fromStdString(m.Text());
  return texts;
}

}  // namespace vostrel::gui::test

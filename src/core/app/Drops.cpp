#include "app/Drops.h"

#include <system_error>

#include "app/DateCheck.h"
#include "app/Program.h"
#include "app/WindowLifecycle.h"
#include "shared/Paths.h"
#include "shared/Text.h"

namespace vostrel {

namespace fs = std::filesystem;

std::int32_t ClassifyDroppedFile(const fs::path& path) {
  std::error_code ec;
  // Only plain files: reading a pipe or a device named x.key could block.
  if (!fs::is_regular_file(path, ec)) return 0;
  const std::string name = PathText(path.filename());
  if (name.size() < 4) return 0;
  const std::string extension = UpperCase(name.substr(name.size() - 4));
  if (extension == ".KEY") return 1;
  if (extension == ".LST") return 2;
  return 0;
}

bool AcceptsDrop(std::span<const fs::path> items, bool commandsEnabled, bool dropReady) {
  if (!commandsEnabled || !dropReady || items.size() != 1) return false;
  std::error_code ec;
  if (fs::is_directory(items[0], ec)) return true;
  return ClassifyDroppedFile(items[0]) != 0;
}

bool DropItems(MainWindowModel& window, GuiState state, std::span<const fs::path> items) {
  if (!AcceptsDrop(items, CommandsEnabled(state), window.DropReady)) return false;
  window.PendingDrop = items[0];
  return true;
}

void HandlePendingDrop(Program& program) {
  MainWindowModel& window = program.Window;
  if (window.PendingDrop.empty() || !window.DropReady) return;
  // Off while the drop is handled: its messages and the scan yield to the
  // window, whose timer must not start a second handling meanwhile.
  const ScopedFlag held = window.HoldDrops();
  const fs::path item = window.PendingDrop;
  std::error_code ec;
  if (fs::is_directory(item, ec)) {
    program.SetKeyFolder(item);
    StartScan(program);
  } else {
    switch (ClassifyDroppedFile(item)) {
      case 1: program.KeyReader.ShowKeyInfo(item); break;
      case 2:
        program.BlackList.OpenUserBlackList(item);
        CheckSystemDate(window, program.Ui, program.Os, program.BlackList.BlackListDate(), false);
        break;
      default: break;  // gone since it was dropped
    }
  }
  window.PendingDrop.clear();
}

}  // namespace vostrel

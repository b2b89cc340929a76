#pragma once
// Drag and drop onto the main window: which dragged items it accepts. The
// window only remembers an accepted item; its timer hands it to the engine
// a moment later, outside the drop event.
#include <cstdint>
#include <filesystem>
#include <span>

#include "app/MainWindowModel.h"

namespace vostrel {

struct Program;

// 1 for an existing file whose name ends in ".KEY", 2 for ".LST" (letter
// case ignored), 0 otherwise: a folder, a missing path, another extension.
std::int32_t ClassifyDroppedFile(const std::filesystem::path& path);

// Whether a drag of these items may be dropped: exactly one item, the
// window accepts commands and no command's dialog is open, and the item is
// an existing folder, a key file or a black-list file.
bool AcceptsDrop(std::span<const std::filesystem::path> items, bool commandsEnabled, bool dropReady);

// The drop itself: an accepted item waits in PendingDrop (replacing one
// that waits already); false when the drop is refused.
bool DropItems(MainWindowModel& window, GuiState state, std::span<const std::filesystem::path> items);

// The window's timer: handles a waiting drop unless a command's dialog is
// open. A folder becomes the key folder and is scanned (the start folder
// stays as it was); a key file shows its information; a black-list file is
// offered as the list in use and the system date is checked against it.
void HandlePendingDrop(Program& program);

}  // namespace vostrel

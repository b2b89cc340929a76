#pragma once
// Drag and drop onto the main window: which dragged items it accepts. The
// window only remembers an accepted item; its timer hands it to the engine
// a moment later, outside the drop event.
#include <cstdint>
#include <filesystem>
#include <span>

namespace vostrel {

// 1 for an existing file whose name ends in ".KEY", 2 for ".LST" (letter
// case ignored), 0 otherwise: a folder, a missing path, another extension.
std::int32_t ClassifyDroppedFile(const std::filesystem::path& path);

// Whether a drag of these items may be dropped: exactly one item, the
// window accepts commands and no command's dialog is open, and the item is
// an existing folder, a key file or a black-list file.
bool AcceptsDrop(std::span<const std::filesystem::path> items, bool commandsEnabled, bool dropReady);

}  // namespace vostrel

#pragma once
// Whole-file reading and crash-safe writing. Writes go to a temporary file in
// the target's folder that is renamed over the target, so a failed write
// never destroys what the user had there before.
#include <cstdint>
#include <filesystem>
#include <optional>
#include <span>
#include <string>
#include <vector>

#include "shared/Paths.h"

namespace vostrel {

using Bytes = std::vector<std::uint8_t>;

// The file's bytes, or nothing when it cannot be read or is larger than
// maxSize (checked before anything is read).
std::optional<Bytes> ReadWholeFile(const std::filesystem::path& path, std::uintmax_t maxSize = UINTMAX_MAX);

// Writes data to target through a temporary file and a rename. On failure
// returns false, sets error (UTF-8, for messages) and leaves target as it was.
bool WriteFileReplacing(const std::filesystem::path& target, std::span<const std::uint8_t> data,
                        std::string* error = nullptr);
bool WriteFileReplacing(const std::filesystem::path& target, std::string_view data,
                        std::string* error = nullptr);

// Copies source to target the same way; the copy is a plain file with the
// permissions new files get (no attributes of the source carried over).
bool CopyFileReplacing(const std::filesystem::path& source, const std::filesystem::path& target,
                       std::string* error = nullptr);

}  // namespace vostrel

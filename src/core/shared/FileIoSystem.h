#pragma once
// What FileIo.cpp shares with the file of its system (FileIoPosix.cpp,
// FileIoWin.cpp); not for use elsewhere.
#include <filesystem>
#include <string>

#include "shared/FileIo.h"

namespace vostrel::file_io {

// The entries of folder into listing, unsorted (see ListFolder).
bool ReadFolder(const std::filesystem::path& folder, FolderListing& listing);

// Sets *error, when asked for, to text made valid UTF-8.
void SetError(std::string* error, const std::string& text);

// A short name in the target's folder for the file written before it takes
// the target's name: "." and 11 lower-case letters and digits and ".tmp".
// attempt gives another name where one was taken after all.
std::filesystem::path TemporaryNameFor(const std::filesystem::path& target, unsigned attempt);

}  // namespace vostrel::file_io

#pragma once
// What FileIo.cpp shares with the file of its system (FileIoPosix.cpp,
// FileIoWin.cpp); not for use elsewhere.
#include <filesystem>
#include <string>

#include "shared/FileIo.h"

namespace vostrel::file_io {

// The entries of folder into listing, unsorted (see ListFolder).
bool ReadFolder(const std::filesystem::path& folder, FolderListing& listing);

// What a failure the system reported as code means for the user.
FileFailure FailureOf(const std::error_code& code);
// The system's own words for code, as UTF-8.
std::string SystemWords(const std::error_code& code);

// Whether path names something that exists and is not a plain file (a
// folder, a device, a pipe), which a write must not replace. path is the
// final one, past any symbolic link.
bool ExistsButIsNoPlainFile(const std::filesystem::path& path);

// A short name in the target's folder for the file written before it takes
// the target's name: "." and 11 lower-case letters and digits and ".tmp".
// attempt gives another name where one was taken after all.
std::filesystem::path TemporaryNameFor(const std::filesystem::path& target, unsigned attempt);

}  // namespace vostrel::file_io

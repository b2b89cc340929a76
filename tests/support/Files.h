#pragma once
// Small file helpers for the tests, safe for any name on any system: names
// go through the program's own UTF-8 boundary, never the ANSI code page.
#include <filesystem>
#include <string>
#include <vector>

namespace vostrel::test {

// The file's bytes; empty when it cannot be read.
std::string Slurp(const std::filesystem::path& path);
// Writes bytes to path, making its folder first.
void PutFile(const std::filesystem::path& path, const std::string& bytes);
// The names in folder, as UTF-8, sorted.
std::vector<std::string> NamesIn(const std::filesystem::path& folder);
// The path as UTF-8 with "/" between its parts on every system, for
// comparing trees.
std::string GenericUtf8(const std::filesystem::path& path);
// The other way: UTF-8 with "/" between the parts, as a path with the
// system's separators.
std::filesystem::path FromGenericUtf8(const std::string& text);

// Whether the file system of folder gives files without a name (Linux's
// O_TMPFILE); never on Windows. FilesPosix.cpp, FilesWin.cpp.
bool UnnamedFilesIn(const std::filesystem::path& folder);

// Whether a killed writer may leave its hidden temporary file behind. On
// Windows a pending file is marked for deletion just after it is created
// and unmarked just before it takes its name: two gaps of one system call
// each, in which a kill leaves the hidden file. Under Wine each such call
// is a round trip to the Wine server, and a test that kills a sort of a
// thousand keys hits the gaps most times; on Windows itself, and on Linux
// (where the file has no name until it is complete), it must not happen.
bool KilledWritersMayLeaveTemporaryFiles();
// Whether name is one of the writers' hidden temporary names.
bool IsTemporaryName(const std::filesystem::path& name);

}  // namespace vostrel::test

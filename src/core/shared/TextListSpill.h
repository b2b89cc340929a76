#pragma once
// The scratch file of a text list whose texts outgrow its memory budget.
// It has no name anyone could open, or one in the TEMP folder that the
// system removes with the file's last handle, so nothing is left behind
// however the program ends; offsets are 64 bits on every system.
// TextListSpillPosix.cpp and TextListSpillWin.cpp implement it.
#include <cstdint>
#include <cstdio>

namespace vostrel {

// A new, empty scratch file open for reading and writing in binary; null
// when the system gives none.
std::FILE* OpenSpillFile();

// Moves file to offset bytes from its start (between a write and a read,
// as a stream open for both needs); false when that fails.
bool SeekSpillFile(std::FILE* file, std::uint64_t offset);

}  // namespace vostrel

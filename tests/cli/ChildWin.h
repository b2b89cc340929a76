#pragma once
// What the Windows tests use of the child's start for runs of their own.
#include <filesystem>
#include <string>
#include <vector>

namespace vostrel::test {

// An argument quoted so that the C runtime's splitting gives it back.
std::wstring QuotedArgument(const std::wstring& argument);
// The command line of program with args (UTF-8); argv0 empty: the program.
std::wstring CommandLine(const std::filesystem::path& program, const std::vector<std::string>& args,
                         const std::string& argv0 = {});

}  // namespace vostrel::test

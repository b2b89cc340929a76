#pragma once
// The help the program carries: thirteen HTML pages (UTF-8), compiled in and
// found by their file names, so the window can show any page and the pages
// can link to each other by name.
#include <filesystem>
#include <span>
#include <string_view>

#include "shared/UserInterface.h"

namespace vostrel {

struct HelpPageEntry {
  std::string_view FileName;
  std::string_view Title;
};

// Every page in the order of the contents, the head page first.
std::span<const HelpPageEntry> HelpPages();

// The bytes of a page by its file name; empty for a name that is no page.
std::span<const unsigned char> HelpPageBytes(std::string_view fileName);

// The menu commands "Справка..." and "Советы...": the help at the
// description page and at the tips page.
void ShowHelpCommand(UserInterface& ui);
void ShowTipsCommand(UserInterface& ui);

// Removes the help file the window may have written to the temporary
// folder, also when it is read-only. The program is closing: nothing is
// reported and every failure is ignored.
void DeleteHelpFile(const std::filesystem::path& helpFile);

}  // namespace vostrel

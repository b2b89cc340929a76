#pragma once
// What the program works with, in one message ("Окружение..." and a double
// click on the dates label), and the command that reloads the black lists
// and scans the key folder again ("Обновить данные").
#include <cstdint>
#include <filesystem>
#include <string>
#include <vector>

#include "shared/UserInterface.h"

namespace vostrel {

class BlackList;
class SortingRun;
struct Program;

// The lines of the report: the key folder and its keys (or "<нет>"), then
// the black list in use, today and every source of the list.
std::vector<std::string> EnvironmentLines(const SortingRun& run, const BlackList& blackList);

// Shows the report; available in every state, also during a run, when it
// tells the values of that moment.
void ShowEnvironment(UserInterface& ui, const SortingRun& run, const BlackList& blackList);

// Reloads the black lists from the automatic sources (a user file in use
// is dropped), checks the system date against the new list and scans the
// key folder again. Only while the window takes commands.
void ReloadAndRescan(Program& program);

}  // namespace vostrel

#pragma once
// The program's start and end around the main window: the start-up before
// any window, the window's load and first activation, the scan the window
// starts, and its closing. The desktop window calls these from its events.
#include <filesystem>
#include <string>

#include "shared/UserInterface.h"

namespace vostrel {

struct Program;

// Before any window: the program's own values, the settings, the help
// path, the download links and the command line (one text, without the
// program's name). False when the program must end without a window: the
// usage message, or on Windows the refusal of a system older than Windows
// 2000, has been shown. settingsFile, when given, is read in place
// of the settings file beside the program (the command-line tool's --ini).
bool InitProgram(Program& program, const std::string& processArguments,
                 const std::filesystem::path& settingsFile = {});

// The window's load: the naming mode (the window then reads its title and
// extended items from program.Window), the settings shown, the dates label
// before any list is loaded, and the loading state.
void LoadMainWindow(Program& program);

// The window's activation. Only the first one does anything: it loads the
// key reader, the black lists and the product tables, checks the system
// date, and scans the start folder when it exists (else no keys). False
// when a table the program carries is unusable: its loader has told the
// user, and the program must end at once.
bool ActivateMainWindow(Program& program);

// The searching state and a scan of the key folder.
void StartScan(Program& program);

// Closing while the program is busy (loading, searching, or anywhere in a
// run) asks first, unless the program closes the window itself. False
// when the user keeps the window.
bool AskBusyClose(UserInterface& ui, GuiState state, bool forcedClose);

// The window goes away: the help file is deleted, and every long operation
// that is still yielding stops at its next check.
void CloseMainWindow(Program& program);

}  // namespace vostrel

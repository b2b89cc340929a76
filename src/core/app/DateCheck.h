#pragma once
// The system date check: the dates label shows the black list's date and
// today's, and a list dated after today proves the clock is behind, which
// would spoil every key's state. The user is offered the system's date
// settings until the clock is right or they decline.
#include <string>
#include <vector>

#include "app/MainWindowModel.h"
#include "shared/Dates.h"
#include "shared/Platform.h"
#include "shared/UserInterface.h"

namespace vostrel {

// The two lines of the dates label; while loading the list's date is not
// known yet and shows "???".
std::string DatesLabelText(bool loading, Date blackListDate, Date today);

// Shows the dates; unless loading, yields once so the label paints, then
// warns when the present moment is earlier than the list's day and the
// user has not declined before (WarnAboutDate keeps the last answer).
void CheckSystemDate(MainWindowModel& window, UserInterface& ui, Platform& os, Date blackListDate,
                     bool loading);

// Told when the platform has no date and time settings tool to open.
std::vector<std::string> HowToSetDateLines();

}  // namespace vostrel

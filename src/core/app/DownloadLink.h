#pragma once
// The black-list download command: one of the four links, never the one
// offered last time if a second pick can help it, handed to the shell or
// put on the clipboard.
#include <cstdint>
#include <string>
#include <vector>

#include "app/MainWindowModel.h"
#include "shared/Dates.h"
#include "shared/Platform.h"
#include "shared/UserInterface.h"

namespace vostrel {

// Seconds since local midnight, 0 to 86399.
std::int32_t SecondsSinceMidnight(const LocalDateTime& moment);

// One pick, uniform over 1 to count: the first output of a 64-bit Mersenne
// twister seeded with the bits of seed, taken as a fraction of one. The
// standard fixes that generator's every output, so a seed gives the same
// pick with every compiler.
std::int32_t PickLinkIndex(double seed, std::int32_t count);

// The index to offer: a pick seeded with the seconds since midnight; when
// it repeats lastIndex, one more pick seeded with their square root, which
// stands even if it repeats too.
std::int32_t ChooseLinkIndex(std::int32_t secondsSinceMidnight, std::int32_t lastIndex, std::int32_t count);

// The command "Скачать черный список...": chooses a link by the platform's
// clock, remembers it in LastLinkIndex and LastLink, shows it, and hands it
// to the shell on OK or puts it on the clipboard otherwise. links are the
// entries without a scheme (entry 1 is links[0]).
void DownloadBlackList(MainWindowModel& window, const std::vector<std::string>& links, UserInterface& ui,
                       Platform& os);

}  // namespace vostrel

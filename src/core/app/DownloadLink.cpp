/*
 * Turns the time of day into a link: the seconds since midnight seed a pick, and the index kept in
 * the window tells whether a second pick is needed. The same second, last index and link count
 * thus give the same link. The user's answer then decides where it goes.
 */
#include "app/DownloadLink.h"

#include <bit>
#include <cmath>
#include <random>

namespace vostrel {

std::int32_t SecondsSinceMidnight(const LocalDateTime& moment) {
  return moment.Hour * 3600 + moment.Minute * 60 + moment.Second;
}

std::int32_t PickLinkIndex(double seed, std::int32_t count) {
  std::mt19937_64 generator(std::bit_cast<std::uint64_t>(seed));
  // 53 bits make an exact double in [0, 1).
  const double fraction = static_cast<double>(generator() >> 11) * 0x1.0p-53;
  // The fraction stays below 1, so the floor is at most count - 1: with count 4, a fraction of 0.6
  // gives floor(2.4) + 1 = 3.
  return 1 + static_cast<std::int32_t>(std::floor(fraction * count));
}

std::int32_t ChooseLinkIndex(std::int32_t secondsSinceMidnight, std::int32_t lastIndex, std::int32_t count) {
  const double seconds = secondsSinceMidnight;
  const std::int32_t index = PickLinkIndex(seconds, count);
  if (index != lastIndex) return index;
  return PickLinkIndex(std::sqrt(seconds), count);
}

void DownloadBlackList(MainWindowModel& window, const std::vector<std::string>& links, UserInterface& ui,
                       Platform& os) {
  // With no links the pick would still be 1 and index past the end.
  if (links.empty()) return;
  const auto count = static_cast<std::int32_t>(links.size());
  const std::int32_t index = ChooseLinkIndex(SecondsSinceMidnight(os.Now()), window.LastLinkIndex, count);
  window.LastLinkIndex = index;
  window.LastLink = "ftp://" + links[static_cast<std::size_t>(index - 1)];
  const MessageAnswer answer =
      ui.Show(MessageIcon::Information, MessageButtons::OkCancel, 1,
              {"Для скачивания черного списка, ссылка №" + std::to_string(index), window.LastLink,
               "будет передана в проводник.", "Размер файла black.lst ~200Кб."});
  // Closing the box counts as Cancel: the link is not lost, it waits on
  // the clipboard.
  if (answer == MessageAnswer::Ok)
    os.OpenLink(window.LastLink);
  else
    os.SetClipboardText(window.LastLink);
}

}  // namespace vostrel

/*
 * Turns dates into ISO or Russian text. UnknownDate yields the caller's fallback, while NoDate is
 * printed like an ordinary date; the date-only Russian form goes through the one with a time.
 */
#include "shared/Dates.h"

#include <array>
#include <cstdio>

namespace vostrel {

namespace {

// Indexed by month - 1, in the case that follows a day number.
constexpr std::array<const char*, 12> kMonthsGenitive = {
    "января", "февраля", "марта",    "апреля",  "мая",    "июня",
    "июля",   "августа", "сентября", "октября", "ноября", "декабря",
};

// The width is a minimum: 5 at width 2 gives "05", and longer numbers are not cut.
std::string Digits(int value, int width) {
  char buffer[16];
  std::snprintf(buffer, sizeof buffer, "%0*d", width, value);
  return buffer;
}

}  // namespace

std::string FormatIsoDate(Date d, std::string_view fallback) {
  if (d == UnknownDate) return std::string(fallback);
  return Digits(static_cast<int>(d.year()), 4) + "-" + Digits(static_cast<unsigned>(d.month()), 2) + "-" +
         Digits(static_cast<unsigned>(d.day()), 2);
}

std::string FormatRussianDate(const LocalDateTime& moment, bool withTime, std::string_view fallback) {
  const Date& d = moment.Day;
  unsigned month = static_cast<unsigned>(d.month());
  // A month outside 1..12 has no name to print; treat it like an unknown date.
  if (d == UnknownDate || month < 1 || month > 12) return std::string(fallback);
  // The day has no leading zero, unlike the hour and minute.
  std::string text = std::to_string(static_cast<unsigned>(d.day())) + " " + kMonthsGenitive[month - 1] + " " +
                     Digits(static_cast<int>(d.year()), 4) + "г.";
  if (withTime) text += " " + Digits(moment.Hour, 2) + ":" + Digits(moment.Minute, 2);
  return text;
}

std::string FormatRussianDate(Date d, std::string_view fallback) {
  // The time stays at midnight and is not printed, as withTime is false.
  LocalDateTime moment;
  moment.Day = d;
  return FormatRussianDate(moment, false, fallback);
}

}  // namespace vostrel

#pragma once
// Calendar dates as the program uses them: key dates, black-list dates and
// "today". Two marker dates stand for "not known" and "format unsupported".
#include <chrono>
#include <string>
#include <string_view>

namespace vostrel {

using Date = std::chrono::year_month_day;

inline constexpr Date NoDate{std::chrono::year{1900}, std::chrono::month{1}, std::chrono::day{1}};
inline constexpr Date UnknownDate{std::chrono::year{1901}, std::chrono::month{1}, std::chrono::day{1}};

// The present moment in local time, as the platform reports it.
struct LocalDateTime {
  Date Day = NoDate;
  int Hour = 0;
  int Minute = 0;
  int Second = 0;
};

inline Date AddDays(Date d, int days) { return Date{std::chrono::sys_days{d} + std::chrono::days{days}}; }
inline int DaysBetween(Date from, Date to) {
  return static_cast<int>((std::chrono::sys_days{to} - std::chrono::sys_days{from}).count());
}

// 2008-11-05; the fallback text for UnknownDate.
std::string FormatIsoDate(Date d, std::string_view fallback);
// "5 ноября 2008г." (UTF-8), with " 14:05" when withTime; fallback for UnknownDate.
std::string FormatRussianDate(const LocalDateTime& moment, bool withTime, std::string_view fallback);
std::string FormatRussianDate(Date d, std::string_view fallback);

}  // namespace vostrel

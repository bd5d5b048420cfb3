/*
 * Converts dates between dashed text, 8-digit stamps and day numbers. ParseDateStamp decides
 * whether a date is real: DaysBetween sends both stamps through DashedDateStamp and that check
 * before counting, so the arithmetic sees only valid years, months and days. FormatDateStamp and
 * DashedDateStamp do not check the calendar.
 */
#include "engine/date_stamp.h"

#include <cstdio>

namespace kestrune {
namespace {

bool IsLeapYear(int year) { return (year % 4 == 0 && year % 100 != 0) || year % 400 == 0; }

// `month` must be 1 to 12, since it indexes the table.
int DaysInMonth(int year, int month) {
  constexpr int kDays[] = {31, 28, 31, 30, 31, 30, 31, 31, 30, 31, 30, 31};
  return month == 2 && IsLeapYear(year) ? 29 : kDays[month - 1];
}

// The number of `count` ASCII digits at `start`, or -1 when one is not a digit.
int DigitsAt(std::string_view text, std::size_t start, std::size_t count) {
  int value = 0;
  for (std::size_t i = start; i < start + count; ++i) {
    if (text[i] < '0' || text[i] > '9') return -1;
    value = value * 10 + (text[i] - '0');
  }
  return value;
}

// Days since 1970-01-01 of a day of the proleptic Gregorian calendar (H. Hinnant's
// days_from_civil).
std::int64_t DaysFromCivil(std::int64_t year, int month, int day) {
  // Years are counted from March, which puts the leap day last; January and February belong to the
  // year before.
  year -= month <= 2 ? 1 : 0;
  const std::int64_t era = (year >= 0 ? year : year - 399) / 400;
  const std::int64_t year_of_era = year - era * 400;
  const std::int64_t day_of_year = (153 * (month + (month > 2 ? -3 : 9)) + 2) / 5 + day - 1;
  const std::int64_t day_of_era =
      year_of_era * 365 + year_of_era / 4 - year_of_era / 100 + day_of_year;
  // For 1970-01-01 the year becomes 1969: era 4, year_of_era 369, day_of_year 306, day_of_era
  // 135080, and 4 * 146097 + 135080 - 719468 = 0.
  return era * 146097 + day_of_era - 719468;
}

// The day number of a stamp naming a real day.
std::optional<std::int64_t> DayNumber(std::string_view stamp) {
  if (stamp.size() != 8) return std::nullopt;
  const std::optional<std::string> real = ParseDateStamp(DashedDateStamp(stamp));
  if (!real) return std::nullopt;
  return DaysFromCivil(DigitsAt(stamp, 0, 4), DigitsAt(stamp, 4, 2), DigitsAt(stamp, 6, 2));
}

}  // namespace

std::optional<std::int64_t> DaysBetween(std::string_view from, std::string_view to) {
  const std::optional<std::int64_t> first = DayNumber(from);
  const std::optional<std::int64_t> second = DayNumber(to);
  if (!first || !second) return std::nullopt;
  return *second - *first;
}

std::string DashedDateStamp(std::string_view stamp) {
  if (stamp.size() != 8) return std::string(stamp);
  return std::string(stamp.substr(0, 4)) + "-" + std::string(stamp.substr(4, 2)) + "-" +
         std::string(stamp.substr(6, 2));
}

std::optional<std::string> ParseDateStamp(std::string_view date) {
  if (date.size() != 10 || date[4] != '-' || date[7] != '-') return std::nullopt;
  const int year = DigitsAt(date, 0, 4);
  const int month = DigitsAt(date, 5, 2);
  const int day = DigitsAt(date, 8, 2);
  // A field with a non-digit is -1 and fails its lower bound. The month's range is tested before
  // DaysInMonth uses it as an index.
  if (year < 1 || month < 1 || month > 12 || day < 1 || day > DaysInMonth(year, month)) {
    return std::nullopt;
  }
  std::string stamp(date.substr(0, 4));
  stamp += date.substr(5, 2);
  stamp += date.substr(8, 2);
  return stamp;
}

std::string FormatDateStamp(const LocalDate& date) {
  char stamp[32];
  // Zero padding keeps the fields in place: year 2024, month 3, day 5 gives "20240305".
  std::snprintf(stamp, sizeof stamp, "%04d%02d%02d", date.year, date.month, date.day);
  return stamp;
}

}  // namespace kestrune

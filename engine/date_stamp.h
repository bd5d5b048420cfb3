// Dates as the 8-digit stamps "YYYYMMDD" that .psw deadlines use. Pure; safe from any thread.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

#include "platform/env.h"

namespace kestrune {

// "YYYY-MM-DD" naming a real day of the Gregorian calendar (years 0001 to 9999) as
// "YYYYMMDD"; nullopt for anything else.
std::optional<std::string> ParseDateStamp(std::string_view date);

// Days from the stamp `from` to the stamp `to` (both "YYYYMMDD"): 0 on the same day, negative
// when `to` lies before `from`; nullopt unless both name real days (years 0001 to 9999).
std::optional<std::int64_t> DaysBetween(std::string_view from, std::string_view to);

// "YYYYMMDD" as "YYYY-MM-DD" (any 8 bytes are split alike).
std::string DashedDateStamp(std::string_view stamp);

// The date as "YYYYMMDD".
std::string FormatDateStamp(const LocalDate& date);

}  // namespace kestrune

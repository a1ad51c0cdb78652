#pragma once
#include <optional>
#include <string>
#include <string_view>

// When a report was written, from its "Created on:" value ("on Sunday December 13, 2026 at 19:40:12"), on the
// report's own clock: the value names no time zone, so none is invented.
struct CreatedDate {
    std::string iso;  // ISO 8601, "2026-12-13T19:40:12": ordered as text
    std::string week; // its ISO week, "2026-W50"
    long long day = 0; // its day, counted from 1970-01-01 (earlier days below 0)

    std::string_view Month() const { return std::string_view(iso).substr(0, 7); } // "2026-12"
};

// Nothing for a value that is no date of the calendar Windows keeps (years 1601 to 9999, each month's own days,
// seconds to 59): such a report counts as one without a date.
std::optional<CreatedDate> ReadCreatedDate(std::string_view created);

// A day written as ISO 8601's YYYY-MM-DD ("2026-06-22"), of the same calendar, as a day counted from 1970-01-01;
// nothing for any other text.
std::optional<long long> ReadIsoDay(std::string_view text);
// The Monday that begins the day's ISO week.
long long MondayOf(long long day);
// The day as YYYY-MM-DD.
std::string IsoDayText(long long day);

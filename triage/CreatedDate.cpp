/*
 * Reads timestamps of the form "on {weekday} {month} {DD}, {YYYY} at {HH:MM:SS}" into ISO text, an
 * ISO week and a count of days since 1970-01-01, and reads ISO day text into such counts. Day
 * counts come from DaysFromCivil and turn back into dates through CivilFromDays; Weekday, MondayOf
 * and IsoWeek all work on counts. Only years 1601 to 9999 pass, so every year written fits four
 * digits.
 */
#include "triage/CreatedDate.h"

#include <array>
#include <charconv>
#include <utility>

namespace {
constexpr std::array<std::string_view, 12> kMonths = {"January",   "February", "March",    "April",
                                                      "May",       "June",     "July",     "August",
                                                      "September", "October",  "November", "December"};

// Exactly `digits` decimal digits, no sign.
bool ReadNumber(std::string_view& text, int& value, size_t digits)
{
    // Checking the digits first rejects a leading minus, which from_chars would accept, and
    // anything short of the full width.
    if (text.size() < digits || text.substr(0, digits).find_first_not_of("0123456789") != std::string_view::npos)
        return false;
    const auto [end, error] = std::from_chars(text.data(), text.data() + digits, value);
    if (error != std::errc() || end != text.data() + digits)
        return false;
    // Consumed only on success.
    text.remove_prefix(digits);
    return true;
}

bool Skip(std::string_view& text, std::string_view expected)
{
    if (!text.starts_with(expected))
        return false;
    text.remove_prefix(expected.size());
    return true;
}

// Days since 1970-01-01 of a date of the proleptic Gregorian calendar.
long long DaysFromCivil(int year, int month, int day)
{
    // Counting the year from March puts February, with its leap day, at the year's end.
    year -= month <= 2;
    const long long era = (year >= 0 ? year : year - 399) / 400;
    const long long yearOfEra = year - era * 400;
    const long long dayOfYear = (153 * (month + (month > 2 ? -3 : 9)) + 2) / 5 + day - 1;
    const long long dayOfEra = yearOfEra * 365 + yearOfEra / 4 - yearOfEra / 100 + dayOfYear;
    // E.g. 1970-01-01: year 1969, era 4, yearOfEra 369, dayOfYear 306, dayOfEra 135080, and 4 *
    // 146097 + 135080 - 719468 = 0.
    return era * 146097 + dayOfEra - 719468;
}

bool IsLeapYear(int year)
{
    return (year % 4 == 0 && year % 100 != 0) || year % 400 == 0;
}

int DaysInMonth(int year, int month)
{
    constexpr int kDays[12] = {31, 28, 31, 30, 31, 30, 31, 31, 30, 31, 30, 31};
    return month == 2 && IsLeapYear(year) ? 29 : kDays[month - 1];
}

// Monday 0 to Sunday 6.
int Weekday(long long days)
{
    // Day 0 was a Thursday, hence the 3; the added 7 lifts negative remainders, so day -1 gives
    // (-1 + 7 + 3) % 7 = 2, a Wednesday.
    return static_cast<int>(((days % 7) + 7 + 3) % 7);
}

// The value, from 0 to below 10^width, in `width` digits, zeros before.
void AppendDigits(int value, int width, std::string& text)
{
    char digits[16];
    // Digits are written from the right; a value too wide loses its leading digits, and width must
    // not exceed 16.
    for (int i = width - 1; i >= 0; --i, value /= 10)
        digits[i] = static_cast<char>('0' + value % 10);
    text.append(digits, static_cast<size_t>(width));
}

// The date of a day counted from 1970-01-01, the inverse of DaysFromCivil.
void CivilFromDays(long long days, int& year, int& month, int& day)
{
    days += 719468;
    const long long era = (days >= 0 ? days : days - 146096) / 146097;
    const long long dayOfEra = days - era * 146097;
    const long long yearOfEra = (dayOfEra - dayOfEra / 1460 + dayOfEra / 36524 - dayOfEra / 146096) / 365;
    const long long dayOfYear = dayOfEra - (365 * yearOfEra + yearOfEra / 4 - yearOfEra / 100);
    const long long shifted = (5 * dayOfYear + 2) / 153;
    day = static_cast<int>(dayOfYear - (153 * shifted + 2) / 5 + 1);
    month = static_cast<int>(shifted < 10 ? shifted + 3 : shifted - 9);
    // January and February belong to the next calendar year in the March-based count.
    year = static_cast<int>(yearOfEra + era * 400 + (month <= 2));
}

// Whether the numbers are a day of the calendar Windows keeps.
bool IsCalendarDay(int year, int month, int day)
{
    return year >= 1601 && year <= 9999 && month >= 1 && month <= 12 && day >= 1 && day <= DaysInMonth(year, month);
}

std::string IsoWeek(int year, int month, int day)
{
    const long long days = DaysFromCivil(year, month, day);
    // The week belongs to the year of its Thursday.
    const long long thursday = days - Weekday(days) + 3;
    int weekYear = year;
    if (thursday < DaysFromCivil(year, 1, 1))
        weekYear = year - 1;
    else if (thursday >= DaysFromCivil(year + 1, 1, 1))
        weekYear = year + 1;
    const auto week = static_cast<int>((thursday - DaysFromCivil(weekYear, 1, 1)) / 7 + 1);
    std::string text;
    AppendDigits(weekYear, 4, text);
    text += "-W";
    AppendDigits(week, 2, text);
    return text;
}
} // namespace

std::optional<CreatedDate> ReadCreatedDate(std::string_view text)
{
    // "on {weekday} {month} {DD}, {YYYY} at {HH:MM:SS}"; the weekday is not needed.
    if (!Skip(text, "on "))
        return std::nullopt;
    // Skips the weekday word, whatever it is, up to the first space.
    const size_t space = text.find(' ');
    if (space == std::string_view::npos)
        return std::nullopt;
    text.remove_prefix(space + 1);
    int month = 0;
    // A month must be followed by a space, and the first match wins.
    for (size_t i = 0; i < kMonths.size() && month == 0; ++i)
        if (text.starts_with(kMonths[i]) && text.substr(kMonths[i].size()).starts_with(' '))
            month = static_cast<int>(i) + 1;
    if (month == 0)
        return std::nullopt;
    text.remove_prefix(kMonths[month - 1].size() + 1);
    int day = 0, year = 0, hour = 0, minute = 0, second = 0;
    // Every field needs exactly its width, so "March 5" fails, and no text may follow the seconds.
    if (!ReadNumber(text, day, 2) || !Skip(text, ", ") || !ReadNumber(text, year, 4) || !Skip(text, " at ") ||
        !ReadNumber(text, hour, 2) || !Skip(text, ":") || !ReadNumber(text, minute, 2) || !Skip(text, ":") ||
        !ReadNumber(text, second, 2) || !text.empty())
        return std::nullopt;
    if (!IsCalendarDay(year, month, day) || hour > 23 || minute > 59 || second > 59)
        return std::nullopt;
    std::string iso;
    AppendDigits(year, 4, iso);
    // E.g. "on Tuesday March 05, 2024 at 14:07:09" gives "2024-03-05T14:07:09".
    for (const auto& [separator, value] : {std::pair{'-', month}, {'-', day}, {'T', hour}, {':', minute}, {':', second}}) {
        iso += separator;
        AppendDigits(value, 2, iso);
    }
    return CreatedDate{iso, IsoWeek(year, month, day), DaysFromCivil(year, month, day)};
}

std::optional<long long> ReadIsoDay(std::string_view text)
{
    int year = 0, month = 0, day = 0;
    // Same exact widths: "2024-3-05" or a trailing character fails, as does a day outside the
    // calendar.
    if (!ReadNumber(text, year, 4) || !Skip(text, "-") || !ReadNumber(text, month, 2) || !Skip(text, "-") ||
        !ReadNumber(text, day, 2) || !text.empty() || !IsCalendarDay(year, month, day))
        return std::nullopt;
    return DaysFromCivil(year, month, day);
}

long long MondayOf(long long day)
{
    // Weekday counts from Monday, so this is the week's Monday, also for days before 1970.
    return day - Weekday(day);
}

std::string IsoDayText(long long days)
{
    int year = 0, month = 0, day = 0;
    // The inverse of ReadIsoDay for days within the accepted years.
    CivilFromDays(days, year, month, day);
    std::string text;
    AppendDigits(year, 4, text);
    text += '-';
    AppendDigits(month, 2, text);
    text += '-';
    AppendDigits(day, 2, text);
    return text;
}

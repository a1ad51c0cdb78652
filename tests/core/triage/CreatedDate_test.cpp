#include "triage/CreatedDate.h"

#include <gtest/gtest.h>

namespace {
// The report's date line in ISO 8601, and its ISO week and month, at the turns of the year and on leap days too.
TEST(CreatedDate, ReadsTheReportsDateLine)
{
    const struct {
        const char* created;
        const char* iso;
        const char* week;
    } cases[] = {
        {"on Sunday December 13, 2026 at 19:40:12", "2026-12-13T19:40:12", "2026-W50"},
        {"on Friday January 01, 2027 at 00:00:00", "2027-01-01T00:00:00", "2026-W53"},
        {"on Monday December 29, 2025 at 08:15:00", "2025-12-29T08:15:00", "2026-W01"},
        {"on Tuesday March 04, 2014 at 09:05:07", "2014-03-04T09:05:07", "2014-W10"},
        {"on Thursday February 29, 2024 at 23:59:59", "2024-02-29T23:59:59", "2024-W09"},
        {"on Tuesday February 29, 2000 at 12:00:00", "2000-02-29T12:00:00", "2000-W09"},
        {"on Monday January 01, 1601 at 00:00:00", "1601-01-01T00:00:00", "1601-W01"},
        {"on Friday December 31, 9999 at 23:59:59", "9999-12-31T23:59:59", "9999-W52"},
    };
    for (const auto& c : cases) {
        const std::optional<CreatedDate> date = ReadCreatedDate(c.created);
        ASSERT_TRUE(date) << c.created;
        EXPECT_EQ(date->iso, c.iso);
        EXPECT_EQ(date->week, c.week) << c.created;
        EXPECT_EQ(date->Month(), std::string_view(c.iso).substr(0, 7));
        // The day a period is chosen by is the same day, written back the same.
        EXPECT_EQ(IsoDayText(date->day), std::string_view(c.iso).substr(0, 10));
        EXPECT_EQ(ReadIsoDay(std::string_view(c.iso).substr(0, 10)), date->day);
    }
    // Not dates of any calendar Windows keeps: counted as reports without a date, never shown as one.
    for (const char* other : {"", "on Sunday Smarch 13, 2026 at 19:40:12", "on Sunday December 13, 2026 at 19:40",
                              "Sunday December 13, 2026 at 19:40:12", "on Sunday December 13, 2026 at 19:40:12 x",
                              "on Monday February 30, 2026 at 10:00:00", "on Sunday February 29, 2026 at 10:00:00",
                              "on Monday February 29, 1900 at 10:00:00", "on Monday April 31, 2026 at 10:00:00",
                              "on Monday June 00, 2026 at 10:00:00", "on Monday June 22, -001 at 10:00:00",
                              "on Monday June 22, 0000 at 10:00:00", "on Monday June 22, 1600 at 10:00:00",
                              "on Monday June +2, 2026 at 10:00:00", "on Monday June 22, 2026 at -1:00:00",
                              "on Monday June 22, 2026 at 24:00:00", "on Monday June 22, 2026 at 23:60:00",
                              "on Monday June 22, 2026 at 23:59:60", "on Monday June 22, 20266 at 10:00:00"})
        EXPECT_FALSE(ReadCreatedDate(other)) << other;
}

// Days are counted from 1970-01-01 on either side of it, one a day across months, leap days and years.
TEST(CreatedDate, CountsDaysFrom1970)
{
    EXPECT_EQ(ReadIsoDay("1970-01-01"), 0);
    EXPECT_EQ(ReadIsoDay("1969-12-31"), -1);
    EXPECT_EQ(ReadIsoDay("2000-03-01"), *ReadIsoDay("2000-02-29") + 1);
    EXPECT_EQ(ReadIsoDay("2027-01-01"), *ReadIsoDay("2026-01-01") + 365);
    const long long first = *ReadIsoDay("1601-01-01");
    const long long last = *ReadIsoDay("9999-12-31");
    for (long long day = first; day <= last; day += 997)
        ASSERT_EQ(ReadIsoDay(IsoDayText(day)), day) << IsoDayText(day);
    // A period's bound is a day as YYYY-MM-DD and nothing else.
    for (const char* other : {"", "2026-6-22", "2026-06-22T00:00:00", "22.06.2026", "2026-02-30", "1600-12-31",
                              "+026-06-22", "2026-06-2x", " 2026-06-22", "2026-13-01"})
        EXPECT_FALSE(ReadIsoDay(other)) << other;
}
} // namespace

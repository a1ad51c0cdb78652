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
} // namespace

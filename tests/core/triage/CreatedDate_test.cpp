#include "triage/CreatedDate.h"

#include <gtest/gtest.h>

namespace {
// The report's date line as text that sorts, and its ISO week, at the turns of the year too.
TEST(CreatedDate, ReadsTheReportsDateLine)
{
    const struct {
        const char* created;
        const char* sortable;
        const char* week;
    } cases[] = {
        {"on Sunday December 13, 2026 at 19:40:12", "2026-12-13 19:40:12", "2026-W50"},
        {"on Friday January 01, 2027 at 00:00:00", "2027-01-01 00:00:00", "2026-W53"},
        {"on Monday December 29, 2025 at 08:15:00", "2025-12-29 08:15:00", "2026-W01"},
        {"on Tuesday March 04, 2014 at 09:05:07", "2014-03-04 09:05:07", "2014-W10"},
        {"on Saturday January 01, 0000 at 00:00:00", "0000-01-01 00:00:00", "-001-W52"},
    };
    for (const auto& c : cases) {
        const std::optional<CreatedDate> date = ReadCreatedDate(c.created);
        ASSERT_TRUE(date) << c.created;
        EXPECT_EQ(date->sortable, c.sortable);
        EXPECT_EQ(date->week, c.week) << c.created;
    }
    for (const char* other : {"", "on Sunday Smarch 13, 2026 at 19:40:12", "on Sunday December 13, 2026 at 19:40",
                              "Sunday December 13, 2026 at 19:40:12", "on Sunday December 13, 2026 at 19:40:12 x"})
        EXPECT_FALSE(ReadCreatedDate(other)) << other;
}
} // namespace

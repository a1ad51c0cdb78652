#include "report/ReportDate.h"

#include <gtest/gtest.h>

namespace {
std::tm MakeTime(int year, int month, int day, int weekday, int hour, int minute, int second)
{
    std::tm t{};
    t.tm_year = year - 1900;
    t.tm_mon = month - 1;
    t.tm_mday = day;
    t.tm_wday = weekday;
    t.tm_hour = hour;
    t.tm_min = minute;
    t.tm_sec = second;
    return t;
}
} // namespace

TEST(FormatReportDate, EnglishNamesAndTwoDigitFields)
{
    EXPECT_EQ(FormatReportDate(MakeTime(2014, 3, 4, 2, 9, 5, 7)), L"on Tuesday March 04, 2014 at 09:05:07");
    EXPECT_EQ(FormatReportDate(MakeTime(2026, 12, 31, 4, 23, 59, 59)), L"on Thursday December 31, 2026 at 23:59:59");
    EXPECT_EQ(FormatReportDate(MakeTime(2027, 9, 12, 0, 0, 0, 0)), L"on Sunday September 12, 2027 at 00:00:00");
}

TEST(FormatReportDate, FieldsOutOfRangeGiveEmptyText)
{
    EXPECT_EQ(FormatReportDate(MakeTime(2014, 13, 4, 2, 9, 5, 7)), L"");
    EXPECT_EQ(FormatReportDate(MakeTime(2014, 3, 4, 7, 9, 5, 7)), L"");
}

#include "report/ReportDate.h"

#include <cstdio>

#include "core/TextFormat.h"

std::wstring FormatReportDate(const std::tm& t)
{
    static const char* const kDays[] = {"Sunday", "Monday", "Tuesday", "Wednesday", "Thursday", "Friday", "Saturday"};
    static const char* const kMonths[] = {"January", "February", "March",     "April",   "May",      "June",
                                          "July",    "August",   "September", "October", "November", "December"};
    if (t.tm_wday < 0 || t.tm_wday > 6 || t.tm_mon < 0 || t.tm_mon > 11)
        return {};
    char text[128];
    int length = std::snprintf(text, sizeof text, "on %s %s %02d, %04d at %02d:%02d:%02d", kDays[t.tm_wday],
                               kMonths[t.tm_mon], t.tm_mday, t.tm_year + 1900, t.tm_hour, t.tm_min, t.tm_sec);
    if (length < 0 || static_cast<size_t>(length) >= sizeof text)
        return {};
    return WidenLatin1(text);
}

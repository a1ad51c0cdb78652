#pragma once
#include <ctime>
#include <string>

// "on Tuesday March 04, 2014 at 09:05:07": the report's creation line in English whatever the
// user's regional settings. Fields out of range give an empty text, as a failed conversion does.
std::wstring FormatReportDate(const std::tm& localTime);

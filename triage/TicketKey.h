#pragma once
#include <regex>
#include <string>
#include <string_view>

// The support ticket a report's file belongs to, read from its path by a regular expression (ECMAScript): the
// text of its first group where it is found, else nothing. The default finds the names desks give files and
// folders: "Ticket 4411", "#4411", "Re_ ticket 4411 - DataReport.txt", in any case; a pattern given is taken
// as written, its case included.
class TicketKey {
public:
    static constexpr const char* kDefaultPattern = R"((?:ticket[ _#-]*|#)([0-9]+))";

    TicketKey();
    // False, with the reason, for a pattern that is not a regular expression or has no group to capture.
    bool SetPattern(const std::string& pattern, std::string& why);
    // The ticket in the path, or an empty text.
    std::string Of(std::string_view path) const;

private:
    std::regex m_pattern;
};

/*
 * Holds one compiled expression. It starts as the default, compiled ignoring case; SetPattern may
 * replace it with one compiled as written. Of returns the first group's text in the first match
 * within a path.
 */
#include "triage/TicketKey.h"

TicketKey::TicketKey() : m_pattern(kDefaultPattern, std::regex::ECMAScript | std::regex::icase) {}

bool TicketKey::SetPattern(const std::string& pattern, std::string& why)
{
    try {
        std::regex compiled(pattern, std::regex::ECMAScript);
        if (compiled.mark_count() == 0) {
            why = "it has no group, ( ), around the ticket's key";
            return false;
        }
        m_pattern = std::move(compiled);
        return true;
    } catch (const std::regex_error& error) {
        why = error.what();
        return false;
    }
}

std::string TicketKey::Of(std::string_view path) const
{
    std::match_results<std::string_view::const_iterator> found;
    if (!std::regex_search(path.begin(), path.end(), found, m_pattern))
        return {};
    // Also empty when the first group took no part in the match.
    return found[1].matched ? found[1].str() : std::string();
}

#pragma once
// The problem sentences that docs/report-format.md lists for the support checks, so that tests can hold
// the program's sentences to the document.
#include <cstring>
#include <fstream>
#include <regex>
#include <sstream>
#include <string>
#include <vector>

// A row of the problem table: "| `id` | check | `sentence` |".
inline const std::regex& DocumentedProblemRow()
{
    static const std::regex row(R"(^\| `([a-z0-9-]+)` \| [^|]+ \| `([^`]+)` \|\r?$)");
    return row;
}

// Each row's kind id, in the order of the table.
inline std::vector<std::string> DocumentedProblemIds(const char* documentPath)
{
    std::ifstream file(documentPath);
    std::vector<std::string> ids;
    std::string line;
    std::smatch match;
    while (std::getline(file, line))
        if (std::regex_match(line, match, DocumentedProblemRow()))
            ids.push_back(match[1].str());
    return ids;
}

// Each sentence of the problem table as a pattern in which a {value} stands for any text.
inline std::vector<std::wregex> DocumentedProblems(const char* documentPath)
{
    std::ifstream file(documentPath);
    std::stringstream text;
    text << file.rdbuf();
    std::vector<std::wregex> patterns;
    std::string line;
    while (std::getline(text, line)) {
        std::smatch match;
        if (!std::regex_match(line, match, DocumentedProblemRow()))
            continue;
        std::wstring pattern;
        bool inValue = false;
        for (unsigned char c : match[2].str()) {
            if (c == '{' || c == '}') {
                if (c == '{')
                    pattern += L".*";
                inValue = c == '{';
            } else if (!inValue) {
                if (std::strchr("\\^$.|?*+()[]", c))
                    pattern += L'\\';
                pattern += static_cast<wchar_t>(c);
            }
        }
        patterns.emplace_back(pattern);
    }
    return patterns;
}

// The row of the table that the sentence is, or -1.
inline int DocumentedRow(const std::vector<std::wregex>& patterns, const std::wstring& problem)
{
    for (size_t i = 0; i < patterns.size(); ++i)
        if (std::regex_match(problem, patterns[i]))
            return static_cast<int>(i);
    return -1;
}

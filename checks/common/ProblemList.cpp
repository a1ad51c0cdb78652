#include "checks/common/ProblemList.h"

#include "core/TextFormat.h"

void ProblemList::Add(ProblemKind kind, std::wstring sentence)
{
    const size_t index = Index(kind);
    if (m_shown[index].size() < kShownPerKind)
        m_shown[index].push_back(std::move(sentence));
    ++m_counts[index];
    ++m_total;
}

void ProblemList::Append(const ProblemList& other)
{
    for (size_t index = 0; index < kProblemKindCount; ++index) {
        for (const std::wstring& sentence : other.m_shown[index])
            if (m_shown[index].size() < kShownPerKind)
                m_shown[index].push_back(sentence);
        m_counts[index] += other.m_counts[index];
    }
    m_total += other.m_total;
}

std::vector<std::wstring> ProblemList::Lines() const
{
    std::vector<std::wstring> lines;
    for (size_t index = 0; index < kProblemKindCount; ++index) {
        lines.insert(lines.end(), m_shown[index].begin(), m_shown[index].end());
        if (m_counts[index] > m_shown[index].size())
            lines.push_back(FormatText(L"... and %d more like these",
                                       {static_cast<long long>(m_counts[index] - m_shown[index].size())}));
    }
    return lines;
}

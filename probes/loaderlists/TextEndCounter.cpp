#include "probes/loaderlists/TextEndCounter.h"

void TextEndCounter::Take(std::wstring_view piece)
{
    for (const wchar_t c : piece) {
        // A CR breaks the line unless an LF follows, which breaks it instead; the LF may be in the next piece.
        if (m_afterCarriageReturn && c != L'\n')
            NewLine();
        m_afterCarriageReturn = c == L'\r';
        if (c == L'\n')
            NewLine();
        else if (c != L'\r')
            ++m_at.column;
    }
}

TextPosition TextEndCounter::End() const
{
    TextPosition end = m_at;
    if (m_afterCarriageReturn) {
        ++end.line;
        end.column = 1;
    }
    return end;
}

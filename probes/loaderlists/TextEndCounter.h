#pragma once
#include <string_view>

// Where the text ends, counted as XmlLite counts: lines from 1, each CR LF, CR or LF one line break,
// columns from 1 in UTF-16 units.
struct TextPosition {
    unsigned line = 1;
    unsigned column = 1;
};

class TextEndCounter {
public:
    void Take(std::wstring_view piece);
    TextPosition End() const;

private:
    void NewLine()
    {
        ++m_at.line;
        m_at.column = 1;
    }

    TextPosition m_at;
    bool m_afterCarriageReturn = false;
};

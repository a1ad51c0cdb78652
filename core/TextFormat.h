#pragma once
#include <initializer_list>
#include <string>
#include <string_view>
#include <vector>

// One argument of FormatText: a text for %s or a whole number for %d.
class FormatArg {
public:
    FormatArg(std::wstring_view text) : m_text(text) {}
    FormatArg(const std::wstring& text) : m_text(text) {}
    FormatArg(const wchar_t* text) : m_text(text) {}
    FormatArg(int number) : m_isNumber(true), m_number(number) {}
    FormatArg(long long number) : m_isNumber(true), m_number(number) {}

    std::wstring ToText() const;

private:
    std::wstring_view m_text;
    bool m_isNumber = false;
    long long m_number = 0;
};

// printf-style composition limited to what the program's texts use: %s inserts a text unchanged,
// %d a signed decimal number, %% a percent sign. Kept apart from swprintf because %s means a narrow
// string in the C library of one platform and a wide one in the other.
std::wstring FormatText(std::wstring_view pattern, std::initializer_list<FormatArg> args);

// A character written visibly by its number, "<U+XXXX>": four hex digits or more, upper case.
std::wstring CodePointMark(char32_t codePoint);

// Whether a character would break or reshape a line of the report where text from outside is shown: the
// C0 and C1 controls, DEL, and the line and paragraph separators.
bool IsLineShapingCharacter(wchar_t c);

// The text with every line-shaping character written as its CodePointMark, so that a name read from a
// file or the registry stays within its one line.
std::wstring WithControlsVisible(std::wstring_view text);

// Latin-1 widening for texts that come from narrow formatting or from bytes.
std::wstring WidenLatin1(std::string_view bytes);

// The text without the line ends and spaces at its end, as system messages carry them.
std::wstring_view TrimTrailingLineEnds(std::wstring_view text);

// The longest a value read from outside (a name or path from a file or the registry) is quoted in the
// support checks: four paths of the 260 characters that Windows' ordinary calls take.
inline constexpr size_t kQuotedValueLimit = 1024;
// The longest line of the support checks, so that a mail program or a viewer shows each one whole.
inline constexpr size_t kSupportLineLimit = 4096;
// The most names a line of the support checks lists.
inline constexpr size_t kNamesPerLine = 20;

// A value from outside as the support checks quote it: whole up to kQuotedValueLimit characters, else its
// first characters and "<N more characters>" (a surrogate pair counting as one character).
std::wstring QuotedValue(std::wstring_view value);

// A line kept within limit characters: a longer one keeps what fits before "<N more characters>".
std::wstring LineWithin(std::wstring_view line, size_t limit = kSupportLineLimit);

// Every name, each as QuotedValue gives it, over as many lines as they need: each line begins with lead and
// holds at most kNamesPerLine names, ", " between, and no more characters than kSupportLineLimit.
std::vector<std::wstring> NameLines(std::wstring_view lead, const std::vector<std::wstring>& names);

// The items joined by ", ", at most `shown` of them, each as QuotedValue gives it, then "and N more": a
// details line stays readable however many items a machine holds.
std::wstring JoinedFirst(const std::vector<std::wstring>& items, size_t shown = 10);

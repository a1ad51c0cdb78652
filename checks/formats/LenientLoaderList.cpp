#include "checks/formats/LenientLoaderList.h"

#include <algorithm>
#include <type_traits>
#include <utility>

namespace {
// As the strict reading keeps of a field's text.
constexpr size_t kLongestText = size_t{64} * 1024;
// Longer names and tags are no loader list's; what is kept of them is enough to tell them apart.
constexpr size_t kLongestName = 256;
constexpr size_t kLongestAttributes = 1024;
// A tag kept as a field's text is kept whole up to this length, which holds any name and attributes not cut.
constexpr size_t kLongestTag = kLongestName + kLongestAttributes + 8;
// How much of foreign text a damage quotes.
constexpr size_t kQuotedCharacters = 40;

const wchar_t* const kRootElement = L"SimBase.Document";
const wchar_t* const kEntryElement = L"Launch.Addon";

bool IsSpace(wchar_t c)
{
    return c == L' ' || c == L'\t' || c == L'\r' || c == L'\n';
}

bool IsNameStart(wchar_t c)
{
    return (c >= L'A' && c <= L'Z') || (c >= L'a' && c <= L'z') || c == L'_' || c == L':' || c >= 0x80;
}

bool IsNameCharacter(wchar_t c)
{
    return IsNameStart(c) || (c >= L'0' && c <= L'9') || c == L'-' || c == L'.';
}

// The children that only an entry has: one of them directly under the root means the entry lost its start tag.
// Disabled is left out, as the document has one of its own.
bool IsEntryOnlyField(const std::wstring& name)
{
    for (const wchar_t* field : {L"Name", L"Path", L"ManualLoad", L"CommandLine", L"NewConsole", L"DllStartName",
                                 L"DLLStartName", L"DllStopName", L"DLLStopName"})
        if (name == field)
            return true;
    return false;
}

bool IsEntryField(const std::wstring& name)
{
    return IsEntryOnlyField(name) || name == L"Disabled";
}

// False when the character did not fit.
bool AppendBounded(std::wstring& to, wchar_t c, size_t limit)
{
    if (to.size() >= limit)
        return false;
    to += c;
    return true;
}

bool IsHighSurrogate(wchar_t c)
{
    return c >= 0xD800 && c <= 0xDBFF;
}

bool IsLowSurrogate(wchar_t c)
{
    return c >= 0xDC00 && c <= 0xDFFF;
}

// Whether every character is one XML 1.0 allows in a document; a surrogate only in a pair.
bool AllowedInXml(std::wstring_view text)
{
    for (size_t i = 0; i < text.size(); ++i) {
        const auto c = static_cast<unsigned long>(static_cast<std::make_unsigned_t<wchar_t>>(text[i]));
        if (IsHighSurrogate(text[i]) && i + 1 < text.size() && IsLowSurrogate(text[i + 1])) {
            ++i;
            continue;
        }
        const bool allowed = c == 0x9 || c == 0xA || c == 0xD || (c >= 0x20 && c <= 0xD7FF) ||
                             (c >= 0xE000 && c <= 0xFFFD) || (c >= 0x10000 && c <= 0x10FFFF);
        if (!allowed)
            return false;
    }
    return true;
}

// Whether the name is one XML 1.0 allows for an element, without a namespace prefix (none is declared in a
// loader list). The scanner takes every character past ASCII as part of a name; a list written anew must not.
bool IsXmlName(const std::wstring& name)
{
    const auto startCharacter = [](unsigned long c) {
        return (c >= L'A' && c <= L'Z') || (c >= L'a' && c <= L'z') || c == L'_' || (c >= 0xC0 && c <= 0xD6) ||
               (c >= 0xD8 && c <= 0xF6) || (c >= 0xF8 && c <= 0x2FF) || (c >= 0x370 && c <= 0x37D) ||
               (c >= 0x37F && c <= 0x1FFF) || c == 0x200C || c == 0x200D || (c >= 0x2070 && c <= 0x218F) ||
               (c >= 0x2C00 && c <= 0x2FEF) || (c >= 0x3001 && c <= 0xD7FF) || (c >= 0xF900 && c <= 0xFDCF) ||
               (c >= 0xFDF0 && c <= 0xFFFD) || (c >= 0x10000 && c <= 0xEFFFF);
    };
    const auto character = [&](unsigned long c) {
        return startCharacter(c) || c == L'-' || c == L'.' || (c >= L'0' && c <= L'9') || c == 0xB7 ||
               (c >= 0x300 && c <= 0x36F) || c == 0x203F || c == 0x2040;
    };
    for (size_t i = 0; i < name.size(); ++i) {
        unsigned long c = static_cast<unsigned long>(static_cast<std::make_unsigned_t<wchar_t>>(name[i]));
        if (IsHighSurrogate(name[i]) && i + 1 < name.size() && IsLowSurrogate(name[i + 1])) {
            c = 0x10000 + ((c - 0xD800) << 10) + (static_cast<unsigned long>(static_cast<std::make_unsigned_t<wchar_t>>(name[i + 1])) - 0xDC00);
            ++i;
        }
        if (!(i == 0 ? startCharacter(c) : character(c)))
            return false;
    }
    return !name.empty();
}

// Whether a start tag's attribute text is attributes as XML writes them: each after white space, a name, '=',
// a quoted value without '<' whose '&' starts a reference, and no name twice.
bool WellFormedAttributes(const std::wstring& text)
{
    if (!AllowedInXml(text))
        return false;
    std::vector<std::wstring> names;
    size_t i = 0;
    while (true) {
        const size_t before = i;
        while (i < text.size() && IsSpace(text[i]))
            ++i;
        if (i == text.size())
            return true;
        if (i == before || !IsNameStart(text[i]))
            return false;
        const size_t nameStart = i;
        while (i < text.size() && IsNameCharacter(text[i]))
            ++i;
        std::wstring name = text.substr(nameStart, i - nameStart);
        if (std::find(names.begin(), names.end(), name) != names.end())
            return false;
        names.push_back(std::move(name));
        while (i < text.size() && IsSpace(text[i]))
            ++i;
        if (i == text.size() || text[i] != L'=')
            return false;
        ++i;
        while (i < text.size() && IsSpace(text[i]))
            ++i;
        if (i == text.size() || (text[i] != L'"' && text[i] != L'\''))
            return false;
        const size_t close = text.find(text[i], i + 1);
        if (close == std::wstring::npos)
            return false;
        for (size_t v = i + 1; v < close; ++v) {
            if (text[v] == L'<')
                return false;
            if (text[v] == L'&') {
                const size_t end = text.find(L';', v);
                if (end == std::wstring::npos || end > close || end == v + 1)
                    return false;
                for (size_t r = v + 1; r < end; ++r)
                    if (!IsNameCharacter(text[r]) && text[r] != L'#')
                        return false;
            }
        }
        i = close + 1;
    }
}

// The text as XML reads it: every CR LF and CR a LF, and, unless it is a CDATA section's, references replaced.
// A malformed reference, or one to no character, stays as written.
std::wstring XmlText(std::wstring_view text, bool references)
{
    std::wstring out;
    out.reserve(text.size());
    for (size_t i = 0; i < text.size(); ++i) {
        if (text[i] == L'\r') {
            out += L'\n';
            i += i + 1 < text.size() && text[i + 1] == L'\n' ? 1 : 0;
            continue;
        }
        size_t end = i + 1;
        if (text[i] == L'&' && references)
            while (end < text.size() && (IsNameCharacter(text[end]) || text[end] == L'#'))
                ++end;
        if (text[i] != L'&' || !references || end == text.size() || text[end] != L';') {
            out += text[i];
            continue;
        }
        const std::wstring_view name = text.substr(i + 1, end - i - 1);
        unsigned long code = 0;
        bool known = true;
        if (name == L"amp")
            code = L'&';
        else if (name == L"lt")
            code = L'<';
        else if (name == L"gt")
            code = L'>';
        else if (name == L"quot")
            code = L'"';
        else if (name == L"apos")
            code = L'\'';
        else if (name.size() > 1 && name[0] == L'#') {
            const bool hex = name[1] == L'x';
            const size_t first = hex ? 2 : 1;
            known = name.size() > first;
            for (size_t d = first; known && d < name.size(); ++d) {
                const wchar_t c = name[d];
                unsigned digit = 16;
                if (c >= L'0' && c <= L'9')
                    digit = c - L'0';
                else if (hex && c >= L'a' && c <= L'f')
                    digit = c - L'a' + 10;
                else if (hex && c >= L'A' && c <= L'F')
                    digit = c - L'A' + 10;
                known = digit < (hex ? 16u : 10u) && code <= 0x10FFFF;
                code = code * (hex ? 16 : 10) + digit;
            }
            known = known && code != 0 && code <= 0x10FFFF && (code < 0xD800 || code > 0xDFFF);
        } else {
            known = false;
        }
        if (!known) {
            out += text[i];
            continue;
        }
        if (code > 0xFFFF) {
            out += static_cast<wchar_t>(0xD800 + ((code - 0x10000) >> 10));
            out += static_cast<wchar_t>(0xDC00 + ((code - 0x10000) & 0x3FF));
        } else {
            out += static_cast<wchar_t>(code);
        }
        i = end;
    }
    return out;
}

// A few words of a text, on one line, to tell the customer which text is meant.
std::wstring Quoted(const std::wstring& text)
{
    std::wstring words;
    bool space = false;
    for (const wchar_t c : text) {
        if (IsSpace(c)) {
            space = !words.empty();
            continue;
        }
        if (words.size() >= kQuotedCharacters)
            return words + L"...";
        if (space)
            words += L' ';
        space = false;
        words += c;
    }
    return words;
}

// The value of an attribute in a tag's attribute text, empty when it has none.
std::wstring AttributeValue(const std::wstring& attributes, const std::wstring& name)
{
    for (size_t at = attributes.find(name); at != std::wstring::npos; at = attributes.find(name, at + 1)) {
        if (at > 0 && !IsSpace(attributes[at - 1]))
            continue;
        size_t i = at + name.size();
        while (i < attributes.size() && IsSpace(attributes[i]))
            ++i;
        if (i >= attributes.size() || attributes[i] != L'=')
            continue;
        ++i;
        while (i < attributes.size() && IsSpace(attributes[i]))
            ++i;
        if (i >= attributes.size() || (attributes[i] != L'"' && attributes[i] != L'\''))
            continue;
        const size_t close = attributes.find(attributes[i], i + 1);
        return attributes.substr(i + 1, close == std::wstring::npos ? std::wstring::npos : close - i - 1);
    }
    return {};
}

std::wstring Line(unsigned line)
{
    return L"line " + std::to_wstring(line);
}

// Why text of no loader list makes the recovery uncertain.
std::wstring NoPartOfList(unsigned line, const std::wstring& quoted)
{
    return Line(line) + L" holds \"" + quoted + L"\", which is no part of a loader list";
}

std::wstring NameTooLong(unsigned line)
{
    return L"a name on " + Line(line) + L" is longer than " + std::to_wstring(kLongestName) + L" characters";
}

std::wstring TrimSpace(const std::wstring& text)
{
    size_t first = 0;
    size_t last = text.size();
    while (first < last && IsSpace(text[first]))
        ++first;
    while (last > first && IsSpace(text[last - 1]))
        --last;
    return text.substr(first, last - first);
}
} // namespace

LenientLoaderListReader::LenientLoaderListReader(RecoveredAddonSink onAddon) : m_onAddon(std::move(onAddon)) {}

void LenientLoaderListReader::Take(std::wstring_view piece)
{
    for (const wchar_t c : piece) {
        if (m_stopped)
            return;
        Step(c, m_line);
        ++m_offset;
        m_atStart = false;
        if (c == L'\r') {
            ++m_line;
            m_afterCarriageReturn = true;
        } else {
            if (c == L'\n' && !m_afterCarriageReturn)
                ++m_line;
            m_afterCarriageReturn = false;
        }
    }
}

void LenientLoaderListReader::Step(wchar_t c, unsigned line)
{
    switch (m_markup) {
    case Markup::Text:
        if (c == L'<') {
            EndTextRun();
            m_markup = Markup::TagOpen;
            m_markupLine = line;
            m_markupBegin = m_offset;
            m_rawTag = L"<";
            m_markupAtStart = m_atStart;
        } else {
            TextCharacter(c, line);
        }
        return;
    case Markup::TagOpen:
        m_name.clear();
        m_nameCut = false;
        m_endTagHoldsMore = false;
        m_attributes.clear();
        m_attributesCut = false;
        m_nameDone = false;
        m_backslash = c == L'\\';
        AppendBounded(m_rawTag, c, kLongestTag);
        if (c == L'/' || c == L'\\') {
            m_markup = Markup::EndName;
        } else if (c == L'?') {
            m_markup = Markup::Instruction;
            m_questionMark = false;
        } else if (c == L'!') {
            m_markup = Markup::Bang;
            m_bang.clear();
        } else if (IsNameStart(c)) {
            m_markup = Markup::StartName;
            m_name = c;
            m_quote = 0;
            m_lastInTag = 0;
        } else {
            // A '<' that starts no markup is taken as text.
            m_markup = Markup::Text;
            TextCharacter(L'<', m_markupLine);
            Step(c, line);
        }
        return;
    case Markup::StartName:
        if (IsNameCharacter(c)) {
            AppendBounded(m_rawTag, c, kLongestTag);
            m_nameCut = !AppendBounded(m_name, c, kLongestName) || m_nameCut;
            return;
        }
        m_markup = Markup::Attributes;
        [[fallthrough]];
    case Markup::Attributes:
        // A '<' ends a tag that has no '>', even inside a quote that is never closed.
        if (c == L'<') {
            EndStartTag(line, false);
            Step(c, line);
            return;
        }
        AppendBounded(m_rawTag, c, kLongestTag);
        if (m_quote) {
            if (c == m_quote)
                m_quote = 0;
        } else if (c == L'"' || c == L'\'') {
            m_quote = c;
        } else if (c == L'>') {
            EndStartTag(line, true);
            return;
        }
        m_attributesCut = !AppendBounded(m_attributes, c, kLongestAttributes) || m_attributesCut;
        if (!IsSpace(c))
            m_lastInTag = c;
        return;
    case Markup::EndName:
        if (c == L'>' || c == L'<') {
            m_markup = Markup::Text;
            m_tagEnd = c == L'>' ? m_offset + 1 : m_offset;
            if (c == L'>')
                AppendBounded(m_rawTag, c, kLongestTag);
            if (m_nameCut)
                Uncertain(m_markupLine, NameTooLong(m_markupLine));
            if (m_endTagHoldsMore)
                Uncertain(m_markupLine, L"the end tag </" + Quoted(m_name) + L"> on " + Line(m_markupLine) +
                                            L" holds more than its name");
            OnEndTag(m_name, m_backslash, c == L'>', m_markupLine);
            if (c == L'<')
                Step(c, line);
            return;
        }
        AppendBounded(m_rawTag, c, kLongestTag);
        if (IsSpace(c))
            m_nameDone = !m_name.empty();
        else if (!m_nameDone)
            m_nameCut = !AppendBounded(m_name, c, kLongestName) || m_nameCut;
        else
            m_endTagHoldsMore = true;
        return;
    case Markup::Bang:
        m_bang += c;
        if (m_bang == L"--") {
            m_markup = Markup::Comment;
            m_dashes = 0;
            m_bangAfterDashes = false;
            m_doubleDash = false;
        } else if (m_bang == L"-" || std::wstring_view(L"[CDATA[").starts_with(m_bang)) {
            if (m_bang.size() == 7) {
                m_markup = Markup::CData;
                m_run.text.clear();
                m_dashes = 0;
            }
        } else if (c == L'>') {
            m_markup = Markup::Text;
            OnOtherMarkup(line);
        } else {
            m_markup = Markup::Declaration;
        }
        return;
    case Markup::Comment:
        if (c == L'-') {
            if (m_bangAfterDashes) {
                m_doubleDash = true;
                m_dashes = 0;
                m_bangAfterDashes = false;
            }
            ++m_dashes;
        } else if (c == L'!' && m_dashes >= 2 && !m_bangAfterDashes) {
            m_bangAfterDashes = true;
        } else if (c == L'>' && m_dashes >= 2) {
            m_markup = Markup::Text;
            const wchar_t* malformed = m_bangAfterDashes ? L"--!>" : m_doubleDash || m_dashes > 2 ? L"--" : nullptr;
            OnComment(malformed, m_markupLine, line);
        } else {
            m_doubleDash = m_doubleDash || m_dashes >= 2;
            m_dashes = 0;
            m_bangAfterDashes = false;
        }
        return;
    case Markup::CData:
        if (c == L'>' && m_dashes >= 2) {
            m_markup = Markup::Text;
            // The run holds the section's text and the first two brackets of its end.
            if (!m_run.cut)
                m_run.text.resize(m_run.text.size() - 2);
            const EntryExtent extent(*this, line);
            SawMarkup(line);
            if (m_inField) {
                if (m_run.cut)
                    Uncertain(m_fieldLine, FieldTooLong());
                AppendToField(XmlText(m_run.text, false));
                m_fieldLastLine = line;
            } else if (!TrimSpace(m_run.text).empty() && !m_inForeign) {
                Uncertain(m_markupLine, NoPartOfList(m_markupLine, Quoted(m_run.text)));
                Damage(
                    {LoaderListDamageKind::ForeignText, m_markupLine, line, 0, false, {}, {}, {}, Quoted(m_run.text)});
            }
            m_run = TextRun();
            return;
        }
        m_dashes = c == L']' ? m_dashes + 1 : 0;
        if (m_run.text.size() < kLongestText)
            m_run.text += c;
        else
            m_run.cut = true;
        return;
    case Markup::Declaration:
        if (c == L'>') {
            m_markup = Markup::Text;
            OnOtherMarkup(line);
        }
        return;
    case Markup::Instruction:
        if (c == L'>' && m_questionMark) {
            m_markup = Markup::Text;
            OnInstruction(m_name, m_markupAtStart, m_markupLine, line);
            return;
        }
        m_questionMark = c == L'?';
        if (IsSpace(c) || c == L'?')
            m_nameDone = true;
        else if (!m_nameDone)
            AppendBounded(m_name, c, kLongestName);
        return;
    }
}

void LenientLoaderListReader::TextCharacter(wchar_t c, unsigned line)
{
    if (!IsSpace(c)) {
        if (!m_run.hasContent)
            m_run.firstLine = line;
        m_run.hasContent = true;
        m_run.lastLine = line;
    }
    if (m_run.text.size() < kLongestText)
        m_run.text += c;
    else
        m_run.cut = true;
}

void LenientLoaderListReader::EndTextRun()
{
    if (!m_run.text.empty())
        OnText(m_run);
    m_run = TextRun();
}

void LenientLoaderListReader::EndStartTag(unsigned line, bool closed)
{
    m_markup = Markup::Text;
    m_tagEnd = closed ? m_offset + 1 : m_offset;
    const bool empty = m_lastInTag == L'/';
    const size_t slash = m_attributes.find_last_not_of(L" \t\r\n");
    if (empty && slash != std::wstring::npos && m_attributes[slash] == L'/')
        m_attributes.erase(slash, 1);
    if (m_nameCut)
        Uncertain(m_markupLine, NameTooLong(m_markupLine));
    OnStartTag(m_name, m_attributes, empty, closed, m_markupLine, line);
}

void LenientLoaderListReader::SawMarkup(unsigned endLine)
{
    FlushLeadingText();
    m_sawMarkup = true;
    m_markupSinceDamage = true;
    m_lastLine = endLine;
}

LenientLoaderListReader::EntryExtent::~EntryExtent()
{
    if (m_reader.m_inEntry)
        m_reader.m_entryLastLine = m_endLine;
}

void LenientLoaderListReader::FlushLeadingText()
{
    if (!m_leading.hasContent)
        return;
    Uncertain(m_leading.firstLine, NoPartOfList(m_leading.firstLine, Quoted(m_leading.text)));
    Damage({LoaderListDamageKind::ForeignText,
            m_leading.firstLine,
            m_leading.lastLine,
            0,
            false,
            {},
            {},
            {},
            Quoted(m_leading.text)});
    m_leading = TextRun();
}

void LenientLoaderListReader::FlushPendingDeclaration()
{
    if (m_pendingDeclarationLine == 0)
        return;
    Damage({LoaderListDamageKind::MisplacedDeclaration,
            m_pendingDeclarationLine,
            m_pendingDeclarationLine,
            0,
            false,
            {},
            {},
            {},
            {}});
    m_pendingDeclarationLine = 0;
}

void LenientLoaderListReader::OnText(TextRun& run)
{
    if (!m_sawMarkup) {
        // Whether text before the first markup is damage depends on what follows it.
        if (run.hasContent)
            m_leading = std::move(run);
        return;
    }
    if (m_inForeign) {
        if (run.hasContent)
            m_foreign.lastLine = run.lastLine;
        return;
    }
    if (m_inField) {
        if (m_nestedDepth == 0) {
            if (run.cut)
                Uncertain(m_fieldLine, FieldTooLong());
            AppendToField(XmlText(run.text, true));
        }
        if (run.hasContent) {
            m_fieldLastLine = run.lastLine;
            m_lastLine = run.lastLine;
            if (m_inEntry)
                m_entryLastLine = run.lastLine;
        }
        return;
    }
    if (!run.hasContent)
        return;
    FlushPendingDeclaration();
    Uncertain(run.firstLine, NoPartOfList(run.firstLine, Quoted(run.text)));
    m_lastLine = run.lastLine;
    Damage({LoaderListDamageKind::ForeignText, run.firstLine, run.lastLine, 0, false, {}, {}, {}, Quoted(run.text)});
}

void LenientLoaderListReader::OnStartTag(const std::wstring& name, const std::wstring& attributes, bool empty,
                                         bool closed, unsigned line, unsigned endLine)
{
    const EntryExtent extent(*this, endLine);
    SawMarkup(endLine);
    if (m_firstElementLine == 0)
        m_firstElementLine = line;
    const bool attributed = !TrimSpace(attributes).empty();
    if (m_inForeign || (m_inField && m_nestedDepth > 0)) {
        m_nestedDepth += !empty;
        if (m_inForeign)
            m_foreign.lastLine = endLine;
        return;
    }
    const bool structural = name == kRootElement || name == kEntryElement;
    if (m_inField) {
        if (m_fieldOfDocument) {
            if (!structural) {
                Uncertain(line, L"<" + Quoted(m_fieldName) + L"> on " + Line(m_fieldLine) + L" holds the element <" +
                                    Quoted(name) + L">, which a rewrite would drop");
                m_nestedDepth += !empty;
                return;
            }
            EndFieldUnclosed();
        } else if (structural || IsEntryField(name)) {
            if (name == m_fieldName)
                Uncertain(line, L"<" + Quoted(name) + L"> on " + Line(m_fieldLine) + L" is opened again on " +
                                    Line(line) + L" before it is closed, so which text is its own cannot be told");
            EndFieldUnclosed();
        } else {
            // Markup inside a field's text, like a placeholder <username> left in a path: kept as text, as written.
            EntryDamage({closed ? LoaderListDamageKind::MarkupInField : LoaderListDamageKind::LessThanInField,
                         m_fieldLine,
                         endLine,
                         0,
                         true,
                         {},
                         {},
                         m_fieldName,
                         Quoted(m_rawTag)});
            KeepMarkupAsText(endLine);
            return;
        }
    }
    if (!closed)
        Uncertain(line, L"the tag <" + Quoted(name) + L" on " + Line(line) + L" has no '>', so where it ends cannot be told");
    if (name == kRootElement) {
        if (m_inEntry)
            EndEntryUnclosed(LoaderListDamageKind::EntryNotClosed, 0);
        if (m_root == Root::Open) {
            Damage({LoaderListDamageKind::RootNotClosed, 0, m_lastLine, 0, false, {}, {}, {}, {}});
            CloseRoot(0);
        }
        m_entrySinceRootStart = false;
        m_documentFieldBefore.clear();
        if (m_root == Root::NotSeen) {
            m_root = empty ? Root::Closed : Root::Open;
            m_recovery.rootElement = name;
            m_recovery.rootAttributes = attributes;
            if (m_attributesCut)
                Uncertain(line, L"the attributes of <SimBase.Document> on " + Line(line) + L" are longer than " +
                                    std::to_wstring(kLongestAttributes) + L" characters");
            else if (!WellFormedAttributes(attributes))
                Uncertain(line, L"the attributes of <SimBase.Document> on " + Line(line) + L" are not well-formed");
            return;
        }
        const unsigned start = m_pendingDeclarationLine ? m_pendingDeclarationLine : line;
        m_pendingDeclarationLine = 0;
        const std::wstring type = AttributeValue(attributes, L"Type");
        if (!type.empty() && type != L"Launch") {
            StartForeign(L"<" + name + L" Type=\"" + type + L"\">", start, empty ? 0 : 1,
                         LoaderListDamageKind::ForeignDocument);
            return;
        }
        const std::wstring first =
            m_recovery.rootElement.empty() ? std::wstring(kLoaderListRootAttributes) : m_recovery.rootAttributes;
        if (m_attributesCut || TrimSpace(attributes) != TrimSpace(first))
            Uncertain(line, L"the <SimBase.Document> on " + Line(line) + L" has other attributes than the first");
        m_secondRoot = true;
        m_secondRootLine = start;
        m_root = Root::Open;
        if (empty)
            CloseRoot(endLine);
        return;
    }
    FlushPendingDeclaration();
    const bool taken = name == kEntryElement || m_inEntry || IsEntryOnlyField(name) || m_root == Root::Open;
    if (taken && attributed)
        Uncertain(line, L"<" + Quoted(name) + L"> on " + Line(line) + L" has attributes, which a rewrite would drop");
    if (name == kEntryElement) {
        if (m_inEntry)
            EndEntryUnclosed(LoaderListDamageKind::EntryNested, line);
        StartEntry(line, false);
        if (empty)
            EndEntry(endLine);
        return;
    }
    if (m_inEntry || IsEntryOnlyField(name)) {
        if (!m_inEntry)
            StartEntry(line, true);
        StartField(name, false, line);
    } else if (m_root == Root::Open) {
        StartField(name, true, line);
    } else {
        StartForeign(L"<" + name + L">", line, empty ? 0 : 1, LoaderListDamageKind::ForeignText);
        return;
    }
    if (empty)
        EndField();
}

void LenientLoaderListReader::OnEndTag(const std::wstring& name, bool backslash, bool closed, unsigned line)
{
    const EntryExtent extent(*this, line);
    SawMarkup(line);
    const bool endsStructure = name == kRootElement || name == kEntryElement || (m_inEntry && IsEntryField(name));
    // An end tag inside a field that closes neither it nor what holds it is text XML would take for markup, like
    // "deps<\\Fenix.exe" or "Modules</fenix.dll": kept as written.
    if (m_inField && !m_inForeign && m_nestedDepth == 0 && name != m_fieldName && !endsStructure) {
        const bool placeholderEnd = closed && !backslash && m_fieldText.find(L"<" + name) != std::wstring::npos;
        LoaderListDamage damage{placeholderEnd ? LoaderListDamageKind::MarkupInField
                                               : LoaderListDamageKind::LessThanInField,
                                m_fieldLine,
                                line,
                                0,
                                m_inEntry && !m_fieldOfDocument,
                                {},
                                {},
                                m_fieldName,
                                Quoted(m_rawTag)};
        KeepMarkupAsText(line);
        if (damage.inEntry)
            EntryDamage(std::move(damage));
        else
            Damage(std::move(damage));
        return;
    }
    if (backslash)
        Damage({LoaderListDamageKind::BackslashEndTag, line, line, 0, false, {}, {}, name, {}});
    if (m_inForeign) {
        m_foreign.lastLine = line;
        if (m_nestedDepth > 0 && --m_nestedDepth == 0)
            EndForeign();
        return;
    }
    if (m_inField) {
        if (m_nestedDepth > 0) {
            --m_nestedDepth;
            return;
        }
        if (name == m_fieldName) {
            EndField();
            return;
        }
        EndFieldUnclosed();
    }
    FlushPendingDeclaration();
    if (name == kEntryElement && m_inEntry) {
        EndEntry(line);
        return;
    }
    if (name == kRootElement && m_root != Root::Closed) {
        if (m_inEntry)
            EndEntryUnclosed(LoaderListDamageKind::EntryNotClosed, 0);
        if (m_root == Root::NotSeen) {
            Damage({LoaderListDamageKind::RootStartMissing,
                    m_firstElementLine ? m_firstElementLine : line,
                    line,
                    line,
                    false,
                    {},
                    {},
                    {},
                    {}});
        }
        CloseRoot(line);
        return;
    }
    Damage({LoaderListDamageKind::StrayEndTag, line, line, 0, m_inEntry, {}, {}, name, {}});
}

void LenientLoaderListReader::OnComment(const wchar_t* malformed, unsigned line, unsigned endLine)
{
    const EntryExtent extent(*this, endLine);
    SawMarkup(endLine);
    Uncertain(line, Line(line) + L" holds a comment, which a rewrite would drop");
    if (malformed)
        Damage({LoaderListDamageKind::MalformedComment, line, endLine, 0, false, {}, {}, {}, malformed});
}

void LenientLoaderListReader::OnInstruction(const std::wstring& target, bool atStart, unsigned line, unsigned endLine)
{
    const bool declaration = target == L"xml";
    if (declaration && !m_sawMarkup && !atStart) {
        // Only white space or text stands before the declaration, which must open the file.
        Damage({LoaderListDamageKind::TextBeforeDeclaration,
                m_leading.hasContent ? m_leading.firstLine : 1,
                m_leading.hasContent ? m_leading.lastLine : line,
                line,
                false,
                {},
                {},
                {},
                m_leading.hasContent ? Quoted(m_leading.text) : std::wstring()});
        if (m_leading.hasContent)
            Uncertain(m_leading.firstLine, NoPartOfList(m_leading.firstLine, Quoted(m_leading.text)));
        m_leading = TextRun();
    }
    const bool sawBefore = m_sawMarkup;
    const EntryExtent extent(*this, endLine);
    SawMarkup(endLine);
    if (!declaration)
        Uncertain(line, Line(line) + L" holds a processing instruction, which a rewrite would drop");
    else if (m_inField && sawBefore)
        Uncertain(line, Line(line) + L" holds an XML declaration inside the text of <" + Quoted(m_fieldName) +
                            L">, which a rewrite would drop");
    if (!declaration || !sawBefore)
        return;
    if (m_root == Root::Closed && !m_inEntry && !m_inForeign) {
        FlushPendingDeclaration();
        m_pendingDeclarationLine = line;
    } else if (!m_inForeign) {
        Damage({LoaderListDamageKind::MisplacedDeclaration, line, line, 0, false, {}, {}, {}, {}});
    }
}

void LenientLoaderListReader::OnOtherMarkup(unsigned endLine)
{
    Uncertain(m_markupLine, Line(m_markupLine) + L" holds markup starting with <!, which a rewrite would drop");
    const EntryExtent extent(*this, endLine);
    SawMarkup(endLine);
}

void LenientLoaderListReader::StartEntry(unsigned line, bool lostStart)
{
    // Disabled and fields of no known meaning stand in an entry and under the root alike.
    if (lostStart && !m_documentFieldBefore.empty() && m_documentFieldBefore != L"Descr" &&
        m_documentFieldBefore != L"Filename" && m_documentFieldBefore != L"Launch.ManualLoad")
        Uncertain(line, L"the entry on " + Line(line) + L" has lost its <Launch.Addon> right after <" +
                            Quoted(m_documentFieldBefore) + L">, which may be its own");
    m_documentFieldBefore.clear();
    m_entrySinceRootStart = true;
    m_inEntry = true;
    m_entryLostStart = lostStart;
    m_entryAfterRoot = m_root == Root::Closed;
    m_entryWithoutRoot = m_root == Root::NotSeen;
    m_entry = RecoveredAddon();
    m_entry.addon.line = line;
    m_entryLastLine = line;
    m_entryDamages.clear();
}

void LenientLoaderListReader::EndEntry(unsigned lastLine)
{
    m_inEntry = false;
    m_entry.lastLine = lastLine;
    const unsigned first = m_entry.addon.line;
    if (m_entryLostStart)
        EntryDamage({LoaderListDamageKind::EntryWithoutStart, first, lastLine, 0, true, {}, {}, {}, {}});
    if (m_entryAfterRoot)
        EntryDamage({LoaderListDamageKind::EntryAfterRoot, first, lastLine, m_rootEndLine, true, {}, {}, {}, {}});
    for (LoaderListDamage& damage : m_entryDamages) {
        damage.entryName = m_entry.addon.name;
        damage.entryPath = m_entry.addon.path;
        Damage(std::move(damage));
    }
    m_entryDamages.clear();
    ++m_recovery.entries;
    if (m_onAddon && !m_onAddon(std::move(m_entry)))
        m_stopped = true;
    m_entry = RecoveredAddon();
}

void LenientLoaderListReader::EndEntryUnclosed(LoaderListDamageKind kind, unsigned nextLine)
{
    if (m_inField)
        EndFieldUnclosed();
    EntryDamage({kind, m_entry.addon.line, m_entryLastLine, nextLine, true, {}, {}, {}, {}});
    EndEntry(m_entryLastLine);
}

void LenientLoaderListReader::StartField(const std::wstring& name, bool ofDocument, unsigned line)
{
    if (ofDocument && m_entrySinceRootStart)
        Uncertain(line, L"<" + Quoted(name) + L"> on " + Line(line) +
                            L" stands between entries, so whose it is cannot be told");
    if (!IsXmlName(name))
        Uncertain(line, L"<" + Quoted(name) + L"> on " + Line(line) + L" has a name XML does not allow");
    m_documentFieldBefore.clear();
    m_inField = true;
    m_fieldOfDocument = ofDocument;
    m_fieldName = name;
    m_fieldText.clear();
    m_fieldLine = line;
    m_fieldLastLine = line;
    m_fieldBegin = m_tagEnd;
    m_fieldHoldsMarkup = false;
    m_nestedDepth = 0;
}

void LenientLoaderListReader::KeepMarkupAsText(unsigned line)
{
    if (m_rawTag.size() >= kLongestTag)
        Uncertain(m_fieldLine, L"the text of <" + Quoted(m_fieldName) + L"> on " + Line(m_fieldLine) +
                                   L" holds a tag longer than " + std::to_wstring(kLongestTag) + L" characters");
    AppendToField(XmlText(m_rawTag, true));
    m_fieldHoldsMarkup = true;
    m_fieldLastLine = line;
}

void LenientLoaderListReader::AppendToField(const std::wstring& text)
{
    // Past what the strict reading would keep, the field is no longer known exactly.
    if (m_fieldText.size() + text.size() > kLongestText)
        Uncertain(m_fieldLine, FieldTooLong());
    m_fieldText.append(text, 0, kLongestText - std::min(kLongestText, m_fieldText.size()));
}

void LenientLoaderListReader::EndField()
{
    static const struct {
        const wchar_t* element;
        std::wstring LoaderListAddon::*text;
        bool LoaderListAddon::*present;
    } kKnownFields[] = {
        {L"Name", &LoaderListAddon::name, &LoaderListAddon::hasName},
        {L"Path", &LoaderListAddon::path, &LoaderListAddon::hasPath},
        {L"Disabled", &LoaderListAddon::disabled, &LoaderListAddon::hasDisabled},
        {L"ManualLoad", &LoaderListAddon::manualLoad, &LoaderListAddon::hasManualLoad},
        {L"CommandLine", &LoaderListAddon::commandLine, &LoaderListAddon::hasCommandLine},
    };
    m_inField = false;
    m_nestedDepth = 0;
    const size_t textEnd = std::max(m_fieldBegin, m_markupBegin);
    if (!AllowedInXml(m_fieldText))
        Uncertain(m_fieldLine, L"the text of <" + Quoted(m_fieldName) + L"> on " + Line(m_fieldLine) +
                                   L" holds a character XML does not allow");
    if (m_fieldOfDocument) {
        if (m_recovery.documentFields.size() < kDocumentFieldsKept)
            m_recovery.documentFields.push_back({m_fieldName, std::move(m_fieldText), m_fieldBegin, textEnd});
        else
            Uncertain(m_fieldLine,
                      L"the list holds more than " + std::to_wstring(kDocumentFieldsKept) + L" fields of its own");
        m_documentFieldBefore = m_fieldName;
        m_fieldText.clear();
        return;
    }
    LoaderListAddon& addon = m_entry.addon;
    if (m_fieldName == L"Name" && addon.hasName)
        Uncertain(m_fieldLine, L"the entry on " + Line(addon.line) +
                                   L" holds more than one <Name>, as two entries run together would");
    for (const auto& field : kKnownFields) {
        if (m_fieldName == field.element && !(addon.*field.present)) {
            addon.*field.present = true;
            addon.*field.text = TrimSpace(m_fieldText);
        }
    }
    if (m_entry.fields.size() < kRecoveredFieldsKept)
        m_entry.fields.push_back({m_fieldName, std::move(m_fieldText), m_fieldBegin, textEnd});
    else
        Uncertain(m_fieldLine, L"the entry on " + Line(addon.line) + L" holds more than " +
                                   std::to_wstring(kRecoveredFieldsKept) + L" fields");
    m_fieldText.clear();
}

void LenientLoaderListReader::EndFieldUnclosed()
{
    if (m_fieldHoldsMarkup)
        Uncertain(m_fieldLine, L"<" + Quoted(m_fieldName) + L"> on " + Line(m_fieldLine) +
                                   L" holds text starting with < and is never closed, so where its text ends cannot be "
                                   L"told");
    LoaderListDamage damage{LoaderListDamageKind::FieldNotClosed,
                            m_fieldLine,
                            m_fieldLastLine,
                            0,
                            m_inEntry && !m_fieldOfDocument,
                            {},
                            {},
                            m_fieldName,
                            {}};
    if (damage.inEntry)
        EntryDamage(std::move(damage));
    else
        Damage(std::move(damage));
    EndField();
}

void LenientLoaderListReader::StartForeign(std::wstring what, unsigned line, unsigned depth, LoaderListDamageKind kind)
{
    Uncertain(line, kind == LoaderListDamageKind::ForeignDocument
                        ? Line(line) + L" starts another file, " + what
                        : Line(line) + L" holds " + what + L", which is no part of a loader list");
    m_inForeign = true;
    m_nestedDepth = depth;
    m_foreign = {kind, line, m_lastLine, 0, false, {}, {}, {}, std::move(what)};
    if (depth == 0)
        EndForeign();
}

void LenientLoaderListReader::EndForeign()
{
    m_inForeign = false;
    m_nestedDepth = 0;
    Damage(std::move(m_foreign));
    m_foreign = LoaderListDamage();
}

void LenientLoaderListReader::CloseRoot(unsigned line)
{
    if (m_secondRoot)
        Damage({LoaderListDamageKind::SecondDocument,
                m_secondRootLine,
                line ? line : m_lastLine,
                m_rootEndLine,
                false,
                {},
                {},
                {},
                {}});
    else if (m_rootEndLine == 0)
        m_rootEndLine = line;
    m_secondRoot = false;
    m_root = Root::Closed;
}

void LenientLoaderListReader::Damage(LoaderListDamage damage)
{
    // Text of no loader list that runs on with no markup between is one piece of damage, however it was cut.
    const bool continues = !m_markupSinceDamage && !m_recovery.damages.empty() &&
                           m_recovery.damages.size() == m_recovery.damageCount &&
                           m_recovery.damages.back().kind == LoaderListDamageKind::ForeignText &&
                           damage.kind == LoaderListDamageKind::ForeignText;
    m_markupSinceDamage = false;
    if (continues) {
        m_recovery.damages.back().lastLine = std::max(m_recovery.damages.back().lastLine, damage.lastLine);
        return;
    }
    ++m_recovery.damageCount;
    if (m_recovery.damages.size() < kDamagesKept)
        m_recovery.damages.push_back(std::move(damage));
}

void SetUncertain(LoaderListRecovery& recovery, unsigned line, std::wstring why)
{
    if (!recovery.certain)
        return;
    recovery.certain = false;
    recovery.uncertainLine = line;
    recovery.uncertainWhy = std::move(why);
}

void LenientLoaderListReader::Uncertain(unsigned line, std::wstring why)
{
    SetUncertain(m_recovery, line, std::move(why));
}

std::wstring LenientLoaderListReader::FieldTooLong() const
{
    return L"the text of <" + Quoted(m_fieldName) + L"> on " + Line(m_fieldLine) + L" is longer than " +
           std::to_wstring(kLongestText / 1024) + L" KiB";
}

void LenientLoaderListReader::EntryDamage(LoaderListDamage damage)
{
    // An entry's damage waits for its end, when its Name and Path are known; an entry holds few.
    if (m_entryDamages.size() < kDamagesKept)
        m_entryDamages.push_back(std::move(damage));
    else
        ++m_recovery.damageCount;
}

LoaderListRecovery LenientLoaderListReader::Finish()
{
    m_recovery.characters = m_offset;
    if (m_stopped)
        return std::move(m_recovery);
    if (m_markup != Markup::Text) {
        static const wchar_t* const kWhat[] = {
            L"text",        L"tag",     L"tag",           L"tag",         L"tag",
            L"declaration", L"comment", L"CDATA section", L"declaration", L"processing instruction"};
        Uncertain(m_markupLine, L"the " + std::wstring(kWhat[static_cast<int>(m_markup)]) + L" that starts on " +
                                    Line(m_markupLine) + L" is never closed");
        m_recovery.readUpTo = m_markupLine;
        Damage({LoaderListDamageKind::NeverClosed,
                m_markupLine,
                m_line,
                0,
                false,
                {},
                {},
                {},
                kWhat[static_cast<int>(m_markup)]});
        // What was open stays open: where it would end is not known. The entry read so far is still judged
        // when it got as far as its path; one cut off before has nothing to judge.
        if (m_inEntry) {
            if (m_inField)
                EndField();
            m_entryDamages.clear();
            if (m_entry.addon.hasPath)
                EndEntry(m_entryLastLine);
        }
        return std::move(m_recovery);
    }
    EndTextRun();
    m_markupBegin = m_offset;
    FlushLeadingText();
    FlushPendingDeclaration();
    if (m_inForeign)
        EndForeign();
    if (m_inField)
        EndFieldUnclosed();
    if (m_inEntry && !m_stopped)
        EndEntryUnclosed(LoaderListDamageKind::EntryNotClosed, 0);
    if (m_root == Root::NotSeen && m_recovery.entries > 0)
        Damage(
            {LoaderListDamageKind::RootStartMissing, m_firstElementLine, m_firstElementLine, 0, false, {}, {}, {}, {}});
    if (m_root == Root::Open || (m_root == Root::NotSeen && m_recovery.entries > 0)) {
        Damage({LoaderListDamageKind::RootNotClosed, 0, m_lastLine, 0, false, {}, {}, {}, {}});
        CloseRoot(0);
    }
    return std::move(m_recovery);
}

LoaderListRecovery ReadLenientLoaderList(std::wstring_view text, const RecoveredAddonSink& onAddon)
{
    LenientLoaderListReader reader(onAddon);
    reader.Take(text);
    return reader.Finish();
}

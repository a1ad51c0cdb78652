#include "checks/formats/LoaderListRewrite.h"

#include <algorithm>
#include <utility>
#include <vector>

namespace {
constexpr size_t kNone = std::wstring_view::npos;

bool IsSpace(wchar_t c)
{
    return c == L' ' || c == L'\t' || c == L'\r' || c == L'\n';
}

// The file's first line end, CR LF when it has none.
std::wstring_view LineEndOf(std::wstring_view text)
{
    const size_t at = text.find_first_of(L"\r\n");
    if (at == kNone)
        return L"\r\n";
    if (text[at] == L'\n')
        return L"\n";
    return at + 1 < text.size() && text[at + 1] == L'\n' ? std::wstring_view(L"\r\n") : std::wstring_view(L"\r");
}

// The XML declaration the text opens with, after white space only; empty when it has none.
std::wstring_view DeclarationOf(std::wstring_view text)
{
    size_t start = 0;
    while (start < text.size() && IsSpace(text[start]))
        ++start;
    const std::wstring_view rest = text.substr(start);
    if (!rest.starts_with(L"<?xml") || rest.size() < 6 || !(IsSpace(rest[5]) || rest[5] == L'?'))
        return {};
    const size_t end = rest.find(L"?>");
    return end == kNone ? std::wstring_view() : rest.substr(0, end + 2);
}

// Where the value of a pseudo-attribute of the declaration stands, [first, second); kNone when it has none.
std::pair<size_t, size_t> ValueIn(std::wstring_view declaration, std::wstring_view name)
{
    for (size_t at = declaration.find(name); at != kNone; at = declaration.find(name, at + 1)) {
        if (at == 0 || !IsSpace(declaration[at - 1]))
            continue;
        size_t i = at + name.size();
        while (i < declaration.size() && IsSpace(declaration[i]))
            ++i;
        if (i == declaration.size() || declaration[i] != L'=')
            continue;
        ++i;
        while (i < declaration.size() && IsSpace(declaration[i]))
            ++i;
        if (i == declaration.size() || (declaration[i] != L'"' && declaration[i] != L'\''))
            continue;
        const size_t close = declaration.find(declaration[i], i + 1);
        if (close != kNone)
            return {i + 1, close};
    }
    return {kNone, kNone};
}

bool SameName(std::wstring_view a, std::wstring_view b)
{
    const auto lower = [](wchar_t c) { return c >= L'A' && c <= L'Z' ? static_cast<wchar_t>(c - L'A' + L'a') : c; };
    return a.size() == b.size() && std::equal(a.begin(), a.end(), b.begin(), [&](wchar_t x, wchar_t y) {
               return lower(x) == lower(y);
           });
}

// The declaration the new text starts with: the file's own as written where it names the bytes' encoding truly
// (or needs not name it), else with that encoding named. Text without a declaration is read as UTF-8, or as
// UTF-16 after its mark, so only Windows-1252 beyond ASCII needs one added. change says what was done.
std::wstring NewDeclaration(std::wstring_view declaration, std::wstring_view encoding, bool asciiOnly,
                            std::wstring& change)
{
    const bool eightBit = !SameName(encoding, L"UTF-16");
    // ASCII text is the same bytes in every 8-bit encoding an XML reader knows; it is stated as UTF-8, which
    // every reader knows.
    const bool anyEightBit = eightBit && asciiOnly;
    const std::wstring_view stated = anyEightBit ? std::wstring_view(L"UTF-8") : encoding;
    const bool needsName = eightBit && !anyEightBit && !SameName(encoding, L"UTF-8");
    const auto named = ValueIn(declaration, L"encoding");
    if (declaration.empty()) {
        if (!needsName)
            return {};
        change = L"an XML declaration naming its encoding, " + std::wstring(encoding) + L", was added";
        return L"<?xml version=\"1.0\" encoding=\"" + std::wstring(encoding) + L"\"?>";
    }
    std::wstring out(declaration);
    if (named.first != kNone) {
        const std::wstring_view value = declaration.substr(named.first, named.second - named.first);
        const bool true_ = SameName(value, encoding) ||
                           (anyEightBit && (SameName(value, L"UTF-8") || SameName(value, L"Windows-1252") ||
                                            SameName(value, L"ISO-8859-1") || SameName(value, L"US-ASCII")));
        if (true_)
            return out;
        change = L"its declaration named the encoding " + std::wstring(value) + L" and now names " +
                 std::wstring(stated);
        return out.replace(named.first, named.second - named.first, stated);
    }
    if (!needsName)
        return out;
    change = L"its declaration now names its encoding, " + std::wstring(encoding);
    // The encoding follows the version; a declaration without a version is written anew.
    const auto version = ValueIn(declaration, L"version");
    if (version.first == kNone)
        return L"<?xml version=\"1.0\" encoding=\"" + std::wstring(encoding) + L"\"?>";
    return out.insert(version.second + 1, L" encoding=\"" + std::wstring(encoding) + L"\"");
}

// A field's text as XML reads it back exactly: markup characters escaped, a CR (only a reference writes one) as a
// reference, and each line end as the file's.
void AppendText(std::wstring& out, const std::wstring& text, std::wstring_view lineEnd)
{
    for (const wchar_t c : text) {
        if (c == L'&')
            out += L"&amp;";
        else if (c == L'<')
            out += L"&lt;";
        else if (c == L'>')
            out += L"&gt;";
        else if (c == L'\r')
            out += L"&#13;";
        else if (c == L'\n')
            out += lineEnd;
        else
            out += c;
    }
}

void AppendField(std::wstring& out, const LoaderListField& field, std::wstring_view indent, std::wstring_view lineEnd)
{
    out += indent;
    out += L'<' + field.element + L'>';
    AppendText(out, field.text, lineEnd);
    out += L"</" + field.element + L'>';
    out += lineEnd;
}

bool AsciiOnly(std::wstring_view text)
{
    return std::all_of(text.begin(), text.end(), [](wchar_t c) { return c < 0x80; });
}
} // namespace

LoaderListRewrite RewriteLoaderList(std::wstring_view text, std::wstring_view encoding)
{
    LoaderListRewrite rewrite;
    if (text.size() > kLongestRewrittenList) {
        rewrite.why = L"it is longer than " + std::to_wstring(kLongestRewrittenList >> 20) +
                      L" Mi characters, more than a rewrite may hold in memory";
        return rewrite;
    }
    const std::wstring_view lineEnd = LineEndOf(text);
    // The entries are written as they are read, so that only the new text and the fields' places are held.
    const size_t budget = kRewriteMemoryFactor * (text.size() + 4096) * sizeof(wchar_t);
    std::wstring body;
    size_t fieldBytes = 0;
    bool overBudget = false;
    rewrite.recovery = ReadLenientLoaderList(text, [&](RecoveredAddon&& entry) {
        ++rewrite.entries;
        body += L"  <Launch.Addon>";
        body += lineEnd;
        for (const LoaderListField& field : entry.fields) {
            AppendField(body, field, L"    ", lineEnd);
            rewrite.fields.push_back({field.element, rewrite.entries, field.textBegin, field.textEnd});
            fieldBytes += sizeof(RewrittenField) + field.element.size() * sizeof(wchar_t);
        }
        body += L"  </Launch.Addon>";
        body += lineEnd;
        overBudget = body.size() * sizeof(wchar_t) + fieldBytes > budget;
        return !overBudget;
    });
    const LoaderListRecovery& recovery = rewrite.recovery;
    const auto refuse = [&](std::wstring why) {
        rewrite.why = std::move(why);
        rewrite.fields.clear();
        return std::move(rewrite);
    };
    if (!recovery.certain)
        return refuse(recovery.uncertainWhy);
    if (overBudget)
        return refuse(L"written anew it would need more than " + std::to_wstring(kRewriteMemoryFactor) +
                      L" times the memory of the list itself");
    if (recovery.damageCount == 0)
        return refuse(L"the lenient reading finds no damage to mend");
    // A text without a single entry may be no loader list at all, and a list without one gives nothing back.
    if (rewrite.entries == 0)
        return refuse(L"no entry could be recovered");

    std::wstring head = L"<SimBase.Document";
    head += recovery.rootElement.empty() ? kLoaderListRootAttributes : std::wstring_view(recovery.rootAttributes);
    head += L'>';
    head += lineEnd;
    // A second list pasted into the file repeats the first one's own fields.
    std::vector<RewrittenField> ownFields;
    std::vector<const LoaderListField*> written;
    for (const LoaderListField& field : recovery.documentFields) {
        const auto same = [&](const LoaderListField* earlier) {
            return earlier->element == field.element && earlier->text == field.text;
        };
        if (std::any_of(written.begin(), written.end(), same))
            continue;
        written.push_back(&field);
        AppendField(head, field, L"  ", lineEnd);
        ownFields.push_back({field.element, 0, field.textBegin, field.textEnd});
    }
    rewrite.fields.insert(rewrite.fields.begin(), ownFields.begin(), ownFields.end());
    const std::wstring declaration =
        NewDeclaration(DeclarationOf(text), encoding, AsciiOnly(head) && AsciiOnly(body), rewrite.declarationChange);
    if (!declaration.empty())
        head.insert(0, declaration + std::wstring(lineEnd));
    body.insert(0, head);
    body += L"</SimBase.Document>";
    body += lineEnd;
    rewrite.text = std::move(body);
    rewrite.possible = true;
    return rewrite;
}

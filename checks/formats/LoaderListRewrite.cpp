#include "checks/formats/LoaderListRewrite.h"

#include <algorithm>
#include <utility>
#include <vector>

namespace {
bool IsSpace(wchar_t c)
{
    return c == L' ' || c == L'\t' || c == L'\r' || c == L'\n';
}

// The file's first line end, CR LF when it has none.
std::wstring_view LineEndOf(std::wstring_view text)
{
    const size_t at = text.find_first_of(L"\r\n");
    if (at == std::wstring_view::npos)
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
    return end == std::wstring_view::npos ? std::wstring_view() : rest.substr(0, end + 2);
}

void AppendEscaped(std::wstring& out, const std::wstring& text)
{
    for (const wchar_t c : text) {
        if (c == L'&')
            out += L"&amp;";
        else if (c == L'<')
            out += L"&lt;";
        else if (c == L'>')
            out += L"&gt;";
        else
            out += c;
    }
}

void AppendField(std::wstring& out, const LoaderListField& field, std::wstring_view indent, std::wstring_view lineEnd)
{
    out += indent;
    out += L'<' + field.element + L'>';
    AppendEscaped(out, field.text);
    out += L"</" + field.element + L'>';
    out += lineEnd;
}
} // namespace

LoaderListRewrite RewriteLoaderList(std::wstring_view text)
{
    LoaderListRewrite rewrite;
    std::vector<RecoveredAddon> entries;
    rewrite.recovery = ReadLenientLoaderList(text, [&](RecoveredAddon&& entry) {
        entries.push_back(std::move(entry));
        return true;
    });
    const LoaderListRecovery& recovery = rewrite.recovery;
    rewrite.entries = entries.size();
    if (!recovery.certain) {
        rewrite.why = recovery.uncertainWhy;
        return rewrite;
    }
    if (recovery.damageCount == 0) {
        rewrite.why = L"the lenient reading finds no damage to mend";
        return rewrite;
    }
    // A text without a single entry may be no loader list at all, and a list without one gives nothing back.
    if (entries.empty()) {
        rewrite.why = L"no entry could be recovered";
        return rewrite;
    }

    const std::wstring_view lineEnd = LineEndOf(text);
    std::wstring& out = rewrite.text;
    const std::wstring_view declaration = DeclarationOf(text);
    if (!declaration.empty()) {
        out += declaration;
        out += lineEnd;
    }
    out += L"<SimBase.Document";
    out += recovery.rootElement.empty() ? kLoaderListRootAttributes : std::wstring_view(recovery.rootAttributes);
    out += L'>';
    out += lineEnd;
    // A second list pasted into the file repeats the first one's own fields.
    std::vector<const LoaderListField*> written;
    for (const LoaderListField& field : recovery.documentFields) {
        const auto same = [&](const LoaderListField* earlier) {
            return earlier->element == field.element && earlier->text == field.text;
        };
        if (std::any_of(written.begin(), written.end(), same))
            continue;
        written.push_back(&field);
        AppendField(out, field, L"  ", lineEnd);
    }
    for (const RecoveredAddon& entry : entries) {
        out += L"  <Launch.Addon>";
        out += lineEnd;
        for (const LoaderListField& field : entry.fields)
            AppendField(out, field, L"    ", lineEnd);
        out += L"  </Launch.Addon>";
        out += lineEnd;
    }
    out += L"</SimBase.Document>";
    out += lineEnd;
    rewrite.addons.reserve(entries.size());
    for (RecoveredAddon& entry : entries)
        rewrite.addons.push_back(std::move(entry.addon));
    rewrite.possible = true;
    return rewrite;
}

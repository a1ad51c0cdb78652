#include "checks/loaderlists/LoaderListDamageCheck.h"

#include "checks/common/ProblemSentences.h"
#include "checks/formats/XmlErrorWords.h"
#include "core/TextFormat.h"

namespace {
using Kind = LoaderListDamageKind;

std::wstring Number(unsigned value)
{
    return std::to_wstring(value);
}

// "line 4" or "lines 4 to 9".
std::wstring Lines(unsigned first, unsigned last)
{
    return last > first ? FormatText(L"lines %d to %d", {static_cast<long long>(first), static_cast<long long>(last)})
                        : L"line " + Number(first);
}

// The entry by its Name, else its Path.
std::wstring EntryText(const LoaderListDamage& damage)
{
    if (!damage.entryName.empty())
        return FormatText(L"the entry \"%s\"", {damage.entryName});
    if (!damage.entryPath.empty())
        return FormatText(L"the entry of %s", {damage.entryPath});
    return L"an entry without a name or path";
}

// The markup that ends what the lenient reading found never closed.
const wchar_t* EndMarkup(const std::wstring& what)
{
    if (what == L"comment")
        return L"-->";
    if (what == L"CDATA section")
        return L"]]>";
    if (what == L"processing instruction")
        return L"?>";
    return L">";
}

// What the damage is and the change that mends it.
std::wstring Explained(const LoaderListDamage& d)
{
    switch (d.kind) {
    case Kind::TextBeforeDeclaration:
        if (d.text.empty())
            return FormatText(L"white space stands before the XML declaration on line %s: delete it, so that the "
                              L"file starts with <?xml.",
                              {Number(d.otherLine)});
        return FormatText(L"\"%s\" stands before the XML declaration on line %s: delete everything before <?xml.",
                          {d.text, Number(d.otherLine)});
    case Kind::MisplacedDeclaration:
        return FormatText(L"line %s holds an XML declaration, which belongs at the start of the file only: delete "
                          L"it.",
                          {Number(d.line)});
    case Kind::ForeignText:
        return FormatText(L"%s %s \"%s\", which is no part of a loader list: delete it.",
                          {Lines(d.line, d.lastLine), d.lastLine > d.line ? L"hold" : L"holds", d.text});
    case Kind::ForeignDocument:
        return FormatText(L"%s %s another file, %s: delete it.",
                          {Lines(d.line, d.lastLine), d.lastLine > d.line ? L"hold" : L"holds", d.text});
    case Kind::SecondDocument:
        return FormatText(L"a second list is pasted on %s: move its entries before </SimBase.Document> on line %s "
                          L"and delete the rest of those lines.",
                          {Lines(d.line, d.lastLine), Number(d.otherLine)});
    case Kind::RootStartMissing:
        return FormatText(
            L"<SimBase.Document> is missing%s: add <SimBase.Document Type=\"Launch\" version=\"1,0\"> "
            L"before line %s.",
            {d.otherLine ? L", while its end tag stands on line " + Number(d.otherLine) : L"", Number(d.line)});
    case Kind::RootNotClosed:
        return FormatText(L"</SimBase.Document> is missing at the end: add it after line %s.", {Number(d.lastLine)});
    case Kind::EntryWithoutStart:
        return FormatText(L"%s on %s has lost its <Launch.Addon>: add <Launch.Addon> before line %s.",
                          {EntryText(d), Lines(d.line, d.lastLine), Number(d.line)});
    case Kind::EntryNested:
        return FormatText(L"%s on line %s is still open where the next entry starts on line %s: add "
                          L"</Launch.Addon> after line %s.",
                          {EntryText(d), Number(d.line), Number(d.otherLine), Number(d.lastLine)});
    case Kind::EntryNotClosed:
        return FormatText(L"%s on line %s is never closed: add </Launch.Addon> after line %s.",
                          {EntryText(d), Number(d.line), Number(d.lastLine)});
    case Kind::EntryAfterRoot:
        return FormatText(L"%s stands after the end of the list: move it (%s) before </SimBase.Document> on line %s.",
                          {EntryText(d), Lines(d.line, d.lastLine), Number(d.otherLine)});
    case Kind::FieldNotClosed:
        return FormatText(
            L"<%s>%s on line %s is never closed: add </%s> after its text on line %s.",
            {d.element, d.inEntry ? L" of " + EntryText(d) : L"", Number(d.line), d.element, Number(d.lastLine)});
    case Kind::MarkupInField:
        return FormatText(L"the %s of %s on line %s holds %s, which stands in for a name: replace it with the real "
                          L"one.",
                          {d.element, EntryText(d), Number(d.line), d.text});
    case Kind::LessThanInField:
        return FormatText(L"the %s%s on line %s holds %s, whose < XML takes for the start of markup: correct it, or "
                          L"write &lt; for a < that belongs there.",
                          {d.element, d.inEntry ? L" of " + EntryText(d) : L"", Number(d.line), d.text});
    case Kind::StrayEndTag:
        return FormatText(L"</%s> on line %s closes nothing: delete it.", {d.element, Number(d.line)});
    case Kind::BackslashEndTag:
        return FormatText(L"<\\%s> on line %s is written with a backslash: write </%s>.",
                          {d.element, Number(d.line), d.element});
    case Kind::MalformedComment:
        if (d.text == L"--!>")
            return FormatText(L"the comment on line %s ends with --!>: end it with -->.", {Number(d.line)});
        return FormatText(L"the comment on line %s holds --, which no comment may hold: delete those dashes.",
                          {Number(d.line)});
    case Kind::NeverClosed:
        return FormatText(L"the %s that starts on line %s is never closed, so the list cannot be read past that line: "
                          L"end it with %s where it should end.",
                          {d.text, Number(d.line), EndMarkup(d.text)});
    }
    return {};
}
} // namespace

bool CheckLoaderListDamage(const LoaderListFacts& list, ProblemList& problems)
{
    if (!list.recovery || list.recovery->damages.empty())
        return false;
    // Where the list cannot be written anew whole, the first sentence says why Tarvik offers no repair.
    const LoaderListRecovery& recovery = *list.recovery;
    const std::wstring noRewrite =
        recovery.certain ? std::wstring()
                         : L" Tarvik cannot rewrite this list without losing part of it" +
                               (recovery.uncertainWhy.empty() ? std::wstring() : L" (" + recovery.uncertainWhy + L")") +
                               L"; mend it by hand.";
    const std::wstring words = XmlErrorWords(list.errorCode);
    for (const LoaderListDamage& damage : recovery.damages)
        problems.Add(ProblemKind::ListDamaged,
                     problems.Shows(ProblemKind::ListDamaged)
                         ? FormatText(ProblemPattern(ProblemSentence::ListDamaged),
                                      {list.fileName, static_cast<long long>(list.errorLine),
                                       static_cast<long long>(list.errorColumn), words,
                                       Explained(damage) + (&damage == &recovery.damages.front() ? noRewrite : L"")})
                         : std::wstring());
    // Damage past what was kept is counted all the same.
    for (size_t more = recovery.damages.size(); more < recovery.damageCount; ++more)
        problems.Add(ProblemKind::ListDamaged, std::wstring());
    return true;
}

#pragma once
#include <cstddef>
#include <functional>
#include <string>
#include <string_view>
#include <vector>

#include "checks/formats/LoaderListDocument.h"

// The lenient reading of a loader list that is not well-formed: it takes the text the strict reading decoded,
// recovers the entries the list still holds and names each piece of damage with its lines, so that the
// entries can be judged and the customer told exactly what to change. It never judges whether a text is
// well-formed: that stays the strict reading's.

// One child element of an entry or of the document, its text as XML reads it: line ends as LF, references
// replaced. Where it stands in the text read: from after its start tag to where its end tag (or, never closed,
// the markup after it) begins, in characters.
struct LoaderListField {
    std::wstring element;
    std::wstring text;
    size_t textBegin = 0;
    size_t textEnd = 0;
};

// An entry recovered from a damaged list: its known fields as the strict reading gives them (addon.line is the
// line it starts on), the line it ends on, and every child, known or not, in order.
struct RecoveredAddon {
    LoaderListAddon addon;
    unsigned lastLine = 0;
    std::vector<LoaderListField> fields; // the first kRecoveredFieldsKept
};

enum class LoaderListDamageKind {
    TextBeforeDeclaration, // text (empty: only white space) before the declaration on otherLine
    MisplacedDeclaration,  // an XML declaration on line, past the start of the file
    ForeignText,           // lines line to lastLine hold text or elements of no loader list; text quotes them
    ForeignDocument,       // lines line to lastLine hold another file's document; text is its root start tag
    SecondDocument,        // a second loader list on lines line to lastLine; otherLine ends the first
    RootStartMissing,      // add <SimBase.Document> before line; otherLine holds its end tag (0: none)
    RootNotClosed,         // add </SimBase.Document> after lastLine
    EntryWithoutStart,     // the entry on lines line to lastLine has no <Launch.Addon>
    EntryNested,           // the entry on line is open when the next starts on otherLine; close it after lastLine
    EntryNotClosed,        // the entry on line is never closed; close it after lastLine
    EntryAfterRoot,        // the entry on lines line to lastLine stands after </SimBase.Document> on otherLine
    FieldNotClosed,        // <element> on line (of the entry, if any) is never closed; its text ends on lastLine
    MarkupInField,         // <element> of the entry on line holds markup (text) that stands for a value
    LessThanInField,       // <element> (of the entry, if any) on line holds text, starting with '<', kept as text
    StrayEndTag,           // </element> on line closes nothing
    BackslashEndTag,       // <\element> on line, written for </element>
    MalformedComment,      // the comment on line holds text ("--" inside, or ends with "--!>")
    NeverClosed,           // text names the markup ("comment", "CDATA section", "tag", "processing
                           // instruction") that starts on line and runs to the end: nothing after it is read
};

struct LoaderListDamage {
    LoaderListDamageKind kind = LoaderListDamageKind::ForeignText;
    unsigned line = 0;
    unsigned lastLine = 0;
    unsigned otherLine = 0;
    // The entry it concerns, when it concerns one: its Name and its Path.
    bool inEntry = false;
    std::wstring entryName;
    std::wstring entryPath;
    std::wstring element;
    std::wstring text;
};

// What the lenient reading found besides the entries.
struct LoaderListRecovery {
    std::vector<LoaderListDamage> damages; // the first kDamagesKept, in the order found
    size_t damageCount = 0;                // all of them
    size_t entries = 0;
    // True when every character of the text was taken as part of an entry, a field, markup or white space,
    // so that the list could be written anew from what was recovered without losing anything.
    bool certain = true;
    // Why it is not, the first thing found that a list written anew could not carry: a short lower-case
    // clause ("line 12 holds a comment, which a rewrite would drop") and its line.
    unsigned uncertainLine = 0;
    std::wstring uncertainWhy;
    // The line where reading had to stop (markup never closed), 0 when the text was read to its end.
    unsigned readUpTo = 0;
    size_t characters = 0; // read, in UTF-16 units
    std::wstring rootElement;                    // the first root's local name, empty when there was none
    std::wstring rootAttributes;                 // the first root's text between its name and its '>'
    std::vector<LoaderListField> documentFields; // the root's own children (Descr, Filename...), the first 64
};

inline constexpr size_t kRecoveredFieldsKept = 64;
inline constexpr size_t kDocumentFieldsKept = 64;
inline constexpr size_t kDamagesKept = 64;
// The attributes of the root a loader list is given when it has lost its own.
inline constexpr std::wstring_view kLoaderListRootAttributes = L" Type=\"Launch\" version=\"1,0\"";

// Marks the recovery as not certain, keeping the first reason given.
void SetUncertain(LoaderListRecovery& recovery, unsigned line, std::wstring why);

// Receives each recovered entry as it ends, in document order; answering false stops the reading.
using RecoveredAddonSink = std::function<bool(RecoveredAddon&&)>;

// Reads the text piece by piece as it is decoded, in one pass and bounded memory: no stack of open elements
// (a loader list has three levels, and anything deeper is counted), the text of a field cut at 64 KiB as the
// strict reading cuts it, names and tags at a few hundred characters. Lines are counted as XML counts them:
// CR LF, CR and LF each end one.
class LenientLoaderListReader {
public:
    explicit LenientLoaderListReader(RecoveredAddonSink onAddon);

    void Take(std::wstring_view piece);
    // Once, after the last piece.
    LoaderListRecovery Finish();
    bool Stopped() const { return m_stopped; }

private:
    enum class Markup { Text, TagOpen, StartName, Attributes, EndName, Bang, Comment, CData, Declaration, Instruction };
    enum class Root { NotSeen, Open, Closed };
    struct TextRun {
        std::wstring text;
        bool hasContent = false; // more than white space
        bool cut = false;
        unsigned firstLine = 0; // of its first and last characters other than white space
        unsigned lastLine = 0;
    };

    // The markup scanner, one character at a time.
    void Step(wchar_t c, unsigned line);
    void TextCharacter(wchar_t c, unsigned line);
    void EndTextRun();
    void EndStartTag(unsigned line, bool closed);
    void KeepMarkupAsText(unsigned line);

    // What the scanner found, in document order.
    void OnText(TextRun& run);
    void OnStartTag(const std::wstring& name, const std::wstring& attributes, bool empty, bool closed, unsigned line,
                    unsigned endLine);
    void OnEndTag(const std::wstring& name, bool backslash, bool closed, unsigned line);
    void OnComment(const wchar_t* malformed, unsigned line, unsigned endLine);
    void OnInstruction(const std::wstring& target, bool atStart, unsigned line, unsigned endLine);
    void OnOtherMarkup(unsigned endLine);

    // Markup or text that ends on endLine extends the entry it stands in, once it has been taken: an entry
    // closed by it ends before it.
    class EntryExtent {
    public:
        EntryExtent(LenientLoaderListReader& reader, unsigned endLine) : m_reader(reader), m_endLine(endLine) {}
        ~EntryExtent();

    private:
        LenientLoaderListReader& m_reader;
        unsigned m_endLine;
    };

    // The structure of the list.
    void SawMarkup(unsigned endLine);
    void FlushLeadingText();
    void FlushPendingDeclaration();
    void StartEntry(unsigned line, bool lostStart);
    void EndEntry(unsigned lastLine);
    void EndEntryUnclosed(LoaderListDamageKind kind, unsigned nextLine);
    void StartField(const std::wstring& name, bool ofDocument, unsigned line);
    void AppendToField(const std::wstring& text);
    void EndField();
    void EndFieldUnclosed();
    void StartForeign(std::wstring what, unsigned line, unsigned depth, LoaderListDamageKind kind);
    void EndForeign();
    void CloseRoot(unsigned line);
    void Damage(LoaderListDamage damage);
    void Uncertain(unsigned line, std::wstring why);
    std::wstring FieldTooLong() const;
    void EntryDamage(LoaderListDamage damage);

    RecoveredAddonSink m_onAddon;
    bool m_stopped = false;
    LoaderListRecovery m_recovery;

    // Scanner.
    size_t m_offset = 0; // of the character being read
    unsigned m_line = 1;
    bool m_afterCarriageReturn = false;
    bool m_atStart = true; // nothing taken yet
    Markup m_markup = Markup::Text;
    TextRun m_run;
    unsigned m_markupLine = 0;
    size_t m_markupBegin = 0; // of its '<'
    size_t m_tagEnd = 0;      // just after the last tag read
    std::wstring m_rawTag;    // the tag being read as written, its first kLongestTag characters
    bool m_markupAtStart = false;
    std::wstring m_name;
    bool m_nameCut = false;
    bool m_endTagHoldsMore = false;
    std::wstring m_attributes;
    bool m_attributesCut = false;
    wchar_t m_quote = 0;
    wchar_t m_lastInTag = 0;
    bool m_nameDone = false;
    bool m_backslash = false;
    std::wstring m_bang;
    unsigned m_dashes = 0;
    bool m_bangAfterDashes = false;
    bool m_doubleDash = false;
    bool m_questionMark = false;

    // Structure.
    Root m_root = Root::NotSeen;
    bool m_secondRoot = false;
    unsigned m_secondRootLine = 0;
    unsigned m_rootEndLine = 0; // of the first </SimBase.Document>
    unsigned m_firstElementLine = 0;
    unsigned m_lastLine = 0; // of the last markup or text other than white space
    bool m_sawMarkup = false;
    bool m_markupSinceDamage = false;
    TextRun m_leading; // text before any markup, held until it is known whether a declaration follows
    unsigned m_pendingDeclarationLine = 0; // a declaration after the first list, until it is known what follows
    bool m_entrySinceRootStart = false;
    std::wstring m_documentFieldBefore; // the element of a field of the document just closed, until the next
    bool m_inEntry = false;
    bool m_entryLostStart = false;
    bool m_entryAfterRoot = false;
    bool m_entryWithoutRoot = false;
    RecoveredAddon m_entry;
    unsigned m_entryLastLine = 0;
    std::vector<LoaderListDamage> m_entryDamages; // named once the entry's Name and Path are known
    bool m_inField = false;
    bool m_fieldOfDocument = false;
    std::wstring m_fieldName;
    std::wstring m_fieldText;
    unsigned m_fieldLine = 0;
    unsigned m_fieldLastLine = 0;
    size_t m_fieldBegin = 0;
    bool m_fieldHoldsMarkup = false; // text that XML would take for markup was kept in it
    size_t m_nestedDepth = 0; // elements open inside a field of the document or a foreign element
    bool m_inForeign = false;
    LoaderListDamage m_foreign;
};

// The whole text at once.
LoaderListRecovery ReadLenientLoaderList(std::wstring_view text, const RecoveredAddonSink& onAddon);

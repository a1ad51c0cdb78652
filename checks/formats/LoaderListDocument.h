#pragma once
#include <functional>
#include <string>
#include <string_view>
#include <vector>

// One <Launch.Addon> entry of a simulator's loader list (dll.xml or exe.xml), as written: each text is
// the entry's child element of that name with surrounding whitespace trimmed, and has* says whether the
// child was there at all (an empty <Name/> is present with an empty name).
struct LoaderListAddon {
    std::wstring name;
    std::wstring path;
    std::wstring disabled;
    std::wstring manualLoad;
    std::wstring commandLine;
    bool hasName = false;
    bool hasPath = false;
    bool hasDisabled = false;
    bool hasManualLoad = false;
    bool hasCommandLine = false;
    unsigned line = 0; // of the entry's start tag
};

// Receives each entry as it closes, in document order; answering false stops the read.
using LoaderListAddonSink = std::function<bool(LoaderListAddon&&)>;

// The facts of one parsed loader list. When the XML reader stopped at a fault, wellFormed is false,
// errorCode is its HRESULT and errorLine/errorColumn where it stopped; the entries closed before the
// fault are kept.
struct LoaderListDocument {
    bool wellFormed = false;
    long errorCode = 0;
    unsigned errorLine = 0;
    unsigned errorColumn = 0;
    std::wstring rootElement; // the first element's local name as written, empty when there was none
    // True when the entries' receiver answered false and the read ended there: no fault was met before it
    // and the text after that entry was never judged, so wellFormed is true and no error is set.
    bool stopped = false;
    // Empty when the entries went to a receiver instead.
    std::vector<LoaderListAddon> addons;
};

// Builds a LoaderListDocument from the events of an XML reader, in document order. Only <Launch.Addon>
// elements directly under the root are entries, and only their direct children Name, Path, Disabled,
// ManualLoad and CommandLine count (names compared exactly, as XML does; the first of a repeated child
// wins). Text of an entry's child is the concatenation of its own text pieces; anything nested deeper,
// unknown elements and elements outside the root are skipped. An end event with no element open is
// ignored, so any sequence of events is safe to feed.
class LoaderListBuilder {
public:
    // Keeps every entry in the document's addons.
    LoaderListBuilder() = default;
    // Hands each entry to onAddon as it closes instead of keeping it; an empty function keeps them as above.
    // Once onAddon answers false the builder is stopped: it ignores every later event, and the reader
    // feeding it should stop reading at once.
    explicit LoaderListBuilder(LoaderListAddonSink onAddon);

    // An element that is written empty (<Name/>) is a start followed at once by its end.
    void OnStartElement(std::wstring_view localName, unsigned line);
    void OnEndElement();
    // Character data, CDATA or whitespace, with references already replaced.
    void OnText(std::wstring_view text);

    // True once the first element has started and ended: a reader may report the end of its input with
    // elements still open, which a document cannot have.
    bool RootElementClosed() const { return m_sawRoot && !m_inRoot; }
    // True once the entries' receiver answered false.
    bool Stopped() const { return m_stopped; }

    // The document after the reader reached the end without a fault, or stopped when the receiver asked;
    // call one of these two, once.
    LoaderListDocument Finish();
    // The document after the reader stopped at a fault. A fault met after a stop lies past where the read
    // ended, so a stopped builder answers as Finish does.
    LoaderListDocument Fail(long errorCode, unsigned line, unsigned column);

private:
    LoaderListAddonSink m_onAddon;
    bool m_stopped = false;
    LoaderListDocument m_document;
    LoaderListAddon m_addon;
    std::wstring m_fieldText;
    size_t m_depth = 0; // elements open
    bool m_sawRoot = false;
    bool m_inRoot = false;
    bool m_inAddon = false;
    std::wstring LoaderListAddon::*m_field = nullptr; // the entry's child being read, if it counts
};

#pragma once
#include <cstddef>
#include <string>
#include <string_view>
#include <vector>

#include "probes/loaderlists/LoaderListCharacters.h"
#include "report/ReportEncoding.h"

// Texts of the report's dll.xml section, the simulator's add-on loader list.
extern const wchar_t* const kLoaderListNotApplicable;
extern const wchar_t* const kLoaderListNotFound;

// "Could not get data from\n %s\ndue to:%s".
std::wstring ComposeLoaderListError(const std::wstring& path, const std::wstring& cause);

// The section's first part, before the file's lines: "\nPath to dll.xml file: %s\nCONTENTS OF DLL.XML---...\n\n".
std::wstring LoaderListHeader(const std::wstring& path);
// The section's last part, after the file's lines.
extern const wchar_t* const kLoaderListFooter;

// The report's bytes for the lines of dll.xml, made block by block as the file is read, so that a list of any
// size passes through one block's buffer. The file's text is read as the loader-list reader reads it, through
// the same characters (LoaderListCharacters): UTF-8 or UTF-16 after its byte-order mark, UTF-16 when it
// begins "<?" in it, UTF-8 under encoding="utf-8" (any case), else Windows-1252; in UTF-8 a byte that begins
// no well-formed sequence is read as Windows-1252, so nothing is lost. The text is written in the report's
// encoding, the mark left out. A line ends at LF (a CR just before it is dropped with it) and ends in CR LF
// in the report, the last line needs no line end, the text ends at its first U+001A, and other control
// characters pass as they are. So an ASCII file with CR LF line ends reaches the report byte for byte.
class LoaderListLines {
public:
    // A UTF-16 report gets the lines made in UTF-8 first, then widened: most bytes pass as they are that way.
    explicit LoaderListLines(ReportEncoding report)
        : m_report(IsUtf16(report) ? ReportEncoding::Utf8 : report), m_utf16(IsUtf16(report)),
          m_bigEndian(report == ReportEncoding::Utf16BigEndian)
    {
    }

    // The report's bytes for the next block of the file: a view of the block itself when they are the
    // same, else of scratch. Valid until the next call. The first bytes wait until the file's encoding
    // is known, and a character cut by a block's end waits for the rest of it.
    std::string_view Feed(const char* bytes, size_t count, std::string& scratch);
    bool ReachedEndMarker() const { return m_ended; }
    // What is left of the file's text and what ends the last line; call once, after the last Feed.
    std::string_view Finish();

private:
    // Settles the file's encoding from m_held, dropping its byte-order mark; false while more bytes are
    // needed and atEnd is false.
    bool SettleEncoding(bool atEnd);
    // Converts input to the report's bytes; they go to out once any differs from input (changed says so).
    void Convert(std::string_view input, bool atEnd, std::string& out, bool& changed);
    void ConvertUtf16(std::string_view input, bool atEnd, std::string& out);
    void AppendCharacter(char32_t character, std::string& out);
    // What Feed and Finish give: the bytes made, widened for a UTF-16 report.
    std::string_view InReportEncoding(std::string_view made);

    ReportEncoding m_report; // the encoding the lines are made in
    bool m_utf16;            // and widened into UTF-16 of this order
    bool m_bigEndian;
    std::string m_widened;
    TextEncoding m_file = TextEncoding::Windows1252;
    bool m_encodingSettled = false;
    std::string m_held;   // bytes not yet converted: the file's start, or a character a block's end cut
    std::string m_finish; // what Finish gives
    bool m_lastWasCarriageReturn = false; // the last character written was a CR: an LF next ends its line
    bool m_lineOpen = false;              // characters were written since the last line end
    bool m_ended = false;
};

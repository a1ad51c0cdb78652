#pragma once
#include <array>
#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>

// Receives a report file's lines, each in UTF-8 without its line end.
class LineSink {
public:
    virtual ~LineSink() = default;
    virtual void Line(std::string_view line) = 0;
    // Lines that follow each other, handed over together so that a sink may pass over most of them without a
    // call each; by default one at a time.
    virtual void Lines(const std::string_view* lines, size_t count)
    {
        for (size_t i = 0; i < count; ++i)
            Line(lines[i]);
    }
};

// Turns the bytes of a file as a support desk keeps it, fed in pieces of any size, into UTF-8 lines: UTF-8
// after its mark, UTF-16 of either byte order after its mark (Notepad's "Unicode" re-save), else the 8-bit
// form of older reports, where a line that is well-formed UTF-8 (a re-save without the mark) is taken as such
// and any other line as ISO-8859-1. Lines end at LF; the CRs before it are dropped, so CR LF, LF and a value's
// CR CR LF read alike. A line longer than kLongestLine is cut there and counted: only its first bytes are ever
// held, so that memory stays bounded whatever a file holds.
class ReportLines {
public:
    // Far beyond any line a report writes of its own (the support checks' lines are at most 4,096 characters);
    // only a captured dll.xml's line can be longer, and that only joins the report's identity.
    static constexpr size_t kLongestLine = size_t{64} * 1024;

    explicit ReportLines(LineSink& sink) : m_sink(sink) {}
    void Feed(std::string_view bytes);
    // Ends the last line, which may lack its line end; another file's bytes may follow.
    void Finish();
    // How many lines were cut at kLongestLine so far.
    uint64_t LinesCut() const { return m_linesCut; }

private:
    enum class Form { Unknown, Utf8, EightBit, Utf16Le, Utf16Be };

    void FeedBytes(std::string_view bytes);
    void FeedUtf16(std::string_view bytes);
    // Hands the line over as UTF-8; `ascii` where it is known to hold no byte from 0x80 up.
    void EndLine(std::string_view line, bool ascii);

    // Hands over the lines gathered so far.
    void HandOverBatch();
    // A line within kLongestLine, counted when cut.
    std::string_view Within(std::string_view line);
    // Adds to the line begun in an earlier piece, up to kLongestLine.
    void AppendPartial(std::string_view bytes);

    LineSink& m_sink;
    // ASCII lines of the piece being fed, gathered to be handed over together.
    std::array<std::string_view, 256> m_batch;
    size_t m_batched = 0;
    Form m_form = Form::Unknown;
    std::string m_start;       // the first bytes, until the form is known
    std::string m_partial;     // a line begun in an earlier piece
    bool m_partialCut = false; // what followed its first kLongestLine bytes was passed over
    uint64_t m_linesCut = 0;
    std::string m_pendingUnit; // UTF-16: an odd byte left at the end of a piece
    char16_t m_highSurrogate = 0;
    std::string m_converted;
    std::string m_decoded; // UTF-16: a piece decoded to UTF-8
};

// The length of the well-formed UTF-8 character at bytes[at], or 0 where none begins.
size_t Utf8SequenceLength(std::string_view bytes, size_t at);
// Whether the bytes are well-formed UTF-8.
bool IsWellFormedUtf8(std::string_view bytes);

// Appends the character's UTF-8 bytes.
void AppendUtf8(char32_t character, std::string& out);

#include "triage/ReportLines.h"

#include <algorithm>
#include <bit>
#include <cstring>
#if defined(__SSE2__)
#include <emmintrin.h>
#endif

#include "core/Utf8.h"
#include "report/ReportEncoding.h"

namespace {
constexpr std::string_view kUtf8Mark = "\xEF\xBB\xBF";
constexpr std::string_view kUtf16LeMark = "\xFF\xFE";
constexpr std::string_view kUtf16BeMark = "\xFE\xFF";
constexpr char32_t kReplacement = 0xFFFD;

std::string_view WithoutCarriageReturns(std::string_view line)
{
    while (!line.empty() && line.back() == '\r')
        line.remove_suffix(1);
    return line;
}

bool HasHighByte(std::string_view bytes)
{
    // Eight bytes at a time, in four runs side by side, the last eight overlapping those before where the length
    // is not a multiple of eight.
    constexpr uint64_t kHighBits = 0x8080808080808080ull;
    const auto word = [&](size_t at) {
        uint64_t value;
        std::memcpy(&value, bytes.data() + at, sizeof value);
        return value;
    };
    if (bytes.size() < 8) {
        bool high = false;
        for (char c : bytes)
            high |= static_cast<unsigned char>(c) >= 0x80;
        return high;
    }
    uint64_t any[4] = {word(bytes.size() - 8), 0, 0, 0};
    size_t i = 0;
    for (; i + 32 <= bytes.size(); i += 32)
        for (size_t k = 0; k < 4; ++k)
            any[k] |= word(i + 8 * k);
    for (; i + 8 <= bytes.size(); i += 8)
        any[0] |= word(i);
    return ((any[0] | any[1] | any[2] | any[3]) & kHighBits) != 0;
}
} // namespace

void AppendUtf8(char32_t character, std::string& out)
{
    AppendReportCharacter(character, ReportEncoding::Utf8, out);
}

size_t Utf8SequenceLength(std::string_view bytes, size_t at)
{
    char32_t character = 0;
    bool needMore = false;
    return ReadUtf8Character(bytes.substr(at), character, needMore);
}

bool IsWellFormedUtf8(std::string_view bytes)
{
    for (size_t i = 0; i < bytes.size();) {
        const size_t length = Utf8SequenceLength(bytes, i);
        if (length == 0)
            return false;
        i += length;
    }
    return true;
}

void ReportLines::Feed(std::string_view bytes)
{
    if (m_form == Form::Unknown) {
        // The form is told by the first three bytes; only a start shorter than that waits for more, so that a
        // file's first piece is read where it lies.
        std::string_view start = bytes;
        if (!m_start.empty() || bytes.size() < kUtf8Mark.size()) {
            m_start.append(bytes);
            if (m_start.size() < kUtf8Mark.size())
                return;
            start = m_start;
        }
        if (start.starts_with(kUtf8Mark)) {
            m_form = Form::Utf8;
            start.remove_prefix(kUtf8Mark.size());
        } else if (start.starts_with(kUtf16LeMark)) {
            m_form = Form::Utf16Le;
            start.remove_prefix(kUtf16LeMark.size());
        } else if (start.starts_with(kUtf16BeMark)) {
            m_form = Form::Utf16Be;
            start.remove_prefix(kUtf16BeMark.size());
        } else {
            m_form = Form::EightBit;
        }
        if (m_start.empty()) {
            Feed(start);
            return;
        }
        const std::string begun(start);
        m_start.clear();
        Feed(begun);
        return;
    }
    if (m_form == Form::Utf16Le || m_form == Form::Utf16Be)
        FeedUtf16(bytes);
    else
        FeedBytes(bytes);
}

namespace {
#if defined(__SSE2__)
// Of 64 bytes, a bit each, the first byte's the lowest: those that are '\n', and those from 0x80 up.
struct BlockMarks {
    uint64_t lineEnds = 0;
    uint64_t high = 0;
};

BlockMarks MarksOf(const char* bytes)
{
    const __m128i newline = _mm_set1_epi8('\n');
    BlockMarks marks;
    for (size_t part = 0; part < 4; ++part) {
        const __m128i chunk = _mm_loadu_si128(reinterpret_cast<const __m128i*>(bytes + 16 * part));
        const auto lineEnds = static_cast<uint32_t>(_mm_movemask_epi8(_mm_cmpeq_epi8(chunk, newline)));
        const auto high = static_cast<uint32_t>(_mm_movemask_epi8(chunk));
        marks.lineEnds |= static_cast<uint64_t>(lineEnds) << (16 * part);
        marks.high |= static_cast<uint64_t>(high) << (16 * part);
    }
    return marks;
}
#endif
} // namespace

void ReportLines::FeedBytes(std::string_view bytes)
{
    size_t lineStart = 0;
    const auto lineEnd = [&](size_t end, bool ascii) {
        if (m_partial.empty()) {
            std::string_view line = bytes.substr(lineStart, end - lineStart);
            if (line.size() > kLongestLine) {
                HandOverBatch();
                EndLine(line, ascii);
            } else if (ascii) {
                // Gathered, since it lies in the piece until this call ends.
                m_batch[m_batched++] = WithoutCarriageReturns(line);
                if (m_batched == m_batch.size())
                    HandOverBatch();
            } else {
                HandOverBatch();
                EndLine(line, false);
            }
        } else {
            HandOverBatch();
            AppendPartial(bytes.substr(lineStart, end - lineStart));
            EndLine(m_partial, false);
            m_partial.clear();
        }
        lineStart = end + 1;
    };
    size_t looked = 0;
#if defined(__SSE2__)
    // Line ends and bytes from 0x80 up are found 64 bytes at a time, since most lines are short: a call a line to
    // find its end would cost more than the line's other work. A line holding no byte from 0x80 up needs no look
    // of its own.
    size_t highAfter = 0; // one past the last byte from 0x80 up met so far, 0 for none
    for (; looked + 64 <= bytes.size(); looked += 64) {
        const BlockMarks marks = MarksOf(bytes.data() + looked);
        for (uint64_t ends = marks.lineEnds; ends != 0; ends &= ends - 1) {
            const int at = std::countr_zero(ends);
            if (const uint64_t highBefore = marks.high & ((uint64_t{1} << at) - 1))
                highAfter = looked + 64 - static_cast<size_t>(std::countl_zero(highBefore));
            lineEnd(looked + static_cast<size_t>(at), highAfter <= lineStart);
        }
        if (marks.high)
            highAfter = looked + 64 - static_cast<size_t>(std::countl_zero(marks.high));
    }
    const bool ascii = false; // the rest: each line looked at alone
#else
    // Most pieces are ASCII through and through: then no line of them needs a look of its own.
    const bool ascii = !HasHighByte(bytes);
#endif
    while (looked < bytes.size()) {
        const void* found = std::memchr(bytes.data() + looked, '\n', bytes.size() - looked);
        if (!found)
            break;
        looked = static_cast<size_t>(static_cast<const char*>(found) - bytes.data());
        lineEnd(looked, ascii);
        ++looked;
    }
    HandOverBatch();
    AppendPartial(bytes.substr(lineStart));
}

void ReportLines::AppendPartial(std::string_view bytes)
{
    if (m_partialCut)
        return;
    if (m_partial.size() + bytes.size() > kLongestLine) {
        // One byte past the limit is kept, so that the line is known to be longer and is cut where it ends.
        m_partial.append(bytes.substr(0, kLongestLine + 1 - m_partial.size()));
        m_partialCut = true;
        return;
    }
    m_partial.append(bytes);
}

std::string_view ReportLines::Within(std::string_view line)
{
    if (line.size() <= kLongestLine)
        return line;
    ++m_linesCut;
    return Utf8PrefixWithin(line, kLongestLine);
}

void ReportLines::HandOverBatch()
{
    if (m_batched > 0)
        m_sink.Lines(m_batch.data(), m_batched);
    m_batched = 0;
}

namespace {
// Writes the character's UTF-8 bytes at `out` and moves past them.
void PutUtf8(char32_t c, char*& out)
{
    std::string bytes; // four bytes at most: held in the string itself
    AppendUtf8(c, bytes);
    out = std::copy(bytes.begin(), bytes.end(), out);
}
} // namespace

void ReportLines::FeedUtf16(std::string_view bytes)
{
    // Decoded to UTF-8 piece by piece, then split into lines as UTF-8 is. A unit gives at most three bytes, and
    // a high surrogate left from the piece before adds a replacement character's three.
    const size_t most = (bytes.size() / 2 + 2) * 3 + 8;
    if (m_decoded.size() < most)
        m_decoded.resize(most);
    // Locals rather than members: a store through a char pointer could change any member, so that members
    // would be read again after every byte written.
    char* const start = m_decoded.data();
    char* out = start;
    char16_t high = m_highSurrogate;
    const bool littleEndian = m_form == Form::Utf16Le;
    auto unit = [&](unsigned char first, unsigned char second) {
        const auto value = static_cast<char16_t>(littleEndian ? first | (second << 8) : (first << 8) | second);
        if (value < 0x80 && !high) {
            *out++ = static_cast<char>(value);
            return;
        }
        if (high) {
            const char16_t before = high;
            high = 0;
            if (value >= 0xDC00 && value <= 0xDFFF) {
                PutUtf8(0x10000 + ((static_cast<char32_t>(before) - 0xD800) << 10) + (value - 0xDC00), out);
                return;
            }
            PutUtf8(kReplacement, out);
        }
        if (value >= 0xD800 && value <= 0xDBFF)
            high = value;
        else if (value >= 0xDC00 && value <= 0xDFFF)
            PutUtf8(kReplacement, out);
        else
            PutUtf8(value, out);
    };
    size_t i = 0;
    if (!m_pendingUnit.empty() && !bytes.empty()) {
        unit(static_cast<unsigned char>(m_pendingUnit[0]), static_cast<unsigned char>(bytes[0]));
        m_pendingUnit.clear();
        i = 1;
    }
    // Four ASCII units at a time where they are: each unit's high byte 0, its low byte below 0x80. The mask is
    // laid out in the units' own byte order and read as they are, whatever this processor's.
    static constexpr unsigned char kLittle[8] = {0x80, 0xFF, 0x80, 0xFF, 0x80, 0xFF, 0x80, 0xFF};
    static constexpr unsigned char kBig[8] = {0xFF, 0x80, 0xFF, 0x80, 0xFF, 0x80, 0xFF, 0x80};
    uint64_t notAscii;
    std::memcpy(&notAscii, littleEndian ? kLittle : kBig, sizeof notAscii);
    const size_t low = littleEndian ? 0 : 1;
    while (i + 1 < bytes.size()) {
        if (!high && i + 8 <= bytes.size()) {
            uint64_t units;
            std::memcpy(&units, bytes.data() + i, sizeof units);
            if ((units & notAscii) == 0) {
                out[0] = bytes[i + low];
                out[1] = bytes[i + 2 + low];
                out[2] = bytes[i + 4 + low];
                out[3] = bytes[i + 6 + low];
                out += 4;
                i += 8;
                continue;
            }
        }
        unit(static_cast<unsigned char>(bytes[i]), static_cast<unsigned char>(bytes[i + 1]));
        i += 2;
    }
    if (i < bytes.size())
        m_pendingUnit.assign(1, bytes[i]);
    m_highSurrogate = high;
    FeedBytes(std::string_view(start, static_cast<size_t>(out - start)));
}

void ReportLines::EndLine(std::string_view line, bool ascii)
{
    m_partialCut = false;
    line = Within(WithoutCarriageReturns(line));
    if (ascii || !HasHighByte(line) || IsWellFormedUtf8(line)) {
        m_sink.Line(line);
        return;
    }
    // An 8-bit line that is not UTF-8 is read as ISO-8859-1, the bytes the older reports wrote; in a UTF-8 file
    // a byte that begins no character stands for U+FFFD.
    m_converted.clear();
    for (size_t i = 0; i < line.size();) {
        const size_t length = m_form == Form::EightBit ? 0 : Utf8SequenceLength(line, i);
        if (length == 0) {
            AppendUtf8(m_form == Form::EightBit ? static_cast<unsigned char>(line[i]) : kReplacement, m_converted);
            ++i;
        } else {
            m_converted.append(line.substr(i, length));
            i += length;
        }
    }
    m_sink.Line(m_converted);
}

void ReportLines::Finish()
{
    if (m_form == Form::Unknown && !m_start.empty()) {
        m_form = m_start.starts_with(kUtf16LeMark)   ? Form::Utf16Le
                 : m_start.starts_with(kUtf16BeMark) ? Form::Utf16Be
                                                     : Form::EightBit;
        std::string_view start = m_start;
        if (m_form != Form::EightBit)
            start.remove_prefix(2);
        const std::string begun(start);
        m_start.clear();
        Feed(begun);
    }
    if (m_highSurrogate || !m_pendingUnit.empty()) {
        m_highSurrogate = 0;
        m_pendingUnit.clear();
        std::string replacement;
        AppendUtf8(kReplacement, replacement);
        FeedBytes(replacement);
    }
    if (!m_partial.empty()) {
        EndLine(m_partial, false);
        m_partial.clear();
    }
    m_form = Form::Unknown;
}

#include "report/ReportEncoding.h"

#include <algorithm>

#include "core/TextFormat.h"

namespace {
constexpr char32_t kReplacementCharacter = 0xFFFD;

bool IsHighSurrogate(char32_t c)
{
    return c >= 0xD800 && c <= 0xDBFF;
}
bool IsLowSurrogate(char32_t c)
{
    return c >= 0xDC00 && c <= 0xDFFF;
}

void AppendUtf16Unit(char16_t unit, bool bigEndian, std::string& bytes)
{
    const auto high = static_cast<char>(unit >> 8);
    const auto low = static_cast<char>(unit & 0xFF);
    bytes += bigEndian ? high : low;
    bytes += bigEndian ? low : high;
}

// The text of UTF-16 bytes: CR LF becomes a line feed, a pair of surrogates one character, and a lone
// surrogate stays as it is, as Windows keeps it.
std::wstring DecodeUtf16ReportText(std::string_view bytes, bool bigEndian)
{
    auto unitAt = [&](size_t at) {
        const auto first = static_cast<unsigned char>(bytes[at]);
        const auto second = static_cast<unsigned char>(bytes[at + 1]);
        return static_cast<char32_t>(bigEndian ? (first << 8 | second) : (second << 8 | first));
    };
    std::wstring text;
    text.reserve(bytes.size() / 2);
    size_t at = 0;
    for (; at + 2 <= bytes.size(); at += 2) {
        char32_t c = unitAt(at);
        if (c == U'\r' && at + 4 <= bytes.size() && unitAt(at + 2) == U'\n')
            continue; // the LF that follows stands for the whole line end
        if (IsHighSurrogate(c) && at + 4 <= bytes.size() && IsLowSurrogate(unitAt(at + 2))) {
            c = 0x10000 + ((c - 0xD800) << 10) + (unitAt(at + 2) - 0xDC00);
            at += 2;
        }
        AppendWideCharacter(c, text);
    }
    if (at < bytes.size())
        text += static_cast<wchar_t>(kReplacementCharacter);
    return text;
}
} // namespace

void ExistingReportEncoding::Feed(std::string_view bytes)
{
    if (m_settled)
        return;
    if (!m_started) {
        const size_t taken = std::min(kUtf8ByteOrderMark.size() - m_held.size(), bytes.size());
        m_held.append(bytes.substr(0, taken));
        bytes.remove_prefix(taken);
        if (m_held.size() < kUtf8ByteOrderMark.size())
            return;
        LookForMark();
        if (m_settled)
            return;
    }
    CheckUtf8(bytes);
}

ReportEncoding ExistingReportEncoding::Finish()
{
    if (!m_started)
        LookForMark();
    // A file that ends inside a UTF-8 sequence is not UTF-8.
    if (!m_settled && !m_held.empty())
        Settle(ReportEncoding::EightBit);
    return m_encoding;
}

void ExistingReportEncoding::Settle(ReportEncoding encoding)
{
    m_encoding = encoding;
    m_settled = true;
    m_held.clear();
}

void ExistingReportEncoding::LookForMark()
{
    m_started = true;
    const std::string start = std::move(m_held);
    m_held.clear();
    if (start.starts_with("\xFF\xFE"))
        Settle(ReportEncoding::Utf16LittleEndian);
    else if (start.starts_with("\xFE\xFF"))
        Settle(ReportEncoding::Utf16BigEndian);
    else if (start.starts_with(kUtf8ByteOrderMark))
        Settle(ReportEncoding::Utf8);
    else
        CheckUtf8(start);
}

void ExistingReportEncoding::CheckUtf8(std::string_view bytes)
{
    char32_t character = 0;
    bool needMore = false;
    if (!m_held.empty()) {
        // A sequence that the last block cut short, with the bytes that may finish it (three at most).
        std::string joined = m_held;
        joined.append(bytes.substr(0, 3));
        const size_t length = ReadUtf8Character(joined, character, needMore);
        if (needMore) {
            m_held = std::move(joined);
            return;
        }
        if (length == 0) {
            Settle(ReportEncoding::EightBit);
            return;
        }
        bytes.remove_prefix(length - m_held.size());
        m_held.clear();
    }
    for (size_t at = 0; at < bytes.size();) {
        if (static_cast<unsigned char>(bytes[at]) < 0x80) {
            ++at;
            continue;
        }
        const size_t length = ReadUtf8Character(bytes.substr(at), character, needMore);
        if (length != 0) {
            at += length;
        } else if (needMore) {
            m_held.assign(bytes.substr(at));
            return;
        } else {
            Settle(ReportEncoding::EightBit);
            return;
        }
    }
}

ReportEncoding EncodingOfExistingReport(std::string_view fileBytes)
{
    ExistingReportEncoding encoding;
    encoding.Feed(fileBytes);
    return encoding.Finish();
}

bool IsUtf16(ReportEncoding encoding)
{
    return encoding == ReportEncoding::Utf16LittleEndian || encoding == ReportEncoding::Utf16BigEndian;
}

void AppendReportCharacter(char32_t c, ReportEncoding encoding, std::string& bytes)
{
    if (encoding == ReportEncoding::EightBit) {
        if (c <= 0xFF) {
            bytes += static_cast<char>(c);
            return;
        }
        for (const wchar_t digit : CodePointMark(c))
            bytes += static_cast<char>(digit);
        return;
    }
    if (IsHighSurrogate(c) || IsLowSurrogate(c) || c > 0x10FFFF)
        c = kReplacementCharacter;
    if (IsUtf16(encoding)) {
        const bool bigEndian = encoding == ReportEncoding::Utf16BigEndian;
        if (c >= 0x10000) {
            AppendUtf16Unit(static_cast<char16_t>(0xD800 + ((c - 0x10000) >> 10)), bigEndian, bytes);
            AppendUtf16Unit(static_cast<char16_t>(0xDC00 + ((c - 0x10000) & 0x3FF)), bigEndian, bytes);
        } else {
            AppendUtf16Unit(static_cast<char16_t>(c), bigEndian, bytes);
        }
        return;
    }
    if (c < 0x80) {
        bytes += static_cast<char>(c);
    } else if (c < 0x800) {
        bytes += static_cast<char>(0xC0 | (c >> 6));
        bytes += static_cast<char>(0x80 | (c & 0x3F));
    } else if (c < 0x10000) {
        bytes += static_cast<char>(0xE0 | (c >> 12));
        bytes += static_cast<char>(0x80 | ((c >> 6) & 0x3F));
        bytes += static_cast<char>(0x80 | (c & 0x3F));
    } else {
        bytes += static_cast<char>(0xF0 | (c >> 18));
        bytes += static_cast<char>(0x80 | ((c >> 12) & 0x3F));
        bytes += static_cast<char>(0x80 | ((c >> 6) & 0x3F));
        bytes += static_cast<char>(0x80 | (c & 0x3F));
    }
}

std::string EncodeReportText(const std::wstring& text, ReportEncoding encoding)
{
    const bool utf16 = IsUtf16(encoding);
    std::string bytes;
    bytes.reserve(utf16 ? 2 * text.size() + text.size() / 8 : text.size() + text.size() / 16);
    for (size_t i = 0; i < text.size(); ++i) {
        char32_t c = static_cast<char32_t>(text[i]);
        if (c == L'\n') {
            if (utf16) {
                AppendReportCharacter(U'\r', encoding, bytes);
                AppendReportCharacter(U'\n', encoding, bytes);
            } else {
                bytes += "\r\n";
            }
            continue;
        }
        if (c < 0x80 && !utf16) {
            bytes += static_cast<char>(c);
            continue;
        }
        if (IsHighSurrogate(c) && i + 1 < text.size() && IsLowSurrogate(static_cast<char32_t>(text[i + 1]))) {
            c = 0x10000 + ((c - 0xD800) << 10) + (static_cast<char32_t>(text[i + 1]) - 0xDC00);
            ++i;
        }
        AppendReportCharacter(c, encoding, bytes);
    }
    return bytes;
}

void AppendUtf8AsUtf16(std::string_view utf8, bool bigEndian, std::string& bytes)
{
    // No character takes more UTF-16 bytes than UTF-8 ones, twice over: room for all is made at once, as the
    // loader list's megabytes pass through here.
    size_t out = bytes.size();
    bytes.resize(out + 2 * utf8.size());
    char* const data = bytes.data();
    auto put = [&](char16_t unit) {
        data[out + (bigEndian ? 1 : 0)] = static_cast<char>(unit & 0xFF);
        data[out + (bigEndian ? 0 : 1)] = static_cast<char>(unit >> 8);
        out += 2;
    };
    for (size_t at = 0; at < utf8.size();) {
        const auto byte = static_cast<unsigned char>(utf8[at]);
        if (byte < 0x80) {
            put(byte);
            ++at;
            continue;
        }
        char32_t c = 0;
        bool needMore = false;
        const size_t length = ReadUtf8Character(utf8.substr(at), c, needMore);
        at += length ? length : 1;
        if (length == 0)
            c = kReplacementCharacter;
        if (c >= 0x10000) {
            put(static_cast<char16_t>(0xD800 + ((c - 0x10000) >> 10)));
            put(static_cast<char16_t>(0xDC00 + ((c - 0x10000) & 0x3FF)));
        } else {
            put(static_cast<char16_t>(c));
        }
    }
    bytes.resize(out);
}

std::wstring DecodeReportText(std::string_view bytes, ReportEncoding encoding)
{
    if (IsUtf16(encoding))
        return DecodeUtf16ReportText(bytes, encoding == ReportEncoding::Utf16BigEndian);
    std::wstring text;
    text.reserve(bytes.size());
    for (size_t i = 0; i < bytes.size();) {
        if (bytes[i] == '\r' && i + 1 < bytes.size() && bytes[i + 1] == '\n') {
            ++i; // the LF that follows stands for the whole line end
            continue;
        }
        if (encoding == ReportEncoding::EightBit) {
            text += static_cast<wchar_t>(static_cast<unsigned char>(bytes[i]));
            ++i;
            continue;
        }
        char32_t c = 0;
        bool needMore = false;
        const size_t length = ReadUtf8Character(bytes.substr(i), c, needMore);
        AppendWideCharacter(length ? c : kReplacementCharacter, text);
        i += length ? length : 1;
    }
    return text;
}

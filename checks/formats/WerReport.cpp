#include "checks/formats/WerReport.h"

#include <array>
#include <string_view>
#include <vector>

#include "checks/common/CheckPaths.h"

namespace {
enum class Encoding { Utf16Le, Utf16Be, EightBit };

struct DecodedText {
    std::wstring text;
    bool cut = false; // the bytes stop inside a character or past kMaxWerReportBytes
};

void AppendCodePoint(std::wstring& text, uint32_t codePoint)
{
    if (codePoint == 0)
        return;
    // Above the Basic Multilingual Plane as a surrogate pair, as the text is on Windows.
    if (codePoint >= 0x10000) {
        codePoint -= 0x10000;
        text += static_cast<wchar_t>(0xD800 + (codePoint >> 10));
        text += static_cast<wchar_t>(0xDC00 + (codePoint & 0x3FF));
        return;
    }
    text += static_cast<wchar_t>(codePoint);
}

// The encoding, and how many bytes of byte order mark to pass over. Without a mark, UTF-16 shows in
// the first characters, which are ASCII in every report: most of their bytes pair with a zero.
Encoding DetectEncoding(const uint8_t* bytes, size_t size, size_t& skip)
{
    skip = 0;
    if (size >= 2 && bytes[0] == 0xFF && bytes[1] == 0xFE) {
        skip = 2;
        return Encoding::Utf16Le;
    }
    if (size >= 2 && bytes[0] == 0xFE && bytes[1] == 0xFF) {
        skip = 2;
        return Encoding::Utf16Be;
    }
    if (size >= 3 && bytes[0] == 0xEF && bytes[1] == 0xBB && bytes[2] == 0xBF) {
        skip = 3;
        return Encoding::EightBit;
    }
    size_t pairs = 0, lowFirst = 0, highFirst = 0;
    for (size_t i = 0; i + 1 < size && pairs < 32; i += 2, ++pairs) {
        lowFirst += bytes[i] != 0 && bytes[i + 1] == 0;
        highFirst += bytes[i] == 0 && bytes[i + 1] != 0;
    }
    if (pairs > 0 && lowFirst * 2 > pairs)
        return Encoding::Utf16Le;
    if (pairs > 0 && highFirst * 2 > pairs)
        return Encoding::Utf16Be;
    return Encoding::EightBit;
}

bool IsContinuation(uint8_t byte)
{
    return (byte & 0xC0) == 0x80;
}

// The length of the well-formed UTF-8 sequence at bytes, with its code point; 0 when there is none.
// incomplete tells a sequence that is well-formed as far as the bytes go but ends with them.
size_t Utf8Sequence(const uint8_t* bytes, size_t available, uint32_t& codePoint, bool& incomplete)
{
    incomplete = false;
    const uint8_t lead = bytes[0];
    size_t length = 0;
    uint8_t secondLow = 0x80, secondHigh = 0xBF; // the ranges that exclude overlong forms and surrogates
    if (lead >= 0xC2 && lead <= 0xDF) {
        length = 2;
        codePoint = lead & 0x1F;
    } else if (lead >= 0xE0 && lead <= 0xEF) {
        length = 3;
        codePoint = lead & 0x0F;
        secondLow = lead == 0xE0 ? 0xA0 : 0x80;
        secondHigh = lead == 0xED ? 0x9F : 0xBF;
    } else if (lead >= 0xF0 && lead <= 0xF4) {
        length = 4;
        codePoint = lead & 0x07;
        secondLow = lead == 0xF0 ? 0x90 : 0x80;
        secondHigh = lead == 0xF4 ? 0x8F : 0xBF;
    } else {
        return 0;
    }
    for (size_t i = 1; i < length; ++i) {
        if (i >= available) {
            incomplete = true;
            return 0;
        }
        const uint8_t byte = bytes[i];
        if (!IsContinuation(byte) || (i == 1 && (byte < secondLow || byte > secondHigh)))
            return 0;
        codePoint = (codePoint << 6) | (byte & 0x3F);
    }
    return length;
}

DecodedText Decode(const uint8_t* bytes, size_t size)
{
    DecodedText decoded;
    decoded.cut = size > kMaxWerReportBytes;
    if (decoded.cut)
        size = kMaxWerReportBytes;
    size_t at = 0;
    const Encoding encoding = DetectEncoding(bytes, size, at);
    if (encoding == Encoding::EightBit) {
        decoded.text.reserve(size - at);
        while (at < size) {
            uint32_t codePoint = 0;
            bool incomplete = false;
            const size_t length = Utf8Sequence(bytes + at, size - at, codePoint, incomplete);
            decoded.cut = decoded.cut || incomplete;
            if (length == 0) {
                AppendCodePoint(decoded.text, bytes[at]); // not UTF-8: the byte as Latin-1
                ++at;
            } else {
                AppendCodePoint(decoded.text, codePoint);
                at += length;
            }
        }
        return decoded;
    }
    decoded.text.reserve((size - at) / 2);
    const bool littleEndian = encoding == Encoding::Utf16Le;
    for (; at + 1 < size; at += 2) {
        const uint32_t unit = littleEndian ? bytes[at] | (bytes[at + 1] << 8) : (bytes[at] << 8) | bytes[at + 1];
        // Code units as they are, surrogates included: on Windows that is the text itself.
        if (unit != 0)
            decoded.text += static_cast<wchar_t>(unit);
    }
    decoded.cut = decoded.cut || at < size;
    return decoded;
}

std::wstring_view Trimmed(std::wstring_view text)
{
    while (!text.empty() && (text.front() == L' ' || text.front() == L'\t'))
        text.remove_prefix(1);
    while (!text.empty() && (text.back() == L' ' || text.back() == L'\t'))
        text.remove_suffix(1);
    return text;
}

wchar_t LowerAscii(wchar_t c)
{
    return c >= L'A' && c <= L'Z' ? static_cast<wchar_t>(c + (L'a' - L'A')) : c;
}

bool StartsWithIgnoringCase(std::wstring_view text, std::wstring_view start)
{
    if (text.size() < start.size())
        return false;
    for (size_t i = 0; i < start.size(); ++i)
        if (LowerAscii(text[i]) != LowerAscii(start[i]))
            return false;
    return true;
}

bool EqualsIgnoringCase(std::wstring_view text, std::wstring_view other)
{
    return text.size() == other.size() && StartsWithIgnoringCase(text, other);
}

bool ContainsIgnoringCase(std::wstring_view text, std::wstring_view part)
{
    for (size_t at = 0; at + part.size() <= text.size(); ++at)
        if (StartsWithIgnoringCase(text.substr(at), part))
            return true;
    return false;
}

// The number of a "[n]" at the start of text, passing over it; false when there is none. Three digits at
// most, which is more than Windows ever numbers.
bool TakeIndex(std::wstring_view& text, size_t& index)
{
    if (text.empty() || text.front() != L'[')
        return false;
    size_t at = 1;
    index = 0;
    while (at < text.size() && at <= 3 && text[at] >= L'0' && text[at] <= L'9')
        index = index * 10 + static_cast<size_t>(text[at++] - L'0');
    if (at == 1 || at >= text.size() || text[at] != L']')
        return false;
    text.remove_prefix(at + 1);
    return true;
}

bool ReadFileTime(std::wstring_view text, uint64_t& fileTime)
{
    if (text.empty() || text.size() > 20)
        return false;
    uint64_t value = 0;
    for (wchar_t c : text) {
        if (c < L'0' || c > L'9')
            return false;
        const uint64_t digit = static_cast<uint64_t>(c - L'0');
        if (value > (UINT64_MAX - digit) / 10)
            return false;
        value = value * 10 + digit;
    }
    if (value == 0)
        return false;
    fileTime = value;
    return true;
}

// A key's value, kept the first time the key is met.
struct Field {
    bool seen = false;
    std::wstring_view value;

    void Take(std::wstring_view text)
    {
        if (!seen)
            value = text;
        seen = true;
    }
};

std::wstring Kept(std::wstring_view value)
{
    return std::wstring(value.substr(0, kMaxWerValueChars));
}

std::wstring_view FileNameOf(std::wstring_view path)
{
    const size_t slash = path.find_last_of(L"\\/");
    return slash == std::wstring_view::npos ? path : path.substr(slash + 1);
}

// The English names Windows gives the signature fields it writes in these reports. Where one stands beside a
// field it says what the field is; a name in another language says nothing.
const wchar_t* const kEnglishFieldNames[] = {
    L"Application Name",
    L"Application Version",
    L"Application Timestamp",
    L"Fault Module Name",
    L"Fault Module Version",
    L"Fault Module Timestamp",
    L"Exception Code",
    L"Exception Offset",
    L"Exception Data",
    L"Hang Signature",
    L"Hang Type",
};

bool IsEnglishFieldName(std::wstring_view name)
{
    for (const wchar_t* english : kEnglishFieldNames)
        if (EqualsIgnoringCase(name, english))
            return true;
    return false;
}

// As WER writes an exception code: eight hexadecimal digits, without "0x".
bool LooksLikeExceptionCode(std::wstring_view value)
{
    if (value.size() != 8)
        return false;
    for (wchar_t c : value)
        if (!((c >= L'0' && c <= L'9') || (c >= L'a' && c <= L'f') || (c >= L'A' && c <= L'F')))
            return false;
    return true;
}

class ReportLines {
public:
    void Read(std::wstring_view key, std::wstring_view value)
    {
        if (EqualsIgnoringCase(key, L"EventType")) {
            m_eventType.Take(value);
        } else if (EqualsIgnoringCase(key, L"EventTime")) {
            m_eventTime.Take(value);
        } else if (EqualsIgnoringCase(key, L"AppPath")) {
            m_appPath.Take(value);
        } else if (EqualsIgnoringCase(key, L"NsAppName")) {
            m_nsAppName.Take(value);
        } else if (EqualsIgnoringCase(key, L"TargetAppId")) {
            m_targetAppId.Take(value);
        } else if (StartsWithIgnoringCase(key, L"Sig")) {
            ReadSignature(key.substr(3), value);
        } else if (StartsWithIgnoringCase(key, L"LoadedModule")) {
            key.remove_prefix(12);
            size_t index = 0;
            if (TakeIndex(key, index) && key.empty() && value.size() <= kMaxWerValueChars &&
                m_loadedModules.size() < kMaxWerLoadedModules)
                m_loadedModules.push_back(value);
        }
    }

    WerReportFacts Facts() const
    {
        WerReportFacts facts;
        facts.eventType = Kept(m_eventType.value);
        facts.eventTimeKnown = m_eventTime.seen && ReadFileTime(m_eventTime.value, facts.eventTime);
        facts.appPath = Kept(m_appPath.value);
        facts.nsAppName = Kept(m_nsAppName.value);
        const size_t bang = m_targetAppId.value.rfind(L'!');
        if (bang != std::wstring_view::npos)
            facts.targetAppName = Kept(m_targetAppId.value.substr(bang + 1));
        facts.looksLikeReport = m_eventType.seen;
        facts.hang = ContainsIgnoringCase(m_eventType.value, L"hang");
        for (size_t i = 0; i < kMaxWerSignatureEntries; ++i) {
            facts.looksLikeReport = facts.looksLikeReport || m_signatureNames[i].seen || m_signatureValues[i].seen;
            if (m_signatureNames[i].seen && StartsWithIgnoringCase(m_signatureNames[i].value, L"Hang "))
                facts.hang = true;
        }

        constexpr size_t kNoPlace = kMaxWerSignatureEntries;
        const WerSignatureLayout* layout = nullptr;
        for (const WerSignatureLayout& known : kWerCrashLayouts)
            if (EqualsIgnoringCase(m_eventType.value, known.eventType))
                layout = &known;
        struct Wanted {
            const wchar_t* englishName;
            size_t place;
            std::wstring* into;
        };
        const Wanted wanted[] = {
            {L"Application Name", 0, &facts.applicationName},
            {L"Application Version", 1, &facts.applicationVersion},
            {L"Fault Module Name", layout ? layout->faultModuleName : kNoPlace, &facts.faultModuleName},
            {L"Fault Module Version", layout ? layout->faultModuleVersion : kNoPlace, &facts.faultModuleVersion},
            {L"Exception Code", layout ? layout->exceptionCode : kNoPlace, &facts.exceptionCode},
            {L"Exception Offset", layout ? layout->exceptionOffset : kNoPlace, &facts.exceptionOffset},
        };
        for (const Wanted& field : wanted)
            *field.into = Kept(SignatureValue(field.englishName, field.place));
        if (!LooksLikeExceptionCode(facts.exceptionCode))
            facts.exceptionCode.clear();

        if (!facts.faultModuleName.empty()) {
            const std::wstring module = FoldCase(facts.faultModuleName);
            for (std::wstring_view path : m_loadedModules) {
                if (FileNameOf(path).size() == module.size() && FoldCase(FileNameOf(path)) == module) {
                    facts.faultModulePath = std::wstring(path);
                    break;
                }
            }
        }
        return facts;
    }

private:
    void ReadSignature(std::wstring_view rest, std::wstring_view value)
    {
        size_t index = 0;
        if (!TakeIndex(rest, index) || index >= kMaxWerSignatureEntries)
            return;
        if (EqualsIgnoringCase(rest, L".Name"))
            m_signatureNames[index].Take(value);
        else if (EqualsIgnoringCase(rest, L".Value"))
            m_signatureValues[index].Take(value);
    }

    // A field's value: the lowest-numbered pair under its English name where Windows wrote one, else the
    // pair at its place unless an English name there says it is another field; empty when neither is there.
    std::wstring_view SignatureValue(std::wstring_view englishName, size_t place) const
    {
        for (size_t i = 0; i < kMaxWerSignatureEntries; ++i)
            if (m_signatureNames[i].seen && EqualsIgnoringCase(m_signatureNames[i].value, englishName))
                return m_signatureValues[i].value;
        if (place >= kMaxWerSignatureEntries || IsEnglishFieldName(m_signatureNames[place].value))
            return {};
        return m_signatureValues[place].value;
    }

    Field m_eventType;
    Field m_eventTime;
    Field m_appPath;
    Field m_nsAppName;
    Field m_targetAppId;
    std::array<Field, kMaxWerSignatureEntries> m_signatureNames;
    std::array<Field, kMaxWerSignatureEntries> m_signatureValues;
    std::vector<std::wstring_view> m_loadedModules;
};
} // namespace

WerReportFacts ParseWerReport(const uint8_t* bytes, size_t size)
{
    if (size == 0)
        return {};
    const DecodedText decoded = Decode(bytes, size);
    const std::wstring_view text = decoded.text;
    ReportLines lines;
    size_t start = 0;
    while (start < text.size()) {
        size_t end = text.find_first_of(L"\r\n", start);
        if (end == std::wstring_view::npos) {
            if (decoded.cut)
                break;
            end = text.size();
        }
        const std::wstring_view line = text.substr(start, end - start);
        const size_t equals = line.find(L'=');
        if (equals != std::wstring_view::npos)
            lines.Read(Trimmed(line.substr(0, equals)), Trimmed(line.substr(equals + 1)));
        start = end + 1;
    }
    return lines.Facts();
}

#include "checks/formats/WerReport.h"

#include <array>
#include <string_view>
#include <vector>

#include "checks/common/CheckPaths.h"
#include "checks/formats/TextBytes.h"

namespace {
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
    const DecodedText decoded = DecodeTextBytes(bytes, size, kMaxWerReportBytes);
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

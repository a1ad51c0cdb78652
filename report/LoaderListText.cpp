#include "report/LoaderListText.h"

#if defined(__SSE2__)
#include <emmintrin.h>
#endif

#include "core/TextFormat.h"

const wchar_t* const kLoaderListNotApplicable = L"nCONTENTS OF DLL.XML:\tN/A";
const wchar_t* const kLoaderListNotFound = L"\nCONTENTS OF DLL.XML----------------------------------\n\n"
                                           L"Unable to locate dll.xml file in its normal location.";

std::wstring ComposeLoaderListError(const std::wstring& path, const std::wstring& cause)
{
    return FormatText(L"Could not get data from\n %s\ndue to:%s", {path, cause});
}

const wchar_t* const kLoaderListFooter = L"\nEND CONTENTS OF DLL.XML\n\n";

std::wstring LoaderListHeader(const std::wstring& path)
{
    return FormatText(L"\nPath to dll.xml file: %s\nCONTENTS OF DLL.XML----------------------------------\n\n", {path});
}

namespace {
// The file's bytes reach the report as they are, except that a line feed without a CR before it
// gains one, and nothing after the end marker counts. This finds the first byte in [at, end) that
// needs more than a copy: such a line feed (carriageReturnBefore tells whether at[-1] is a CR) or the
// end marker; end when there is none. Files are large at times, so 16 bytes are looked at together
// where the processor allows.
const char* FindLineFeedWithoutCarriageReturn(const char* at, const char* end, bool carriageReturnBefore)
{
#if defined(__SSE2__)
    const __m128i lineFeed = _mm_set1_epi8('\n');
    const __m128i carriageReturn = _mm_set1_epi8('\r');
    const __m128i endMarker = _mm_set1_epi8(0x1A);
    unsigned carry = carriageReturnBefore ? 1u : 0u;
    for (; end - at >= 16; at += 16) {
        const __m128i bytes = _mm_loadu_si128(reinterpret_cast<const __m128i*>(at));
        const unsigned lineFeeds = static_cast<unsigned>(_mm_movemask_epi8(_mm_cmpeq_epi8(bytes, lineFeed)));
        const unsigned returns = static_cast<unsigned>(_mm_movemask_epi8(_mm_cmpeq_epi8(bytes, carriageReturn)));
        const unsigned markers = static_cast<unsigned>(_mm_movemask_epi8(_mm_cmpeq_epi8(bytes, endMarker)));
        const unsigned found = ((lineFeeds & ~((returns << 1) | carry)) | markers) & 0xFFFFu;
        if (found)
            return at + __builtin_ctz(found);
        carry = returns >> 15;
    }
    carriageReturnBefore = carry != 0;
#endif
    for (; at < end; ++at) {
        if (*at == 0x1A || (*at == '\n' && !carriageReturnBefore))
            return at;
        carriageReturnBefore = *at == '\r';
    }
    return end;
}
} // namespace

std::string_view LoaderListLines::Feed(const char* bytes, size_t count, std::string& scratch)
{
    if (m_ended || count == 0)
        return {};
    const char* end = bytes + count;
    const char* run = bytes; // the bytes from here on are copied as they are
    bool carriageReturnBefore = m_lastWasCarriageReturn;
    bool changed = false;
    for (;;) {
        const char* found = FindLineFeedWithoutCarriageReturn(run, end, carriageReturnBefore);
        if (found == end)
            break;
        if (*found == 0x1A) {
            m_ended = true;
            end = found;
            break;
        }
        if (!changed)
            scratch.clear();
        changed = true;
        scratch.append(run, found);
        scratch += "\r\n";
        run = found + 1;
        carriageReturnBefore = false;
    }
    if (end > bytes) {
        m_lineOpen = end[-1] != '\n';
        m_lastWasCarriageReturn = end[-1] == '\r';
    }
    if (!changed)
        return {bytes, static_cast<size_t>(end - bytes)};
    scratch.append(run, end);
    return scratch;
}

std::string_view LoaderListLines::Finish()
{
    const bool lineOpen = m_lineOpen;
    m_lineOpen = false;
    return lineOpen ? "\r\n" : "";
}

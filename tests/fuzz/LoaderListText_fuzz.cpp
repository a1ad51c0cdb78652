// dll.xml is read from the customer's disk in blocks of whatever size the file reads return, so the
// report's bytes must not depend on where the blocks split (a CR in one block and its LF in the next, a
// character's bytes, the start that tells the file's encoding), in either of the report's encodings. An
// ASCII file's bytes must be what the plain rule gives, one byte at a time: a line ends at LF, a CR just
// before it is dropped, the last line needs no line end, the file ends at its first 0x1A, and the lines
// reach the report as text in its encoding.
//
// Input: byte 0 holds how many block lengths follow (low 4 bits), then one byte per length; the rest
// is the file. The file is fed in blocks of those lengths, cycling through them (a length of 0 feeds
// an empty block), and the result is compared with feeding the whole file at once.
#include "report/LoaderListText.h"
#include "report/ReportEncoding.h"

#include "tests/fuzz/FuzzSupport.h"

#include <algorithm>
#include <vector>

namespace {
std::wstring PlainRule(const char* file, size_t size)
{
    std::wstring text;
    size_t lineStart = 0;
    for (size_t i = 0; i < size && file[i] != '\x1A'; ++i) {
        if (file[i] == '\n') {
            if (text.size() > lineStart && text.back() == L'\r')
                text.pop_back();
            text += L'\n';
            lineStart = text.size();
        } else {
            text += static_cast<wchar_t>(static_cast<unsigned char>(file[i]));
        }
    }
    if (text.size() > lineStart)
        text += L'\n';
    return text;
}
} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    if (size == 0)
        return 0;
    size_t lengthCount = data[0] & 0x0F;
    if (size < 1 + lengthCount)
        return 0;
    std::vector<size_t> blockLengths(data + 1, data + 1 + lengthCount);
    const char* file = reinterpret_cast<const char*>(data + 1 + lengthCount);
    size_t fileSize = size - 1 - lengthCount;

    const bool ascii = std::none_of(file, file + fileSize, [](char c) { return static_cast<unsigned char>(c) >= 0x80; });
    const std::string_view start(file, std::min<size_t>(fileSize, 4));
    const bool utf16Start = start == std::string_view("<\0?\0", 4) || start == std::string_view("\0<\0?", 4);
    const bool anyBlockHasBytes =
        std::any_of(blockLengths.begin(), blockLengths.end(), [](size_t n) { return n > 0; });
    for (ReportEncoding encoding : {ReportEncoding::Utf8, ReportEncoding::EightBit, ReportEncoding::Utf16BigEndian}) {
        std::string scratch;
        LoaderListLines whole(encoding);
        std::string expected(whole.Feed(file, fileSize, scratch));
        const bool wholeEnded = whole.ReachedEndMarker();
        expected += whole.Finish();

        LoaderListLines split(encoding);
        std::string got;
        size_t offset = 0;
        for (size_t block = 0; offset < fileSize && (anyBlockHasBytes || block < blockLengths.size()); ++block) {
            size_t count = std::min(blockLengths[block % blockLengths.size()], fileSize - offset);
            got += split.Feed(file + offset, count, scratch);
            offset += count;
        }
        if (offset < fileSize)
            got += split.Feed(file + offset, fileSize - offset, scratch);
        got += split.Finish();
        FUZZ_CHECK(got == expected);

        if (ascii && !utf16Start) {
            // The file ends at its first 0x1A, and only there.
            const char* marker = std::find(file, file + fileSize, '\x1A');
            FUZZ_CHECK(wholeEnded == (marker != file + fileSize));
            FUZZ_CHECK(expected == EncodeReportText(PlainRule(file, fileSize), encoding));
        }
    }
    return 0;
}

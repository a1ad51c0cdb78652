// dll.xml is read from the customer's disk in blocks of whatever size the file reads return, so the
// section must not depend on where the blocks split (a CR in one block and its LF in the next).
//
// Input: byte 0 holds how many block lengths follow (low 4 bits), then one byte per length; the rest
// is the file. The file is fed in blocks of those lengths, cycling through them (a length of 0 feeds
// an empty block), and the result is compared with feeding the whole file at once.
#include "report/LoaderListText.h"

#include "FuzzSupport.h"

#include <algorithm>
#include <vector>

namespace {
const std::wstring kPath = L"C:\\Users\\Pilot\\AppData\\Roaming\\Microsoft\\FSX\\dll.xml";
const std::wstring kHeader =
    L"\nPath to dll.xml file: " + kPath + L"\nCONTENTS OF DLL.XML----------------------------------\n\n";
const std::wstring kFooter = L"\nEND CONTENTS OF DLL.XML\n\n";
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

    LoaderListSection whole(kPath);
    whole.Feed(file, fileSize);
    const bool wholeEnded = whole.ReachedEndMarker();
    const std::wstring expected = whole.Finish();

    LoaderListSection split(kPath);
    bool anyBlockHasBytes = std::any_of(blockLengths.begin(), blockLengths.end(), [](size_t n) { return n > 0; });
    size_t offset = 0;
    for (size_t block = 0; offset < fileSize && (anyBlockHasBytes || block < blockLengths.size()); ++block) {
        size_t count = std::min(blockLengths[block % blockLengths.size()], fileSize - offset);
        split.Feed(file + offset, count);
        offset += count;
    }
    if (offset < fileSize)
        split.Feed(file + offset, fileSize - offset);
    FUZZ_CHECK(split.ReachedEndMarker() == wholeEnded);
    FUZZ_CHECK(split.Finish() == expected);

    // The file ends at its first 0x1A, and only there.
    const char* marker = std::find(file, file + fileSize, '\x1A');
    FUZZ_CHECK(wholeEnded == (marker != file + fileSize));

    // Header, the file's lines, footer; the lines carry one character per byte and end in a line feed.
    FUZZ_CHECK(expected.size() >= kHeader.size() + kFooter.size());
    FUZZ_CHECK(expected.compare(0, kHeader.size(), kHeader) == 0);
    FUZZ_CHECK(expected.compare(expected.size() - kFooter.size(), kFooter.size(), kFooter) == 0);
    std::wstring lines = expected.substr(kHeader.size(), expected.size() - kHeader.size() - kFooter.size());
    FUZZ_CHECK(lines.size() <= static_cast<size_t>(marker - file) + 1);
    FUZZ_CHECK(lines.empty() || lines.back() == L'\n');
    for (wchar_t c : lines)
        FUZZ_CHECK(static_cast<unsigned long>(c) <= 0xFF && c != 0x1A);
    return 0;
}

// UserCfg.opt comes from the customer's user folders and may hold anything: a file of a newer version,
// a hand edit, a file cut off by a full disk, another program's file under that name. Whatever it
// holds, the packages folder read from it is one line's piece, with no quote, no line end and no blank
// at either end unless it was quoted, and it stands in the text.
//
// Input: the file's bytes.
#include "checks/formats/TextBytes.h"
#include "checks/formats/UserCfgOpt.h"

#include "tests/fuzz/FuzzSupport.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    const std::wstring folder = InstalledPackagesPath(data, size);
    if (folder.empty())
        return 0;
    const std::wstring text = DecodeTextBytes(data, size, kMaxUserCfgBytes).text;
    FUZZ_CHECK(folder.find_first_of(L"\"\r\n") == std::wstring::npos);
    FUZZ_CHECK(text.find(folder) != std::wstring::npos);
    FUZZ_CHECK(text.find(L"InstalledPackagesPath") != std::wstring::npos);
    // Blanks at either end only inside quotes: an unquoted folder is trimmed.
    const bool blankEnd = folder.front() == L' ' || folder.front() == L'\t' || folder.back() == L' ' ||
                          folder.back() == L'\t';
    if (blankEnd)
        FUZZ_CHECK(text.find(L'"' + folder + L'"') != std::wstring::npos);
    return 0;
}

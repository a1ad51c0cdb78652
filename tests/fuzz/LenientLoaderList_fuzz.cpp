// A damaged loader list can hold anything. The lenient reading must take any text in one pass without
// failing, give the same entries and damage however the text is cut into pieces, keep within its bounds,
// place every line it names inside the text, and say why whenever it is not certain.
//
// Input: one byte giving the size of the pieces (1 to 256), then the text, one character a byte (Windows-1252
// as the strict reading decodes it, so seeds are plain loader lists).
#include "checks/formats/LenientLoaderList.h"

#include "tests/fuzz/FuzzSupport.h"

#include <string>
#include <vector>

namespace {
struct Reading {
    std::vector<std::wstring> entries;
    LoaderListRecovery recovery;
};

std::wstring Described(const RecoveredAddon& entry)
{
    std::wstring text = std::to_wstring(entry.addon.line) + L"-" + std::to_wstring(entry.lastLine) + L" " +
                        entry.addon.name + L"|" + entry.addon.path;
    for (const LoaderListField& field : entry.fields)
        text += L"|" + field.element + L"=" + field.text;
    return text;
}

Reading Read(const std::wstring& text, size_t pieceSize)
{
    Reading reading;
    LenientLoaderListReader reader([&](RecoveredAddon&& entry) {
        FUZZ_CHECK(entry.addon.line >= 1 && entry.addon.line <= entry.lastLine);
        FUZZ_CHECK(entry.fields.size() <= kRecoveredFieldsKept);
        reading.entries.push_back(Described(entry));
        return true;
    });
    for (size_t at = 0; at < text.size(); at += pieceSize)
        reader.Take(std::wstring_view(text).substr(at, pieceSize));
    reading.recovery = reader.Finish();
    return reading;
}
} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    if (size == 0)
        return 0;
    const size_t pieceSize = static_cast<size_t>(data[0]) + 1;
    const std::wstring text(data + 1, data + size);
    unsigned lines = 1;
    for (size_t i = 0; i < text.size(); ++i)
        lines += text[i] == L'\n' ? (i == 0 || text[i - 1] != L'\r') : text[i] == L'\r';

    const Reading whole = Read(text, text.size() + 1);
    const Reading pieces = Read(text, pieceSize);
    FUZZ_CHECK(pieces.entries == whole.entries);
    FUZZ_CHECK(pieces.recovery.entries == whole.entries.size());
    FUZZ_CHECK(pieces.recovery.certain == whole.recovery.certain);
    FUZZ_CHECK(pieces.recovery.uncertainWhy == whole.recovery.uncertainWhy);
    FUZZ_CHECK(pieces.recovery.uncertainLine == whole.recovery.uncertainLine);
    FUZZ_CHECK(pieces.recovery.readUpTo == whole.recovery.readUpTo);
    FUZZ_CHECK(pieces.recovery.damageCount == whole.recovery.damageCount);
    FUZZ_CHECK(pieces.recovery.damages.size() == whole.recovery.damages.size());

    const LoaderListRecovery& recovery = whole.recovery;
    FUZZ_CHECK(recovery.damages.size() <= kDamagesKept && recovery.damages.size() <= recovery.damageCount);
    FUZZ_CHECK(recovery.readUpTo <= lines);
    FUZZ_CHECK(recovery.readUpTo == 0 || !recovery.certain);
    // An uncertain recovery says why, and where.
    FUZZ_CHECK(recovery.certain == recovery.uncertainWhy.empty());
    FUZZ_CHECK(recovery.certain ? recovery.uncertainLine == 0
                                : recovery.uncertainLine >= 1 && recovery.uncertainLine <= lines);
    for (size_t i = 0; i < recovery.damages.size(); ++i) {
        const LoaderListDamage& damage = recovery.damages[i];
        const LoaderListDamage& cut = pieces.recovery.damages[i];
        FUZZ_CHECK(damage.kind == cut.kind && damage.line == cut.line && damage.lastLine == cut.lastLine &&
                   damage.otherLine == cut.otherLine && damage.text == cut.text && damage.element == cut.element);
        FUZZ_CHECK(damage.line <= lines && damage.lastLine <= lines && damage.otherLine <= lines);
    }
    return 0;
}

#include "repairs/LoaderListRepair_win.h"

#include <windows.h>

#include <cstdint>
#include <vector>

#include "checks/formats/FieldSpanText.h"
#include "checks/formats/LoaderListRewrite.h"
#include "core/TextFormat.h"
#include "probes/FileHelpers.h"
#include "probes/loaderlists/LoaderListDecoding_win.h"
#include "probes/loaderlists/LoaderListXml_win.h"
#include "repairs/FileSwap_win.h"

namespace {
constexpr UINT kWindows1252 = 1252;

// One character (a surrogate pair whole) in Windows-1252, or false when the code page has no byte for it.
bool EncodeIn1252(std::wstring_view character, std::string& out)
{
    char bytes[8];
    BOOL usedDefault = FALSE;
    const int count =
        WideCharToMultiByte(kWindows1252, WC_NO_BEST_FIT_CHARS, character.data(), static_cast<int>(character.size()),
                            bytes, sizeof bytes, nullptr, &usedDefault);
    if (count != 1 || usedDefault)
        return false;
    out += bytes[0];
    return true;
}

// The text in the layout's encoding, behind the byte-order mark the file began with. In Windows-1252 a
// character the code page cannot hold is written as a character reference, which XML reads as that character.
std::string Encode(std::wstring_view text, const TextLayout& layout, std::string_view original)
{
    std::string bytes(original.substr(0, std::min(layout.byteOrderMark, original.size())));
    switch (layout.encoding) {
    case TextEncoding::Utf16LittleEndian:
    case TextEncoding::Utf16BigEndian:
        for (const wchar_t c : text) {
            const char low = static_cast<char>(c & 0xFF), high = static_cast<char>((c >> 8) & 0xFF);
            bytes += layout.encoding == TextEncoding::Utf16BigEndian ? high : low;
            bytes += layout.encoding == TextEncoding::Utf16BigEndian ? low : high;
        }
        return bytes;
    case TextEncoding::Utf8: {
        const int count =
            WideCharToMultiByte(CP_UTF8, 0, text.data(), static_cast<int>(text.size()), nullptr, 0, nullptr, nullptr);
        const size_t start = bytes.size();
        bytes.resize(start + static_cast<size_t>(std::max(count, 0)));
        if (count > 0)
            WideCharToMultiByte(CP_UTF8, 0, text.data(), static_cast<int>(text.size()), bytes.data() + start, count,
                                nullptr, nullptr);
        return bytes;
    }
    case TextEncoding::Windows1252:
        for (size_t at = 0; at < text.size(); ++at) {
            if (text[at] < 0x80) {
                bytes += static_cast<char>(text[at]);
                continue;
            }
            const bool pair = at + 1 < text.size() && IS_HIGH_SURROGATE(text[at]) && IS_LOW_SURROGATE(text[at + 1]);
            const std::wstring_view character = text.substr(at, pair ? 2 : 1);
            if (!EncodeIn1252(character, bytes)) {
                const unsigned long codePoint =
                    pair ? 0x10000ul + ((text[at] - 0xD800ul) << 10) + (text[at + 1] - 0xDC00ul) : text[at];
                wchar_t reference[16];
                swprintf(reference, 16, L"&#x%lX;", codePoint);
                for (const wchar_t* c = reference; *c; ++c)
                    bytes += static_cast<char>(*c);
            }
            at += pair ? 1 : 0;
        }
        return bytes;
    }
    return bytes;
}

const wchar_t* EncodingName(TextEncoding encoding)
{
    switch (encoding) {
    case TextEncoding::Utf8:
        return L"UTF-8";
    case TextEncoding::Utf16LittleEndian:
    case TextEncoding::Utf16BigEndian:
        return L"UTF-16";
    case TextEncoding::Windows1252:
        break;
    }
    return L"Windows-1252";
}

// The new file as the simulator's kind of reader sees it, from its bytes: well-formed, with the rewrite's entries,
// and each field holding exactly the text between that field's tags in the old text.
bool ReadsAsWritten(const std::wstring& path, std::wstring_view oldText, const LoaderListRewrite& rewrite,
                    std::wstring& failure)
{
    std::string bytes;
    std::vector<XmlLiteField> fields;
    size_t entries = 0;
    std::wstring why;
    bool same = ReadFileToRepair(path, static_cast<size_t>(kLargestLoaderListBytes) * 4, bytes, why) &&
                ReadLoaderListFields(bytes, fields, entries, why);
    if (same && (entries != rewrite.entries || fields.size() != rewrite.fields.size()))
        why = L"it holds other entries or fields than were recovered";
    for (size_t i = 0; same && why.empty() && i < fields.size(); ++i) {
        const RewrittenField& field = rewrite.fields[i];
        if (fields[i].entry != field.entry || fields[i].element != field.element ||
            fields[i].text != FieldSpanText(oldText.substr(field.textBegin, field.textEnd - field.textBegin)))
            why = FormatText(L"<%s> of entry %d would not hold the text written between its tags",
                             {field.element, static_cast<long long>(field.entry)});
    }
    if (same && why.empty())
        return true;
    failure = FormatText(L"The rewritten list did not read back as written (%s), so the original was left in place.",
                         {why});
    return false;
}

// The list's text as the loader-list reading decodes it, but for the declaration, which is kept as written, and
// how it is laid in the bytes. The file is closed again at once: an open handle would keep the new file from
// taking its place.
bool IsUtf8(std::string_view bytes)
{
    return bytes.empty() || MultiByteToWideChar(CP_UTF8, MB_ERR_INVALID_CHARS, bytes.data(),
                                                static_cast<int>(bytes.size()), nullptr, 0) > 0;
}

bool DecodeList(const std::wstring& path, std::string_view original, TextLayout& layout, std::wstring& text,
                std::wstring& failure)
{
    LoaderListBytes file;
    std::wstring readError;
    if (file.Open(path, readError) && FindTextLayout(file, layout)) {
        // Without a mark or a declared encoding XML reads the bytes as UTF-8, and so does the simulator's reader:
        // a rewrite keeps the characters so read.
        if (layout.encoding == TextEncoding::Windows1252 && layout.byteOrderMark == 0 && layout.blankEnd == 0 &&
            IsUtf8(original))
            layout.encoding = TextEncoding::Utf8;
        TextLayout asWritten = layout;
        asWritten.blankBegin = asWritten.blankEnd = 0;
        TextDecoder decoder(file, asWritten);
        std::wstring piece;
        while (decoder.Next(piece))
            text += piece;
        if (file.Error() == ERROR_SUCCESS)
            return true;
    }
    failure = L"It could not be read: " + (readError.empty() ? std::wstring(L"read error") : readError) + L".";
    return false;
}

// What a rewrite is made of: the bytes read, how they are laid out, their text and the rewrite itself.
struct ListRewrite {
    std::string original;
    TextLayout layout;
    std::wstring text;
    LoaderListRewrite rewrite;
};

// Reads the list afresh, whole, and works its rewrite out; false with a sentence saying why it cannot be made.
bool PrepareRewrite(const std::wstring& path, ListRewrite& list, std::wstring& failure)
{
    // No character takes more than three bytes: a larger file holds more than a rewrite may, and is not read.
    WIN32_FILE_ATTRIBUTE_DATA data = {};
    if (GetFileAttributesExW(LongPathForm(path).c_str(), GetFileExInfoStandard, &data) &&
        ((static_cast<uint64_t>(data.nFileSizeHigh) << 32) | data.nFileSizeLow) > 3 * kLongestRewrittenList + 3) {
        failure = FormatText(L"It cannot be rewritten without losing part of it (it is larger than the %d Mi "
                             L"characters a rewrite may hold in memory); mend it by hand.",
                             {static_cast<long long>(kLongestRewrittenList >> 20)});
        return false;
    }
    if (!ReadFileToRepair(path, static_cast<size_t>(kLargestLoaderListBytes), list.original, failure) ||
        !DecodeList(path, list.original, list.layout, list.text, failure))
        return false;
    // A byte the decoding could not take (not UTF-8 where UTF-8 is declared, half a UTF-16 character) or a
    // change since the file was read shows here: the text does not encode back to the bytes read.
    if (Encode(list.text, list.layout, list.original) != list.original) {
        failure = L"Its text does not read back to the same bytes in its encoding, so it cannot be rewritten "
                  L"without loss; mend it by hand.";
        return false;
    }
    list.rewrite = RewriteLoaderList(list.text, EncodingName(list.layout.encoding));
    if (!list.rewrite.possible) {
        failure = FormatText(L"It cannot be rewritten without losing part of it (%s); mend it by hand.",
                             {list.rewrite.why});
        return false;
    }
    return true;
}
} // namespace

bool CheckLoaderListRewrite(const std::wstring& path, size_t& entries, std::wstring& failure)
{
    ListRewrite list;
    if (!PrepareRewrite(path, list, failure))
        return false;
    entries = list.rewrite.entries;
    return true;
}

RepairResult RepairLoaderList(const RepairOffer& offer, const std::wstring& stamp, const FileSwapFaults& faults)
{
    RepairResult result;
    result.offer = offer;
    ListRewrite list;
    if (!PrepareRewrite(offer.path, list, result.failure))
        return result;
    const LoaderListRewrite& rewrite = list.rewrite;
    result.offer.entries = rewrite.entries;
    result.note = rewrite.declarationChange;
    const FileSwapResult swap =
        SwapFileKeepingOriginal(offer.path, list.original, Encode(rewrite.text, list.layout, list.original), stamp,
                                [&](const std::wstring& temporary, std::wstring& failure) {
                                    return ReadsAsWritten(temporary, list.text, rewrite, failure);
                                },
                                faults);
    result.done = swap.done;
    result.backupPath = swap.backupPath;
    result.failure = swap.failure;
    result.unchanged = swap.unchanged;
    return result;
}

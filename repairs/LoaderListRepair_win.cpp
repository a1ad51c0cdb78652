#include "repairs/LoaderListRepair_win.h"

#include <windows.h>

#include <vector>

#include "checks/formats/LoaderListRewrite.h"
#include "core/TextFormat.h"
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

bool SameEntry(const LoaderListAddon& a, const LoaderListAddon& b)
{
    return a.name == b.name && a.path == b.path && a.disabled == b.disabled && a.manualLoad == b.manualLoad &&
           a.commandLine == b.commandLine && a.hasName == b.hasName && a.hasPath == b.hasPath &&
           a.hasDisabled == b.hasDisabled && a.hasManualLoad == b.hasManualLoad && a.hasCommandLine == b.hasCommandLine;
}

// The new file as the simulator's kind of reader sees it: well-formed, with the entries recovered, in order.
bool ReadsAsRecovered(const std::wstring& path, const std::vector<LoaderListAddon>& recovered, std::wstring& failure)
{
    std::wstring readError;
    const LoaderListDocument document = ReadLoaderListXml(path, readError);
    bool same = readError.empty() && document.wellFormed && document.addons.size() == recovered.size();
    for (size_t i = 0; same && i < recovered.size(); ++i)
        same = SameEntry(document.addons[i], recovered[i]);
    if (!same)
        failure = L"The rewritten list did not read back with the same entries, so the original was left in place.";
    return same;
}
// The list's text as the loader-list reading decodes it, but for the declaration, which is kept as written, and
// how it is laid in the bytes. The file is closed again at once: an open handle would keep the new file from
// taking its place.
bool DecodeList(const std::wstring& path, TextLayout& layout, std::wstring& text, std::wstring& failure)
{
    LoaderListBytes file;
    std::wstring readError;
    if (file.Open(path, readError) && FindTextLayout(file, layout)) {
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
} // namespace

RepairResult RepairLoaderList(const RepairOffer& offer, const std::wstring& stamp)
{
    RepairResult result;
    result.offer = offer;
    std::string original;
    if (!ReadFileToRepair(offer.path, static_cast<size_t>(kLargestLoaderListBytes), original, result.failure))
        return result;
    TextLayout layout;
    std::wstring text;
    if (!DecodeList(offer.path, layout, text, result.failure))
        return result;
    // A byte the decoding could not take (not UTF-8 where UTF-8 is declared, half a UTF-16 character) or a
    // change since the file was read shows here: the text does not encode back to the bytes read.
    if (Encode(text, layout, original) != original) {
        result.failure = L"Its text does not read back to the same bytes in its encoding, so it cannot be rewritten "
                         L"without loss; mend it by hand.";
        return result;
    }
    const LoaderListRewrite rewrite = RewriteLoaderList(text);
    if (!rewrite.possible) {
        result.failure =
            FormatText(L"It cannot be rewritten without losing part of it (%s); mend it by hand.", {rewrite.why});
        return result;
    }
    const std::vector<LoaderListAddon>& recovered = rewrite.addons;
    result.offer.entries = recovered.size();
    const FileSwapResult swap =
        SwapFileKeepingOriginal(offer.path, original, Encode(rewrite.text, layout, original), stamp,
                                [&](const std::wstring& temporary, std::wstring& failure) {
                                    return ReadsAsRecovered(temporary, recovered, failure);
                                });
    result.done = swap.done;
    result.backupPath = swap.backupPath;
    result.failure = swap.failure;
    result.unchanged = swap.unchanged;
    return result;
}

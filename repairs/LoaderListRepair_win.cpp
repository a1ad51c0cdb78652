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

bool Decode(std::string_view bytes, const TextLayout& layout, std::wstring& text)
{
    bytes.remove_prefix(std::min(layout.byteOrderMark, bytes.size()));
    text.clear();
    switch (layout.encoding) {
    case TextEncoding::Utf16LittleEndian:
    case TextEncoding::Utf16BigEndian: {
        if (bytes.size() % 2)
            return false;
        const bool bigEndian = layout.encoding == TextEncoding::Utf16BigEndian;
        for (size_t at = 0; at < bytes.size(); at += 2) {
            const auto first = static_cast<unsigned char>(bytes[at]),
                       second = static_cast<unsigned char>(bytes[at + 1]);
            text += static_cast<wchar_t>(bigEndian ? (first << 8) | second : first | (second << 8));
        }
        return true;
    }
    case TextEncoding::Utf8:
    case TextEncoding::Windows1252: {
        if (bytes.empty())
            return true;
        const UINT codePage = layout.encoding == TextEncoding::Utf8 ? CP_UTF8 : kWindows1252;
        const DWORD flags = codePage == CP_UTF8 ? MB_ERR_INVALID_CHARS : 0;
        const int count =
            MultiByteToWideChar(codePage, flags, bytes.data(), static_cast<int>(bytes.size()), nullptr, 0);
        if (count <= 0)
            return false;
        text.resize(static_cast<size_t>(count));
        return MultiByteToWideChar(codePage, flags, bytes.data(), static_cast<int>(bytes.size()), text.data(), count) ==
               count;
    }
    }
    return false;
}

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
// How the list's text is laid in its bytes, as the loader-list reading decides it. The file is closed again
// at once: an open handle would keep the new file from taking its place.
bool FindLayout(const std::wstring& path, TextLayout& layout, std::wstring& failure)
{
    LoaderListBytes file;
    std::wstring readError;
    if (file.Open(path, readError) && FindTextLayout(file, layout))
        return true;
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
    if (!FindLayout(offer.path, layout, result.failure))
        return result;
    std::wstring text;
    if (!Decode(original, layout, text) || Encode(text, layout, original) != original) {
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

#include "probes/loaderlists/LoaderListXml_win.h"

#include <windows.h>
#include <xmllite.h>

#include <algorithm>
#include <utility>
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <exception>
#include <string_view>
#include <vector>

#include "core/TextFormat.h"
#include "platform/ShellFunctions.h"
#include "platform/UniqueHandles.h"
#include "probes/loaderlists/LoaderListBytes_win.h"
#include "probes/loaderlists/LoaderListDecoding_win.h"
#include "probes/loaderlists/LongNodeCutter.h"
#include "probes/SystemProbes.h"
#include "probes/loaderlists/TextEndCounter.h"
#include "probes/loaderlists/XmlLiteFaultGuard_win.h"

namespace {

// Declared by mingw-w64's xmllite.h, but no library of it defines it.
const IID kXmlReaderInterface = {0x7279fc81, 0x709d, 0x4095, {0xb6, 0x3d, 0x69, 0xfe, 0x4b, 0x0d, 0x90, 0x30}};

// Whether the text, up to a NUL, has an element's start; Wine's reader ends the program (a failed assertion)
// when its input stops before any element. The search stops at the first, near the start of any real list;
// a text with none is read to its end, and then cutAtNul and end say how and where it ended.
bool FindElementStart(LoaderListBytes& file, const TextLayout& layout, bool& cutAtNul, TextPosition& end)
{
    TextDecoder decoder(file, layout);
    TextEndCounter counter;
    std::wstring piece;
    bool afterOpening = false; // the last character was '<'
    cutAtNul = false;
    while (!cutAtNul && decoder.Next(piece)) {
        cutAtNul = CutAtNul(piece);
        for (const wchar_t c : piece) {
            if (afterOpening && c != L'?' && c != L'!' && c != L'/' && !IsXmlSpace(c))
                return true;
            afterOpening = c == L'<';
        }
        counter.Take(piece);
    }
    end = counter.End();
    return false;
}

// The text as XmlLite reads it: UTF-8 after a byte-order mark, made block by block as XmlLite asks, so only
// a few blocks are held whatever the file's size, with long nodes cut (LongNodeCutter). UTF-8 because
// Wine's reader garbles UTF-16 input past its first 8 KB (it copies the whole raw buffer again on every refill),
// and UTF-8 reads the same on Windows.
class XmlInput final : public ISequentialStream {
public:
    XmlInput(LoaderListBytes& file, const TextLayout& layout) : m_file(file), m_decoder(file, layout) {}

    HRESULT STDMETHODCALLTYPE QueryInterface(REFIID interfaceId, void** object) override
    {
        if (!object)
            return E_POINTER;
        if (IsEqualIID(interfaceId, __uuidof(IUnknown)) || IsEqualIID(interfaceId, __uuidof(ISequentialStream))) {
            *object = static_cast<ISequentialStream*>(this);
            AddRef();
            return S_OK;
        }
        *object = nullptr;
        return E_NOINTERFACE;
    }
    ULONG STDMETHODCALLTYPE AddRef() override { return static_cast<ULONG>(InterlockedIncrement(&m_references)); }
    ULONG STDMETHODCALLTYPE Release() override
    {
        const LONG left = InterlockedDecrement(&m_references);
        if (left == 0)
            delete this;
        return static_cast<ULONG>(left);
    }

    // Hands out at most the bytes asked for, S_FALSE once none are left. Short of the end, a handful ends on an ASCII
    // byte where it holds one: Wine's reader decodes each handful that ends on another byte without its last byte and
    // then keeps the wrong byte for the next, which garbles the character there. A handful with no ASCII byte at all
    // ends on a whole character, which is enough for Windows. Nor does a handful end inside a reference (&amp;)
    // where it can help it: Wine's reader, when it must fetch more in the middle of one, writes the replacement
    // into the buffer it had before fetching, which the fetch may have freed, and the heap breaks.
    HRESULT STDMETHODCALLTYPE Read(void* buffer, ULONG size, ULONG* read) override
    {
        const OutsideFaultGuard ours;
        if (read)
            *read = 0;
        if (!buffer)
            return STG_E_INVALIDPOINTER;
        try {
            while (m_utf8.size() - m_handedOut < size && DecodeMore(true)) {
            }
        } catch (const std::exception&) { // no exception may cross into XmlLite
            return E_OUTOFMEMORY;
        }
        const size_t available = m_utf8.size() - m_handedOut;
        size_t count = std::min<size_t>(size, available);
        if (count < available)
            count = HandfulEnd(count);
        if (count == 0 && m_file.Error() != ERROR_SUCCESS)
            return HRESULT_FROM_WIN32(m_file.Error());
        std::memcpy(buffer, m_utf8.data() + m_handedOut, count);
        m_handedOut += count;
        if (read)
            *read = static_cast<ULONG>(count);
        return count == 0 && size != 0 ? S_FALSE : S_OK;
    }
    HRESULT STDMETHODCALLTYPE Write(const void*, ULONG, ULONG*) override { return STG_E_ACCESSDENIED; }

    // True when XmlLite has taken every byte of the text.
    bool Consumed() const { return m_textEnded && m_handedOut == m_utf8.size(); }

    // Reads the rest of the text without handing it on, so that how and where it ends is known.
    void ReadToEnd()
    {
        while (DecodeMore(false)) {
        }
    }
    bool CutAtNul() const { return m_cutAtNul; }
    TextPosition End() const { return m_end.End(); }
    // Where a place XmlLite gives lies in the file.
    TextPosition InFile(UINT line, UINT column) const { return m_cutter.InFile({line, column}); }

private:
    ~XmlInput() = default;

    // Where a handful of at most count bytes from the next one to hand out ends, as Read says.
    size_t HandfulEnd(size_t count) const
    {
        const char* const handful = m_utf8.data() + m_handedOut;
        auto isAscii = [&](size_t at) { return static_cast<unsigned char>(handful[at]) < 0x80; };
        // Whether the bytes up to end hold an '&' that no ';' has closed yet.
        auto insideReference = [&](size_t end) {
            for (size_t back = 1; back <= kLongestPredefinedReference && back <= end; ++back) {
                if (handful[end - back] == ';')
                    return false;
                if (handful[end - back] == '&')
                    return true;
            }
            return false;
        };
        for (size_t end = count; end > 0; --end) {
            if (isAscii(end - 1) && !insideReference(end))
                return end;
        }
        for (size_t end = count; end > 0; --end) {
            if (isAscii(end - 1))
                return end;
        }
        // The next character starts at the first byte that does not continue a sequence.
        for (size_t end = count; end > 0; --end) {
            if ((static_cast<unsigned char>(handful[end]) & 0xC0) != 0x80)
                return end;
        }
        return count;
    }

    // Decodes one more block; false once the text has ended.
    bool DecodeMore(bool handOn)
    {
        if (m_textEnded)
            return false;
        m_textEnded = !m_decoder.Next(m_piece);
        if (!m_textEnded && ::CutAtNul(m_piece)) {
            m_cutAtNul = true;
            m_textEnded = true;
        }
        m_end.Take(m_piece);
        if (handOn) {
            m_cutter.Take(m_piece, m_kept);
            AppendUtf8(m_kept);
        }
        return true;
    }

    // A surrogate pair split between two pieces is encoded whole with the later one.
    void AppendUtf8(std::wstring& piece)
    {
        if (m_heldSurrogate) {
            piece.insert(piece.begin(), m_heldSurrogate);
            m_heldSurrogate = 0;
        }
        if (!m_textEnded && !piece.empty() && piece.back() >= 0xD800 && piece.back() <= 0xDBFF) {
            m_heldSurrogate = piece.back();
            piece.pop_back();
        }
        m_utf8.erase(0, m_handedOut);
        m_handedOut = 0;
        if (piece.empty())
            return;
        // At most three bytes come of each UTF-16 unit.
        const size_t start = m_utf8.size();
        m_utf8.resize(start + 3 * piece.size());
        const int length =
            WideCharToMultiByte(CP_UTF8, 0, piece.data(), static_cast<int>(piece.size()), m_utf8.data() + start,
                                static_cast<int>(3 * piece.size()), nullptr, nullptr);
        m_utf8.resize(start + static_cast<size_t>(length));
    }

    // "&quot;" and "&apos;": the references Wine's reader writes back into its buffer. Character references
    // (&#38;) it writes through a pointer fetched afresh.
    static constexpr size_t kLongestPredefinedReference = 6;

    LONG m_references = 1;
    LoaderListBytes& m_file;
    TextDecoder m_decoder;
    std::wstring m_piece;
    LongNodeCutter m_cutter;
    std::wstring m_kept; // of m_piece, what XmlLite reads
    std::string m_utf8 = "\xEF\xBB\xBF";
    size_t m_handedOut = 0; // of m_utf8
    wchar_t m_heldSurrogate = 0;
    bool m_textEnded = false;
    bool m_cutAtNul = false;
    TextEndCounter m_end;
};

// XmlLite's answer as a view; Wine's reader can answer a null pointer for an empty text.
std::wstring_view TextOf(const wchar_t* value, UINT length)
{
    return value ? std::wstring_view(value, length) : std::wstring_view();
}

constexpr HRESULT kUnexpectedEnd = static_cast<HRESULT>(0xC00CEE01);       // MX_E_INPUTEND
constexpr HRESULT kCharacterNotAllowed = static_cast<HRESULT>(0xC00CEE2B); // WC_E_XMLCHARACTER

// A text that stopped short: at a NUL, which XML never allows (and where Wine's reader would stop as if at
// the end), or at its real end.
LoaderListDocument EndedEarly(LoaderListBuilder& builder, bool cutAtNul, TextPosition end)
{
    return builder.Fail(cutAtNul ? kCharacterNotAllowed : kUnexpectedEnd, end.line, end.column);
}

// XmlLite, loaded for one read and set up over an input; everything is released on destruction, the reader
// before the module that made it.
class XmlLiteSession {
public:
    // On failure, error says why.
    bool Open(IUnknown* input, std::wstring& error)
    {
        // From the system folder by its full path, so a DLL of that name beside the program is never loaded.
        wchar_t systemFolder[MAX_PATH] = {};
        const UINT folderLength = GetSystemDirectoryW(systemFolder, MAX_PATH);
        if (folderLength == 0 || folderLength >= MAX_PATH) {
            error = FormatErrorText(GetLastError());
            return false;
        }
        m_module.Reset(LoadLibraryW((std::wstring(systemFolder, folderLength) + L"\\xmllite.dll").c_str()));
        using CreateXmlReaderFunction = HRESULT(WINAPI*)(REFIID, void**, IMalloc*);
        const auto createXmlReader = m_module ? reinterpret_cast<CreateXmlReaderFunction>(reinterpret_cast<void*>(
                                                    GetProcAddress(m_module.Get(), "CreateXmlReader")))
                                              : nullptr;
        if (!createXmlReader) {
            error = L"XmlLite could not be loaded: " + FormatErrorText(GetLastError());
            return false;
        }
        HRESULT result = createXmlReader(kXmlReaderInterface, reinterpret_cast<void**>(m_reader.Receive()), nullptr);
        // Without a DTD the reader has no entities to expand (Wine's knows no MaxEntityExpansion to set), and the
        // depth bounds the elements it keeps open; a loader list is three deep.
        if (SUCCEEDED(result))
            result = m_reader.Get()->SetProperty(XmlReaderProperty_DtdProcessing, DtdProcessing_Prohibit);
        if (SUCCEEDED(result))
            result = m_reader.Get()->SetProperty(XmlReaderProperty_MaxElementDepth, kDeepestElement);
        if (SUCCEEDED(result))
            result = m_reader.Get()->SetInput(input);
        if (FAILED(result)) {
            error = L"XmlLite could not be started: " + FormatErrorText(static_cast<DWORD>(result));
            return false;
        }
        return true;
    }

    IXmlReader* Reader() const { return m_reader.Get(); }

    // After a fault inside the reader: neither it nor its module is called again, not even to be released.
    void Abandon()
    {
        m_reader.Release();
        m_module.Release();
    }

private:
    // XmlLite's own default, set so that no system's other default applies.
    static constexpr LONG_PTR kDeepestElement = 256;

    UniqueLibrary m_module;
    ComReference<IXmlReader> m_reader;
};

// One step of XmlLite, run inside the guard: the next node and what the builder needs of it, which stays
// valid until the next step.
struct XmlLiteStep {
    IXmlReader* reader = nullptr;
    HRESULT result = S_OK;
    XmlNodeType type = XmlNodeType_None;
    UINT line = 0;
    UINT column = 0;
    std::wstring_view text; // an element's local name, or the value of text
    bool emptyElement = false;
};

void ReadStep(void* context)
{
    XmlLiteStep& step = *static_cast<XmlLiteStep*>(context);
    IXmlReader* const reader = step.reader;
    step.text = {};
    step.emptyElement = false;
    step.result = reader->Read(&step.type);
    reader->GetLineNumber(&step.line);
    reader->GetLinePosition(&step.column);
    if (step.result != S_OK)
        return;
    const wchar_t* value = nullptr;
    UINT length = 0;
    if (step.type == XmlNodeType_Element) {
        step.result = reader->GetLocalName(&value, &length);
        step.emptyElement = SUCCEEDED(step.result) && reader->IsEmptyElement();
    } else if (step.type == XmlNodeType_Text || step.type == XmlNodeType_CDATA || step.type == XmlNodeType_Whitespace) {
        step.result = reader->GetValue(&value, &length);
    }
    if (SUCCEEDED(step.result))
        step.text = TextOf(value, length);
}

// What readError says when XmlLite faulted: the exception and the last place it had reached.
std::wstring FaultText(DWORD exceptionCode, TextPosition reached)
{
    std::wstring code = L"0x";
    for (int shift = 28; shift >= 0; shift -= 4)
        code += L"0123456789ABCDEF"[(exceptionCode >> shift) & 0xF];
    return FormatText(L"XmlLite failed with exception %s past line %d, column %d.",
                      {code, static_cast<long long>(reached.line), static_cast<long long>(reached.column)});
}

// Runs XmlLite over the file's text and feeds the builder.
LoaderListDocument ParseWithXmlLite(LoaderListBytes& file, const TextLayout& layout, LoaderListBuilder& builder,
                                    std::wstring& readError)
{
    ComReference<XmlInput> input(new XmlInput(file, layout));
    XmlLiteSession xmlLite;
    if (!xmlLite.Open(input.Get(), readError))
        return {};
    XmlLiteStep step;
    step.reader = xmlLite.Reader();

    // Wine's reader, when the text ends inside text, a comment and the like, answers S_OK forever with the
    // same node at the same place. Every node takes at least one byte of the UTF-8 text, which is at most
    // three bytes for each byte of the file (after its three-byte mark), so more reads than that mean the
    // same, whatever else gives it away.
    struct NodeAt {
        XmlNodeType type = XmlNodeType_None;
        UINT line = 0;
        UINT column = 0;
        bool operator==(const NodeAt&) const = default;
    } previous;
    // Where each open element starts. Wine's reader, at the end of a text cut after an end tag, closes the
    // elements still open with end nodes placed where those elements start, which no real end tag can be.
    std::vector<NodeAt> openElements;
    UINT64 readsLeft = 3 * file.Size() + 3 + 2;
    HRESULT result = S_OK;
    for (;;) {
        DWORD exceptionCode = 0;
        if (!RunGuarded(ReadStep, &step, exceptionCode)) {
            xmlLite.Abandon();
            readError =
                FaultText(exceptionCode,
                          previous.line != 0 ? input.Get()->InFile(previous.line, previous.column) : TextPosition());
            return {};
        }
        result = step.result;
        if (result != S_OK)
            break;
        const NodeAt node{step.type, step.line, step.column};
        if ((node == previous && input.Get()->Consumed()) || readsLeft-- == 0) {
            result = kUnexpectedEnd;
            break;
        }
        previous = node;

        if (node.type == XmlNodeType_Element) {
            builder.OnStartElement(step.text, input.Get()->InFile(node.line, node.column).line);
            if (step.emptyElement)
                builder.OnEndElement();
            else
                openElements.push_back({XmlNodeType_EndElement, node.line, node.column});
        } else if (node.type == XmlNodeType_EndElement) {
            if (!openElements.empty() && openElements.back() == node) {
                result = kUnexpectedEnd;
                break;
            }
            if (!openElements.empty())
                openElements.pop_back();
            builder.OnEndElement();
        } else if (node.type == XmlNodeType_Text || node.type == XmlNodeType_CDATA ||
                   node.type == XmlNodeType_Whitespace) {
            builder.OnText(step.text);
        }
        // The receiver has what it wanted: the rest is neither read nor judged.
        if (builder.Stopped())
            return builder.Finish();
    }

    // How and where the text ends decides the faults below; after a fault part-way, that is past where
    // XmlLite stopped.
    input.Get()->ReadToEnd();
    if (file.Error() != ERROR_SUCCESS) {
        readError = FormatErrorText(file.Error());
        return {};
    }
    const bool cutAtNul = input.Get()->CutAtNul();
    const TextPosition end = input.Get()->End();

    // A document needs a root element, closed; Wine's reader takes a text without one, or cut after an end tag.
    if (result == S_FALSE && !builder.RootElementClosed())
        result = kUnexpectedEnd;
    if (result == kUnexpectedEnd || (result == S_FALSE && cutAtNul))
        return EndedEarly(builder, cutAtNul, end);
    if (result == S_FALSE)
        return builder.Finish();
    const TextPosition fault = input.Get()->InFile(step.line, step.column);
    // Whatever the reader missed at the end of a text cut at a NUL, the NUL is the fault.
    if (cutAtNul && fault.line == end.line && fault.column == end.column)
        return EndedEarly(builder, cutAtNul, end);
    return builder.Fail(result, fault.line, fault.column);
}
} // namespace

LoaderListDocument ReadLoaderListXml(const std::wstring& path, std::wstring& readError,
                                     const LoaderListAddonSink& onAddon)
{
    readError.clear();
    LoaderListBytes file;
    if (!file.Open(path, readError))
        return {};
    TextLayout layout;
    bool cutAtNul = false;
    TextPosition end;
    const bool readable = FindTextLayout(file, layout);
    const bool hasElement = readable && FindElementStart(file, layout, cutAtNul, end);
    if (file.Error() != ERROR_SUCCESS) {
        readError = FormatErrorText(file.Error());
        return {};
    }
    LoaderListBuilder builder(onAddon);
    if (!hasElement)
        return EndedEarly(builder, cutAtNul, end);
    return ParseWithXmlLite(file, layout, builder, readError);
}

LoaderListRecovery ReadLoaderListLeniently(const std::wstring& path, std::wstring& readError,
                                           const RecoveredAddonSink& onAddon)
{
    readError.clear();
    LoaderListBytes file;
    if (!file.Open(path, readError))
        return {};
    TextLayout layout;
    if (!FindTextLayout(file, layout)) {
        readError = FormatErrorText(file.Error());
        return {};
    }
    LenientLoaderListReader reader(onAddon);
    TextDecoder decoder(file, layout);
    std::wstring piece;
    bool cutAtNul = false;
    while (!cutAtNul && !reader.Stopped() && decoder.Next(piece)) {
        cutAtNul = CutAtNul(piece);
        reader.Take(piece);
    }
    if (file.Error() != ERROR_SUCCESS) {
        readError = FormatErrorText(file.Error());
        return {};
    }
    LoaderListRecovery recovery = reader.Finish();
    if (cutAtNul)
        SetUncertain(recovery, 0, L"the file holds a NUL character, past which nothing is read");
    return recovery;
}

namespace {
// Whether the bytes' declaration names Windows-1252, which Wine's XmlLite refuses.
bool DeclaresWindows1252(std::string_view bytes)
{
    std::string declaration(bytes.substr(0, bytes.find("?>")));
    if (!declaration.starts_with("<?xml"))
        return false;
    for (char& c : declaration)
        c = c >= 'A' && c <= 'Z' ? static_cast<char>(c - 'A' + 'a') : c;
    const size_t at = declaration.find("encoding");
    return at != std::string::npos && declaration.find("windows-1252", at) != std::string::npos;
}

// The bytes as XmlLite reads them: as they are, or, declaring Windows-1252, decoded to UTF-16 behind its mark
// with the declaration's encoding blanked out (lines and columns stay where they were).
std::string XmlLiteInput(std::string_view bytes)
{
    // Wine's XmlLite knows UTF-16 in little-endian order only: big-endian text is handed over with its bytes swapped.
    if (bytes.starts_with("\xFE\xFF")) {
        std::string swapped(bytes.substr(0, bytes.size() / 2 * 2));
        for (size_t at = 0; at + 1 < swapped.size(); at += 2)
            std::swap(swapped[at], swapped[at + 1]);
        return swapped;
    }
    if (!DeclaresWindows1252(bytes))
        return std::string(bytes);
    const int length =
        MultiByteToWideChar(1252, 0, bytes.data(), static_cast<int>(bytes.size()), nullptr, 0);
    std::wstring text(static_cast<size_t>(std::max(length, 0)), L'\0');
    if (length > 0)
        MultiByteToWideChar(1252, 0, bytes.data(), static_cast<int>(bytes.size()), text.data(), length);
    const size_t end = text.find(L"?>");
    const size_t at = text.find(L"encoding");
    if (end != std::wstring::npos && at != std::wstring::npos && at < end) {
        const size_t quote = text.find_first_of(L"\"'", at);
        const size_t close = quote == std::wstring::npos ? std::wstring::npos : text.find(text[quote], quote + 1);
        if (close != std::wstring::npos && close < end)
            std::fill(text.begin() + static_cast<std::ptrdiff_t>(at), text.begin() + static_cast<std::ptrdiff_t>(close) + 1,
                      L' ');
    }
    std::string input("\xFF\xFE");
    for (const wchar_t c : text) {
        input += static_cast<char>(c & 0xFF);
        input += static_cast<char>((c >> 8) & 0xFF);
    }
    return input;
}
} // namespace

bool ReadLoaderListFields(std::string_view bytes, std::vector<XmlLiteField>& fields, size_t& entries,
                          std::wstring& error)
{
    fields.clear();
    entries = 0;
    const std::string input = XmlLiteInput(bytes);
    ComReference<IStream> stream(
        late::SHCreateMemStream(reinterpret_cast<const BYTE*>(input.data()), static_cast<UINT>(input.size())));
    if (!stream) {
        error = L"its bytes could not be handed to XmlLite";
        return false;
    }
    XmlLiteSession xmlLite;
    if (!xmlLite.Open(stream.Get(), error))
        return false;
    IXmlReader* const reader = xmlLite.Reader();
    // The root, an entry or a field of the document, a field of an entry: a rewritten list is never deeper.
    std::vector<std::wstring> open;
    XmlNodeType type = XmlNodeType_None;
    HRESULT result = S_OK;
    while ((result = reader->Read(&type)) == S_OK) {
        const wchar_t* value = nullptr;
        UINT length = 0;
        if (type == XmlNodeType_Element) {
            if (FAILED(result = reader->GetLocalName(&value, &length)))
                break;
            const std::wstring name(value, length);
            const bool empty = reader->IsEmptyElement();
            const bool entry = open.size() == 1 && name == L"Launch.Addon";
            entries += entry;
            if (open.size() == 2 && open[1] != L"Launch.Addon") {
                error = L"the field <" + open[1] + L"> holds the element <" + name + L">";
                return false;
            }
            if (open.size() == 3) {
                error = L"the field <" + open[2] + L"> holds the element <" + name + L">";
                return false;
            }
            if (!entry && open.size() >= 1)
                fields.push_back({open.size() == 1 ? 0 : entries, name, {}});
            if (!empty)
                open.push_back(name);
        } else if (type == XmlNodeType_EndElement) {
            if (!open.empty())
                open.pop_back();
        } else if (type == XmlNodeType_Text || type == XmlNodeType_CDATA || type == XmlNodeType_Whitespace) {
            if (FAILED(result = reader->GetValue(&value, &length)))
                break;
            const bool inField = !fields.empty() && (open.size() == 3 || (open.size() == 2 && open[1] != L"Launch.Addon"));
            if (inField)
                fields.back().text.append(value, length);
            else if (type == XmlNodeType_Text || type == XmlNodeType_CDATA) {
                error = L"it holds text outside its fields";
                return false;
            }
        }
    }
    if (result != S_FALSE) {
        UINT line = 0, column = 0;
        reader->GetLineNumber(&line);
        reader->GetLinePosition(&column);
        wchar_t code[16];
        swprintf(code, 16, L"0x%08lX", static_cast<unsigned long>(result));
        error = FormatText(L"XmlLite stopped at line %d, column %d (%s)",
                           {static_cast<long long>(line), static_cast<long long>(column), std::wstring(code)});
        return false;
    }
    return true;
}

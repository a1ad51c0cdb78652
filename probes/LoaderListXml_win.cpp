#include "probes/LoaderListXml_win.h"

#include <windows.h>
#include <shlwapi.h>
#include <xmllite.h>

#include <vector>

#include "platform/ShellFunctions.h"
#include "platform/UniqueHandles.h"
#include "probes/FileHelpers.h"
#include "probes/SystemProbes.h"

namespace {
// Loader lists are a few kilobytes; anything this large is not one and would only exhaust memory.
constexpr LONGLONG kLargestLoaderList = 64 * 1024 * 1024;

// Declared by mingw-w64's xmllite.h, but no library of it defines it.
const IID kXmlReaderInterface = {0x7279fc81, 0x709d, 0x4095, {0xb6, 0x3d, 0x69, 0xfe, 0x4b, 0x0d, 0x90, 0x30}};

struct ModuleTraits {
    static HMODULE Invalid() { return nullptr; }
    static void Close(HMODULE module) { FreeLibrary(module); }
};
template <typename Interface> struct ComTraits {
    static Interface* Invalid() { return nullptr; }
    static void Close(Interface* object) { object->Release(); }
};
using UniqueModule = UniqueHandle<HMODULE, ModuleTraits>;
template <typename Interface> using ComReference = UniqueHandle<Interface*, ComTraits<Interface>>;

bool ReadFileBytes(const std::wstring& path, std::string& bytes, std::wstring& readError)
{
    UniqueFile file(CreateFileW(LongPathForm(path).c_str(), GENERIC_READ, FILE_SHARE_READ, nullptr, OPEN_EXISTING,
                                FILE_FLAG_SEQUENTIAL_SCAN, nullptr));
    if (!file) {
        readError = FormatErrorText(GetLastError());
        return false;
    }
    LARGE_INTEGER size = {};
    if (!GetFileSizeEx(file.Get(), &size)) {
        readError = FormatErrorText(GetLastError());
        return false;
    }
    if (size.QuadPart > kLargestLoaderList) {
        readError = L"The file is larger than 64 MB, too large for a loader list.";
        return false;
    }
    bytes.resize(static_cast<size_t>(size.QuadPart));
    size_t filled = 0;
    while (filled < bytes.size()) {
        DWORD read = 0;
        if (!ReadFile(file.Get(), bytes.data() + filled, static_cast<DWORD>(bytes.size() - filled), &read, nullptr)) {
            readError = FormatErrorText(GetLastError());
            return false;
        }
        if (read == 0)
            break; // shorter than it was a moment ago
        filled += read;
    }
    bytes.resize(filled);
    return true;
}

std::wstring Decode(UINT codePage, const char* bytes, size_t count)
{
    if (count == 0)
        return {};
    const int length = MultiByteToWideChar(codePage, 0, bytes, static_cast<int>(count), nullptr, 0);
    std::wstring text(static_cast<size_t>(length), L'\0');
    MultiByteToWideChar(codePage, 0, bytes, static_cast<int>(count), text.data(), length);
    return text;
}

std::wstring DecodeUtf16(const char* bytes, size_t count, bool bigEndian)
{
    std::wstring text(count / 2, L'\0');
    for (size_t i = 0; i < text.size(); ++i) {
        const auto first = static_cast<unsigned char>(bytes[2 * i]);
        const auto second = static_cast<unsigned char>(bytes[2 * i + 1]);
        text[i] = static_cast<wchar_t>(bigEndian ? (first << 8 | second) : (second << 8 | first));
    }
    // A half character at the end shows as a replacement character rather than vanishing.
    if (count % 2)
        text += L'\xFFFD';
    return text;
}

// Where the XML declaration's encoding="..." pseudo-attribute stands, from the 'e' to the closing
// quote, and the value it names. Only a well-formed declaration at the very start counts; anything
// else is left for the reader to judge.
struct EncodingDeclaration {
    size_t begin = 0;
    size_t end = 0;
    std::wstring value;
};

bool IsXmlSpace(wchar_t c)
{
    return c == L' ' || c == L'\t' || c == L'\r' || c == L'\n';
}

bool FindEncodingDeclaration(const std::wstring& text, EncodingDeclaration& found)
{
    if (text.compare(0, 5, L"<?xml") != 0 || text.size() < 6 || !IsXmlSpace(text[5]))
        return false;
    size_t at = 5;
    for (;;) {
        while (at < text.size() && IsXmlSpace(text[at]))
            ++at;
        const size_t nameBegin = at;
        while (at < text.size() && ((text[at] >= L'a' && text[at] <= L'z') || (text[at] >= L'A' && text[at] <= L'Z')))
            ++at;
        if (at == nameBegin)
            return false;
        const std::wstring name = text.substr(nameBegin, at - nameBegin);
        while (at < text.size() && IsXmlSpace(text[at]))
            ++at;
        if (at >= text.size() || text[at] != L'=')
            return false;
        ++at;
        while (at < text.size() && IsXmlSpace(text[at]))
            ++at;
        if (at >= text.size() || (text[at] != L'"' && text[at] != L'\''))
            return false;
        const size_t closing = text.find(text[at], at + 1);
        if (closing == std::wstring::npos || text.find(L'>', at) < closing)
            return false;
        if (name == L"encoding") {
            found.begin = nameBegin;
            found.end = closing + 1;
            found.value = text.substr(at + 1, closing - at - 1);
            return true;
        }
        at = closing + 1;
    }
}

// The file's text in UTF-16, its encoding declaration blanked out so that XmlLite takes the text as it
// is; the blanks keep every line and column where they were in the file.
std::wstring DecodeLoaderList(const std::string& bytes)
{
    const char* data = bytes.data();
    const size_t size = bytes.size();
    auto startsWith = [&](const char* prefix, size_t length) {
        return size >= length && bytes.compare(0, length, prefix, length) == 0;
    };

    std::wstring text;
    if (startsWith("\xEF\xBB\xBF", 3)) {
        text = Decode(CP_UTF8, data + 3, size - 3);
    } else if (startsWith("\xFF\xFE", 2)) {
        text = DecodeUtf16(data + 2, size - 2, false);
    } else if (startsWith("\xFE\xFF", 2)) {
        text = DecodeUtf16(data + 2, size - 2, true);
    } else if (startsWith("<\0?\0", 4)) {
        text = DecodeUtf16(data, size, false);
    } else if (startsWith("\0<\0?", 4)) {
        text = DecodeUtf16(data, size, true);
    } else {
        // The declaration is ASCII in both candidates, so the Windows-1252 reading is enough to find it.
        text = Decode(1252, data, size);
        EncodingDeclaration declaration;
        if (FindEncodingDeclaration(text, declaration) &&
            (CompareStringOrdinal(declaration.value.c_str(), -1, L"utf-8", -1, TRUE) == CSTR_EQUAL ||
             CompareStringOrdinal(declaration.value.c_str(), -1, L"utf8", -1, TRUE) == CSTR_EQUAL))
            text = Decode(CP_UTF8, data, size);
    }

    EncodingDeclaration declaration;
    if (FindEncodingDeclaration(text, declaration))
        text.replace(declaration.begin, declaration.end - declaration.begin, declaration.end - declaration.begin, L' ');
    return text;
}

// Where the text ends, counted as XmlLite counts: lines from 1, each CR LF, CR or LF one line break,
// columns from 1 in UTF-16 units.
struct TextPosition {
    unsigned line = 1;
    unsigned column = 1;
};

TextPosition EndOf(const std::wstring& text)
{
    TextPosition end;
    for (size_t i = 0; i < text.size(); ++i) {
        if (text[i] == L'\n' || (text[i] == L'\r' && (i + 1 == text.size() || text[i + 1] != L'\n'))) {
            ++end.line;
            end.column = 1;
        } else if (text[i] != L'\r') {
            ++end.column;
        }
    }
    return end;
}

// XmlLite gets UTF-8 after a byte-order mark: Wine's reader garbles UTF-16 input past its first 8 KB (it
// copies the whole raw buffer again on every refill), and UTF-8 reads the same on Windows.
std::string Utf8WithMark(const std::wstring& text)
{
    std::string utf8 = "\xEF\xBB\xBF";
    if (text.empty())
        return utf8;
    const int length =
        WideCharToMultiByte(CP_UTF8, 0, text.data(), static_cast<int>(text.size()), nullptr, 0, nullptr, nullptr);
    utf8.resize(3 + static_cast<size_t>(length));
    WideCharToMultiByte(CP_UTF8, 0, text.data(), static_cast<int>(text.size()), utf8.data() + 3, length, nullptr,
                        nullptr);
    return utf8;
}

// XmlLite's answer as a view; Wine's reader can answer a null pointer for an empty text.
std::wstring_view TextOf(const wchar_t* value, UINT length)
{
    return value ? std::wstring_view(value, length) : std::wstring_view();
}

constexpr HRESULT kUnexpectedEnd = static_cast<HRESULT>(0xC00CEE01);       // MX_E_INPUTEND
constexpr HRESULT kCharacterNotAllowed = static_cast<HRESULT>(0xC00CEE2B); // WC_E_XMLCHARACTER

bool HasElementStart(const std::wstring& text)
{
    for (size_t at = text.find(L'<'); at != std::wstring::npos && at + 1 < text.size(); at = text.find(L'<', at + 1)) {
        const wchar_t next = text[at + 1];
        if (next != L'?' && next != L'!' && next != L'/' && !IsXmlSpace(next))
            return true;
    }
    return false;
}

// A text that stopped short: at a NUL, which XML never allows (and where Wine's reader would stop as if at
// the end), or at its real end.
LoaderListDocument EndedEarly(LoaderListBuilder& builder, bool cutAtNul, TextPosition end)
{
    return builder.Fail(cutAtNul ? kCharacterNotAllowed : kUnexpectedEnd, end.line, end.column);
}

// XmlLite, loaded for one read and set up over a text; everything is released on destruction, the reader
// before the module that made it.
class XmlLiteSession {
public:
    // On failure, error says why.
    bool Open(const std::string& input, std::wstring& error)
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
        m_stream.Reset(
            late::SHCreateMemStream(reinterpret_cast<const BYTE*>(input.data()), static_cast<UINT>(input.size())));
        if (!m_stream) {
            error = FormatErrorText(ERROR_NOT_ENOUGH_MEMORY);
            return false;
        }
        m_inputSize = input.size();
        HRESULT result = createXmlReader(kXmlReaderInterface, reinterpret_cast<void**>(m_reader.Receive()), nullptr);
        if (SUCCEEDED(result))
            result = m_reader.Get()->SetProperty(XmlReaderProperty_DtdProcessing, DtdProcessing_Prohibit);
        if (SUCCEEDED(result))
            result = m_reader.Get()->SetInput(m_stream.Get());
        if (FAILED(result)) {
            error = L"XmlLite could not be started: " + FormatErrorText(static_cast<DWORD>(result));
            return false;
        }
        return true;
    }

    IXmlReader* Reader() const { return m_reader.Get(); }

    // True when the reader has taken every byte of the input.
    bool InputConsumed() const
    {
        LARGE_INTEGER none = {};
        ULARGE_INTEGER position = {};
        return SUCCEEDED(m_stream.Get()->Seek(none, STREAM_SEEK_CUR, &position)) && position.QuadPart == m_inputSize;
    }

private:
    UniqueModule m_module;
    ComReference<IStream> m_stream;
    ComReference<IXmlReader> m_reader;
    UINT64 m_inputSize = 0;
};

// Runs XmlLite over the text and feeds the builder.
LoaderListDocument ParseWithXmlLite(std::wstring text, std::wstring& readError)
{
    const bool cutAtNul = text.find(L'\0') != std::wstring::npos;
    if (cutAtNul)
        text.resize(text.find(L'\0'));
    const TextPosition end = EndOf(text);
    LoaderListBuilder builder;
    // Wine's reader ends the program (a failed assertion) when its input stops before any element.
    if (!HasElementStart(text))
        return EndedEarly(builder, cutAtNul, end);

    const std::string input = Utf8WithMark(text);
    text = std::wstring();
    XmlLiteSession xmlLite;
    if (!xmlLite.Open(input, readError))
        return {};
    IXmlReader* reader = xmlLite.Reader();

    // Wine's reader, when the text ends inside text, a comment and the like, answers S_OK forever with the
    // same node at the same place. Every node takes at least one character, so more reads than characters
    // mean the same, whatever else gives it away.
    struct NodeAt {
        XmlNodeType type = XmlNodeType_None;
        UINT line = 0;
        UINT column = 0;
        bool operator==(const NodeAt&) const = default;
    } previous;
    // Where each open element starts. Wine's reader, at the end of a text cut after an end tag, closes the
    // elements still open with end nodes placed where those elements start, which no real end tag can be.
    std::vector<NodeAt> openElements;
    size_t readsLeft = input.size() + 2;
    XmlNodeType nodeType = XmlNodeType_None;
    HRESULT result = S_OK;
    while ((result = reader->Read(&nodeType)) == S_OK) {
        NodeAt node;
        node.type = nodeType;
        reader->GetLineNumber(&node.line);
        reader->GetLinePosition(&node.column);
        if ((node == previous && xmlLite.InputConsumed()) || readsLeft-- == 0) {
            result = kUnexpectedEnd;
            break;
        }
        previous = node;

        const wchar_t* value = nullptr;
        UINT length = 0;
        if (nodeType == XmlNodeType_Element) {
            result = reader->GetLocalName(&value, &length);
            if (FAILED(result))
                break;
            builder.OnStartElement(TextOf(value, length), node.line);
            if (reader->IsEmptyElement())
                builder.OnEndElement();
            else
                openElements.push_back({XmlNodeType_EndElement, node.line, node.column});
        } else if (nodeType == XmlNodeType_EndElement) {
            if (!openElements.empty() && openElements.back() == node) {
                result = kUnexpectedEnd;
                break;
            }
            if (!openElements.empty())
                openElements.pop_back();
            builder.OnEndElement();
        } else if (nodeType == XmlNodeType_Text || nodeType == XmlNodeType_CDATA ||
                   nodeType == XmlNodeType_Whitespace) {
            result = reader->GetValue(&value, &length);
            if (FAILED(result))
                break;
            builder.OnText(TextOf(value, length));
        }
    }

    // A document needs a root element, closed; Wine's reader takes a text without one, or cut after an end tag.
    if (result == S_FALSE && !builder.RootElementClosed())
        result = kUnexpectedEnd;
    if (result == kUnexpectedEnd || (result == S_FALSE && cutAtNul))
        return EndedEarly(builder, cutAtNul, end);
    if (result == S_FALSE)
        return builder.Finish();
    UINT line = 0;
    UINT column = 0;
    reader->GetLineNumber(&line);
    reader->GetLinePosition(&column);
    // Whatever the reader missed at the end of a text cut at a NUL, the NUL is the fault.
    if (cutAtNul && line == end.line && column == end.column)
        return EndedEarly(builder, cutAtNul, end);
    return builder.Fail(result, line, column);
}
} // namespace

LoaderListDocument ReadLoaderListXml(const std::wstring& path, std::wstring& readError)
{
    readError.clear();
    std::string bytes;
    if (!ReadFileBytes(path, bytes, readError))
        return {};
    return ParseWithXmlLite(DecodeLoaderList(bytes), readError);
}

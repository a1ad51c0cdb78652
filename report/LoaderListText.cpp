#include "LoaderListText.h"

#include <cstring>

#include "../core/SimPlatform.h"
#include "../core/TextFormat.h"

const wchar_t* const kLoaderListNotApplicable = L"nCONTENTS OF DLL.XML:\tN/A";
const wchar_t* const kLoaderListNotFound = L"\nCONTENTS OF DLL.XML----------------------------------\n\n"
                                           L"Unable to locate dll.xml file in its normal location.";

const wchar_t* LoaderListFolder(int platform)
{
    switch (platform) {
    case SimPlatformFSX:
        return L"Microsoft\\FSX";
    case SimPlatformFSXSE:
        return L"Microsoft\\FSX-SE";
    case SimPlatformPrepar3Dv2:
        return L"Lockheed Martin\\Prepar3D";
    default:
        return nullptr;
    }
}

std::vector<const wchar_t*> LoaderListFolders(int platform)
{
    const wchar_t* first = LoaderListFolder(platform);
    if (!first)
        return {};
    if (platform == SimPlatformPrepar3Dv2)
        return {first, L"Lockheed Martin\\Prepar3D v2"};
    return {first};
}

std::wstring ComposeLoaderListError(const std::wstring& path, const std::wstring& cause)
{
    return FormatText(L"Could not get data from\n %s\ndue to:%s", {path, cause});
}

const wchar_t* const kLoaderListFooter = L"\nEND CONTENTS OF DLL.XML\n\n";

std::wstring LoaderListHeader(const std::wstring& path)
{
    return FormatText(L"\nPath to dll.xml file: %s\nCONTENTS OF DLL.XML----------------------------------\n\n",
                      {path});
}

void LoaderListLines::Feed(const char* bytes, size_t count, std::string& out)
{
    if (m_ended || count == 0)
        return;
    // Only bytes before the end marker belong to the file.
    const char* end = static_cast<const char*>(std::memchr(bytes, 0x1A, count));
    m_ended = end != nullptr;
    if (!end)
        end = bytes + count;
    const char* at = bytes;
    if (m_carriageReturnHeld && at < end) {
        m_carriageReturnHeld = false;
        if (*at != '\n')
            out += '\r'; // a CR inside a line stays
    }
    // Whole runs up to each line end are copied at once; lines are short and files large.
    while (at < end) {
        const char* lineFeed = static_cast<const char*>(std::memchr(at, '\n', static_cast<size_t>(end - at)));
        if (!lineFeed) {
            const char* runEnd = end;
            if (!m_ended && runEnd[-1] == '\r') {
                // The block ends in CR: whether it is dropped depends on the next block's first byte.
                --runEnd;
                m_carriageReturnHeld = true;
            }
            out.append(at, runEnd);
            m_lineOpen = true;
            return;
        }
        const char* lineEnd = lineFeed;
        if (lineEnd > at && lineEnd[-1] == '\r')
            --lineEnd;
        out.append(at, lineEnd);
        out += "\r\n";
        m_lineOpen = false;
        at = lineFeed + 1;
    }
}

void LoaderListLines::Finish(std::string& out)
{
    if (m_carriageReturnHeld) {
        m_carriageReturnHeld = false;
        out += '\r';
    }
    if (m_lineOpen)
        out += "\r\n";
    m_lineOpen = false;
}

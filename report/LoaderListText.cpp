#include "LoaderListText.h"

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

LoaderListSection::LoaderListSection(const std::wstring& path)
    : m_text(
          FormatText(L"\nPath to dll.xml file: %s\nCONTENTS OF DLL.XML----------------------------------\n\n", {path}))
{
    m_lineStart = m_text.size();
}

void LoaderListSection::Feed(const char* bytes, size_t count)
{
    // Lines are built in place at the end of the section, so the whole file costs linear time.
    for (size_t i = 0; i < count && !m_ended; ++i) {
        unsigned char byte = static_cast<unsigned char>(bytes[i]);
        if (byte == 0x1A)
            m_ended = true;
        else if (byte == '\n')
            EndLine();
        else
            m_text += static_cast<wchar_t>(byte);
    }
}

void LoaderListSection::EndLine()
{
    if (m_text.size() > m_lineStart && m_text.back() == L'\r')
        m_text.pop_back();
    m_text += L'\n';
    m_lineStart = m_text.size();
}

std::wstring LoaderListSection::Finish()
{
    if (m_text.size() > m_lineStart)
        m_text += L'\n';
    m_text += L"\nEND CONTENTS OF DLL.XML\n\n";
    m_lineStart = m_text.size();
    return std::move(m_text);
}

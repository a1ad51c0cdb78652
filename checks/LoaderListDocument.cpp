#include "checks/LoaderListDocument.h"

#include <utility>

namespace {
const struct {
    const wchar_t* element;
    std::wstring LoaderListAddon::*text;
    bool LoaderListAddon::*present;
} kAddonFields[] = {
    {L"Name", &LoaderListAddon::name, &LoaderListAddon::hasName},
    {L"Path", &LoaderListAddon::path, &LoaderListAddon::hasPath},
    {L"Disabled", &LoaderListAddon::disabled, &LoaderListAddon::hasDisabled},
    {L"ManualLoad", &LoaderListAddon::manualLoad, &LoaderListAddon::hasManualLoad},
    {L"CommandLine", &LoaderListAddon::commandLine, &LoaderListAddon::hasCommandLine},
};

// XML's own whitespace; other spaces (no-break and the like) are part of the text.
std::wstring TrimXmlWhitespace(const std::wstring& text)
{
    constexpr const wchar_t* kWhitespace = L" \t\r\n";
    const size_t first = text.find_first_not_of(kWhitespace);
    if (first == std::wstring::npos)
        return {};
    const size_t last = text.find_last_not_of(kWhitespace);
    return text.substr(first, last - first + 1);
}
} // namespace

void LoaderListBuilder::OnStartElement(std::wstring_view localName, unsigned line)
{
    if (m_depth == 0) {
        if (!m_sawRoot) {
            m_sawRoot = true;
            m_inRoot = true;
            m_document.rootElement = localName;
        }
    } else if (m_inRoot && m_depth == 1) {
        if (localName == L"Launch.Addon") {
            m_inAddon = true;
            m_addon = LoaderListAddon();
            m_addon.line = line;
        }
    } else if (m_inAddon && m_depth == 2) {
        for (const auto& field : kAddonFields) {
            if (localName == field.element && !(m_addon.*field.present)) {
                m_addon.*field.present = true;
                m_field = field.text;
                m_fieldText.clear();
            }
        }
    }
    ++m_depth;
}

void LoaderListBuilder::OnEndElement()
{
    if (m_depth == 0)
        return;
    --m_depth;
    if (m_depth == 2 && m_field) {
        m_addon.*m_field = TrimXmlWhitespace(m_fieldText);
        m_field = nullptr;
    } else if (m_depth == 1 && m_inAddon) {
        m_document.addons.push_back(std::move(m_addon));
        m_inAddon = false;
    } else if (m_depth == 0) {
        m_inRoot = false;
    }
}

void LoaderListBuilder::OnText(std::wstring_view text)
{
    if (m_field && m_depth == 3)
        m_fieldText += text;
}

LoaderListDocument LoaderListBuilder::Finish()
{
    m_document.wellFormed = true;
    return std::move(m_document);
}

LoaderListDocument LoaderListBuilder::Fail(long errorCode, unsigned line, unsigned column)
{
    m_document.wellFormed = false;
    m_document.errorCode = errorCode;
    m_document.errorLine = line;
    m_document.errorColumn = column;
    return std::move(m_document);
}

#include "checks/formats/LoaderListDocument.h"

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

LoaderListBuilder::LoaderListBuilder(LoaderListAddonSink onAddon) : m_onAddon(std::move(onAddon)) {}

void LoaderListBuilder::OnStartElement(std::wstring_view localName, unsigned line)
{
    if (m_stopped)
        return;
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
    if (m_stopped || m_depth == 0)
        return;
    --m_depth;
    if (m_depth == 2 && m_field) {
        m_addon.*m_field = TrimXmlWhitespace(m_fieldText);
        m_field = nullptr;
    } else if (m_depth == 1 && m_inAddon) {
        m_inAddon = false;
        if (!m_onAddon)
            m_document.addons.push_back(std::move(m_addon));
        else if (!m_onAddon(std::move(m_addon)))
            m_stopped = true;
    } else if (m_depth == 0) {
        m_inRoot = false;
    }
}

void LoaderListBuilder::OnText(std::wstring_view text)
{
    if (!m_stopped && m_field && m_depth == 3)
        m_fieldText += text;
}

LoaderListDocument LoaderListBuilder::Finish()
{
    m_document.wellFormed = true;
    m_document.stopped = m_stopped;
    return std::move(m_document);
}

LoaderListDocument LoaderListBuilder::Fail(long errorCode, unsigned line, unsigned column)
{
    if (m_stopped)
        return Finish();
    m_document.wellFormed = false;
    m_document.errorCode = errorCode;
    m_document.errorLine = line;
    m_document.errorColumn = column;
    return std::move(m_document);
}

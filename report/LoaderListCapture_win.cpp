#include "report/LoaderListCapture.h"

#include <string>
#include <vector>

#include "core/Paths.h"
#include "platform/UiThreadBox.h"
#include "platform/UniqueHandles.h"
#include "probes/FileHelpers.h"
#include "probes/loaderlists/LoaderListFiles.h"
#include "report/FileErrorText.h"
#include "report/LoaderListText.h"
#include "report/ReportComposer.h"
#include "report/ReportEncoding.h"
#include "sim/LoaderListFolders.h"

namespace {
constexpr DWORD kReadBlockBytes = 64 * 1024;

std::wstring ReadFailure(const std::wstring& path, FileErrorCause cause, HWND owner)
{
    std::wstring text = ComposeLoaderListError(path, FileErrorText(cause, path));
    UiThreadMessageBox(owner, text, L"File Input Output Error", MB_OK | MB_ICONERROR);
    return text;
}

// Keeps the section as text, through UTF-8, which holds every character. Pieces of bytes are decoded
// together, as a line end or a character may be split between two of them.
class TextSink : public ReportSink {
public:
    bool Write(const std::wstring& block) override
    {
        m_text += DecodeReportText(m_bytes, ReportEncoding::Utf8) + block;
        m_bytes.clear();
        return true;
    }
    bool WriteEncoded(std::string_view bytes) override
    {
        m_bytes += bytes;
        return true;
    }
    ReportEncoding Encoding() const override { return ReportEncoding::Utf8; }
    std::wstring Text() const { return m_text + DecodeReportText(m_bytes, ReportEncoding::Utf8); }

private:
    std::wstring m_text;
    std::string m_bytes;
};
} // namespace

bool WriteLoaderList(int platform, HWND owner, const std::wstring& leadIn, ReportSink& sink)
{
    if (!LoaderListFolder(platform))
        return sink.Write(leadIn + kLoaderListNotApplicable);

    const std::wstring folder = LoaderListFolderPath(platform);
    const std::wstring path = folder.empty() ? std::wstring() : WithTrailingBackslash(folder) + L"dll.xml";
    if (path.empty() || !FileExists(path))
        return sink.Write(leadIn + kLoaderListNotFound);

    UniqueFile file(CreateFileW(path.c_str(), GENERIC_READ, 0, nullptr, OPEN_EXISTING, FILE_ATTRIBUTE_NORMAL, nullptr));
    if (!file)
        return sink.Write(leadIn + ReadFailure(path, FileErrorCauseFromSystemError(GetLastError()), owner));

    if (!sink.Write(leadIn + LoaderListHeader(path)))
        return false;
    const ReportEncoding encoding = sink.Encoding();
    LoaderListLines lines(encoding);
    std::vector<char> block(kReadBlockBytes);
    std::string scratch;
    for (;;) {
        DWORD read = 0;
        if (!ReadFile(file.Get(), block.data(), kReadBlockBytes, &read, nullptr)) {
            // The lines read so far are in the report already; the cause follows them.
            const std::string cause = EncodeReportText(ReadFailure(path, FileErrorCause::Generic, owner), encoding);
            return sink.WriteEncoded(std::string(lines.Finish()) + cause);
        }
        if (read == 0)
            break;
        const std::string_view bytes = lines.Feed(block.data(), read, scratch);
        if (!bytes.empty() && !sink.WriteEncoded(bytes))
            return false;
        if (lines.ReachedEndMarker())
            break;
    }
    const std::string rest(lines.Finish()); // what the reading held back, and the last line's end
    if (!CloseHandle(file.Release()))
        return sink.WriteEncoded(rest + EncodeReportText(ReadFailure(path, FileErrorCause::DiskFull, owner), encoding));
    return sink.WriteEncoded(rest + EncodeReportText(kLoaderListFooter, encoding));
}

std::wstring CaptureLoaderList(int platform, HWND owner)
{
    TextSink section;
    WriteLoaderList(platform, owner, {}, section);
    return section.Text();
}

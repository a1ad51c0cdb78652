#include "ReportFile.h"

#include <windows.h>

#include <algorithm>

#include "platform/AppMessageBox.h"
#include "report/ReportEncoding.h"

const wchar_t* const kReportFileName = L"DataReport.txt";

namespace {
std::wstring FullPathOf(const wchar_t* relativeName)
{
    wchar_t buffer[MAX_PATH] = {};
    DWORD length = GetFullPathNameW(relativeName, MAX_PATH, buffer, nullptr);
    if (length == 0 || length >= MAX_PATH)
        return relativeName;
    return buffer;
}
} // namespace

ReportFile::ReportFile() : m_fullPath(FullPathOf(kReportFileName)) {}

ReportFile::~ReportFile()
{
    Discard();
}

bool ReportFile::Open(bool& existed)
{
    existed = false;
    m_file.Reset(
        CreateFileW(kReportFileName, GENERIC_WRITE, 0, nullptr, OPEN_EXISTING, FILE_ATTRIBUTE_NORMAL, nullptr));
    if (m_file) {
        existed = true;
        LARGE_INTEGER zero = {};
        if (!SetFilePointerEx(m_file.Get(), zero, nullptr, FILE_END))
            return Fail(FileErrorCause::BadSeek);
        return true;
    }
    DWORD openError = GetLastError();
    // Only a missing file is created; anything else (locked, denied, a folder of that name) leaves
    // what is there untouched.
    if (openError != ERROR_FILE_NOT_FOUND)
        return Fail(FileErrorCauseFromSystemError(openError));
    // DELETE lets a file that fails before its first byte be removed through this very handle.
    m_file.Reset(
        CreateFileW(kReportFileName, GENERIC_WRITE | DELETE, 0, nullptr, CREATE_NEW, FILE_ATTRIBUTE_NORMAL, nullptr));
    if (!m_file)
        return Fail(FileErrorCauseFromSystemError(GetLastError()));
    m_createdEmpty = true;
    return true;
}

bool ReportFile::Write(const std::wstring& text)
{
    const std::string bytes = EncodeReportText(text);
    size_t offset = 0;
    while (offset < bytes.size()) {
        DWORD chunk = static_cast<DWORD>(std::min<size_t>(bytes.size() - offset, 1u << 20));
        DWORD written = 0;
        bool succeeded = WriteFile(m_file.Get(), bytes.data() + offset, chunk, &written, nullptr) != FALSE;
        DWORD error = succeeded ? ERROR_SUCCESS : GetLastError();
        if (written > 0)
            m_createdEmpty = false;
        if (!succeeded || written == 0)
            return Fail(WriteFailureCause(succeeded, written, error));
        offset += written;
    }
    return true;
}

bool ReportFile::Close()
{
    if (m_file && !CloseHandle(m_file.Release()))
        return Fail(FileErrorCauseFromSystemError(GetLastError()));
    return true;
}

bool ReportFile::Fail(FileErrorCause cause)
{
    Discard();
    AppMessageBox(FileErrorText(cause, m_fullPath), MB_OK | MB_ICONEXCLAMATION);
    return false;
}

void ReportFile::Discard()
{
    if (m_file && m_createdEmpty) {
        FILE_DISPOSITION_INFO removeOnClose = {TRUE};
        SetFileInformationByHandle(m_file.Get(), FileDispositionInfo, &removeOnClose, sizeof removeOnClose);
    }
    m_file.Reset();
}

FileErrorCause WriteFailureCause(bool writeSucceeded, unsigned long bytesWritten, unsigned long systemError)
{
    if (writeSucceeded && bytesWritten == 0)
        return FileErrorCause::DiskFull;
    return FileErrorCauseFromSystemError(systemError);
}

bool AppendToReport(std::wstring text)
{
    ReportFile file;
    bool existed = false;
    return file.Open(existed) && file.Write(text) && file.Close();
}

#include "report/ReportFile.h"

#include <windows.h>

#include <algorithm>
#include <vector>

#include "platform/AppMessageBox.h"
#include "platform/ShellFunctions.h"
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

ReportFile::ReportFile(std::wstring fullPath) : m_fullPath(std::move(fullPath)) {}

ReportFile::~ReportFile()
{
    Discard();
}

bool ReportFile::Open(bool& existed)
{
    existed = false;
    m_accessDenied = false;
    m_position = 0;
    m_encoding = ReportEncoding::Utf8;
    m_byteOrderMarkPending = false;
    m_unitPadPending = false;
    m_file.Reset(CreateFileW(m_fullPath.c_str(), GENERIC_READ | GENERIC_WRITE, 0, nullptr, OPEN_EXISTING,
                             FILE_ATTRIBUTE_NORMAL, nullptr));
    DWORD openError = m_file ? ERROR_SUCCESS : GetLastError();
    // A file that may be written but not read is appended to all the same, in the 8-bit form that every
    // earlier version wrote.
    if (openError == ERROR_ACCESS_DENIED) {
        m_file.Reset(
            CreateFileW(m_fullPath.c_str(), GENERIC_WRITE, 0, nullptr, OPEN_EXISTING, FILE_ATTRIBUTE_NORMAL, nullptr));
        openError = m_file ? ERROR_SUCCESS : GetLastError();
    }
    if (m_file) {
        existed = true;
        return PrepareToAppend();
    }
    // Only a missing file is created; anything else (locked, denied, a folder of that name) leaves
    // what is there untouched.
    if (openError != ERROR_FILE_NOT_FOUND) {
        m_accessDenied = openError == ERROR_ACCESS_DENIED;
        return Fail(FileErrorCauseFromSystemError(openError));
    }
    // DELETE lets a file that fails before its first byte be removed through this very handle.
    m_file.Reset(CreateFileW(m_fullPath.c_str(), GENERIC_WRITE | DELETE, 0, nullptr, CREATE_NEW, FILE_ATTRIBUTE_NORMAL,
                             nullptr));
    if (!m_file) {
        DWORD createError = GetLastError();
        m_accessDenied = createError == ERROR_ACCESS_DENIED;
        return Fail(FileErrorCauseFromSystemError(createError));
    }
    m_createdEmpty = true;
    m_byteOrderMarkPending = true;
    m_position = kUtf8ByteOrderMark.size();
    return true;
}

bool ReportFile::PrepareToAppend()
{
    // The encoding may rest on every byte (is all of it UTF-8?): the file is read until its answer is settled.
    // Where the file cannot be read its encoding is not known: it counts as an earlier version's.
    ExistingReportEncoding existing;
    std::vector<char> block(64 * 1024);
    bool readable = true;
    while (!existing.Settled()) {
        DWORD read = 0;
        if (!ReadFile(m_file.Get(), block.data(), static_cast<DWORD>(block.size()), &read, nullptr)) {
            readable = false;
            break;
        }
        if (read == 0)
            break;
        existing.Feed(std::string_view(block.data(), read));
    }
    LARGE_INTEGER zero = {};
    LARGE_INTEGER end = {};
    if (!SetFilePointerEx(m_file.Get(), zero, &end, FILE_END))
        return Fail(FileErrorCause::BadSeek);
    m_position = static_cast<unsigned long long>(end.QuadPart);
    if (readable && m_position == 0) {
        // An empty file holds no earlier text to match.
        m_byteOrderMarkPending = true;
        m_position = kUtf8ByteOrderMark.size();
        return true;
    }
    m_encoding = readable ? existing.Finish() : ReportEncoding::EightBit;
    // A UTF-16 file cut in the middle of a unit gets the unit's other half, so that the appended text
    // starts on a unit of its own.
    m_unitPadPending = IsUtf16(m_encoding) && m_position % 2 != 0;
    if (m_unitPadPending)
        ++m_position;
    return true;
}

bool ReportFile::Write(const std::wstring& text)
{
    return WriteEncoded(EncodeReportText(text, m_encoding));
}

bool ReportFile::WriteEncoded(std::string_view bytes)
{
    if (bytes.empty())
        return true;
    if (m_byteOrderMarkPending) {
        if (!WriteBytes(kUtf8ByteOrderMark))
            return false;
        m_byteOrderMarkPending = false;
    }
    if (m_unitPadPending) {
        if (!WriteBytes(std::string_view("\0", 1)))
            return false;
        m_unitPadPending = false;
    }
    if (!WriteBytes(bytes))
        return false;
    m_position += bytes.size();
    return true;
}

bool ReportFile::WriteBytes(std::string_view bytes)
{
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
    const std::wstring text = FileErrorText(cause, m_fullPath);
    if (m_offerDocuments && m_accessDenied) {
        m_documentsChosen = AppMessageBox(text + L"\n\nWrite the report to your Documents folder instead?",
                                          MB_YESNO | MB_ICONEXCLAMATION) == IDYES;
        return false;
    }
    AppMessageBox(text, MB_OK | MB_ICONEXCLAMATION);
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

std::wstring DocumentsFolder()
{
    wchar_t path[MAX_PATH] = {};
    if (!late::SHGetSpecialFolderPathW(nullptr, path, CSIDL_PERSONAL, FALSE))
        return {};
    return path;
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

#include "report/FileErrorText.h"

namespace {
const wchar_t* FileErrorPattern(FileErrorCause cause)
{
    switch (cause) {
    case FileErrorCause::FileNotFound:
        return L"%1 was not found.";
    case FileErrorCause::BadPath:
        return L"%1 contains an incorrect path.";
    case FileErrorCause::TooManyOpenFiles:
        return L"Could not open %1 because there are too many open files.";
    case FileErrorCause::AccessDenied:
        return L"Access to %1 was denied.";
    case FileErrorCause::InvalidFile:
        return L"An incorrect file handle was associated with %1.";
    case FileErrorCause::DirectoryFull:
        return L"Could not create %1 because the directory is full.";
    case FileErrorCause::BadSeek:
        return L"Seek failed on %1";
    case FileErrorCause::HardIO:
        return L"Encountered a hardware I/O error while accessing %1.";
    case FileErrorCause::SharingViolation:
        return L"Encountered a sharing violation while accessing %1.";
    case FileErrorCause::LockViolation:
        return L"Encountered a locking violation while accessing %1.";
    case FileErrorCause::DiskFull:
        return L"Disk full while accessing %1.";
    case FileErrorCause::Generic:
        break;
    }
    return L"An unknown error occurred while accessing %1.";
}

constexpr size_t kMaxFileErrorChars = 254;
} // namespace

FileErrorCause FileErrorCauseFromSystemError(unsigned long systemError)
{
    switch (systemError) {
    case 2: // ERROR_FILE_NOT_FOUND
        return FileErrorCause::FileNotFound;
    case 3:   // ERROR_PATH_NOT_FOUND
    case 15:  // ERROR_INVALID_DRIVE
    case 123: // ERROR_INVALID_NAME
    case 161: // ERROR_BAD_PATHNAME
    case 206: // ERROR_FILENAME_EXCED_RANGE
        return FileErrorCause::BadPath;
    case 4: // ERROR_TOO_MANY_OPEN_FILES
        return FileErrorCause::TooManyOpenFiles;
    case 5:  // ERROR_ACCESS_DENIED
    case 16: // ERROR_CURRENT_DIRECTORY
    case 19: // ERROR_WRITE_PROTECT
    case 65: // ERROR_NETWORK_ACCESS_DENIED
        return FileErrorCause::AccessDenied;
    case 6: // ERROR_INVALID_HANDLE
        return FileErrorCause::InvalidFile;
    case 82: // ERROR_CANNOT_MAKE
        return FileErrorCause::DirectoryFull;
    case 25:  // ERROR_SEEK
    case 131: // ERROR_NEGATIVE_SEEK
        return FileErrorCause::BadSeek;
    case 23: // ERROR_CRC
    case 29: // ERROR_WRITE_FAULT
    case 30: // ERROR_READ_FAULT
        return FileErrorCause::HardIO;
    case 32: // ERROR_SHARING_VIOLATION
        return FileErrorCause::SharingViolation;
    case 33: // ERROR_LOCK_VIOLATION
        return FileErrorCause::LockViolation;
    case 39:  // ERROR_HANDLE_DISK_FULL
    case 112: // ERROR_DISK_FULL
        return FileErrorCause::DiskFull;
    default:
        return FileErrorCause::Generic;
    }
}

std::wstring FileErrorText(FileErrorCause cause, const std::wstring& fullPath)
{
    std::wstring text = FileErrorPattern(cause);
    size_t marker = text.find(L"%1");
    if (marker != std::wstring::npos)
        text.replace(marker, 2, fullPath);
    if (text.size() > kMaxFileErrorChars)
        text.resize(kMaxFileErrorChars);
    return text;
}

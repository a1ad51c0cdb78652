#pragma once
#include <string>

// Why the report file or the loader list could not be used; each cause has its own user text.
enum class FileErrorCause {
    Generic,
    FileNotFound,
    BadPath,
    TooManyOpenFiles,
    AccessDenied,
    InvalidFile,
    DirectoryFull,
    BadSeek,
    HardIO,
    SharingViolation,
    LockViolation,
    DiskFull,
};

// The cause that a Windows error code stands for; codes without a cause of their own are Generic.
FileErrorCause FileErrorCauseFromSystemError(unsigned long systemError);

// The user text of a cause with the file's full path in place of %1, cut to 254 characters.
std::wstring FileErrorText(FileErrorCause cause, const std::wstring& fullPath);

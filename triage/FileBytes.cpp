#include "triage/FileBytes.h"

#include <algorithm>
#include <cerrno>
#include <climits>
#include <fcntl.h>
#include <sys/stat.h>

#ifdef _WIN32
#include <io.h>
#else
#include <unistd.h>
#endif

FileBytes::FileBytes(const std::filesystem::path& path)
{
#ifdef _WIN32
    m_file = _wopen(path.c_str(), _O_RDONLY | _O_BINARY);
    struct _stat64 status;
    const bool regular = m_file >= 0 && _fstat64(m_file, &status) == 0 && (status.st_mode & _S_IFMT) == _S_IFREG;
#else
    // Opened without waiting, so that a file replaced by a pipe since it was found never holds the run.
    m_file = open(path.c_str(), O_RDONLY | O_CLOEXEC | O_NONBLOCK | O_NOCTTY);
    struct stat status;
    const bool regular = m_file >= 0 && fstat(m_file, &status) == 0 && S_ISREG(status.st_mode);
#endif
    // Only a regular file is read: a pipe or a device could wait for ever or never end.
    if (m_file >= 0 && !regular) {
#ifdef _WIN32
        _close(m_file);
#else
        close(m_file);
#endif
        m_file = -1;
    }
}

FileBytes::~FileBytes()
{
    if (m_file < 0)
        return;
#ifdef _WIN32
    _close(m_file);
#else
    close(m_file);
#endif
}

size_t FileBytes::Read(char* buffer, size_t size)
{
    if (m_file < 0 || m_failed)
        return 0;
    for (;;) {
#ifdef _WIN32
        const int read = _read(m_file, buffer, static_cast<unsigned>(std::min<size_t>(size, INT_MAX)));
#else
        const ssize_t read = ::read(m_file, buffer, std::min<size_t>(size, SSIZE_MAX));
#endif
        if (read >= 0)
            return static_cast<size_t>(read);
        if (errno != EINTR) {
            m_failed = true;
            return 0;
        }
    }
}

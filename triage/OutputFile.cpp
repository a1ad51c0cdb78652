/*
 * Each output is written under a fresh hidden name beside its destination, and small writes are
 * gathered in m_pending and sent out in pieces of about a megabyte. The first failed write is kept
 * in m_error and stops all later writing. Calls go Begin, then any number of Write, then either
 * Commit, which flushes, syncs, closes and renames, or Discard, which closes and removes the
 * temporary file. The destructor calls Discard, so an object dropped without Commit leaves nothing
 * behind.
 */
#include "triage/OutputFile.h"

#include <algorithm>
#include <cerrno>
#include <climits>
#include <cstdio>
#include <cstring>
#include <fcntl.h>
#include <random>
#include <sys/stat.h>

#ifdef _WIN32
#include <io.h>
#else
#include <unistd.h>
#endif

namespace {
// Pending text is written once it reaches this size (1 MiB); a single text of a quarter of it (256
// KiB) or more skips the buffer.
constexpr size_t kPiece = size_t{1} << 20;
} // namespace

std::string ErrorText(int error)
{
    // Zero means the failing call set no errno, so a fixed phrase stands in for it.
    return error ? std::strerror(error) : "unknown error";
}

bool OutputFile::Begin(const std::filesystem::path& path, std::string& why)
{
    // A second Begin on the same object first closes and removes the temporary file of the first.
    Discard();
    m_path = path;
    m_error = 0;
    std::random_device random;
    // O_EXCL makes the open fail with EEXIST when the random name is taken, and then another name
    // is tried, up to 100 times; any other error ends the search at once.
    for (int attempt = 0; attempt < 100; ++attempt) {
        char suffix[32];
        std::snprintf(suffix, sizeof suffix, ".%08x.part", static_cast<unsigned>(random()));
        // Hidden beside the place: ".page.html.1a2b3c4d.part". Built as a path, so that any name stays whole.
        std::filesystem::path name = ".";
        name += path.filename().native();
        name += suffix;
        const std::filesystem::path temporary = path.parent_path() / name;
#ifdef _WIN32
        m_file = _wopen(temporary.c_str(), _O_WRONLY | _O_CREAT | _O_EXCL | _O_BINARY, _S_IREAD | _S_IWRITE);
#else
        m_file = open(temporary.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC | O_NOCTTY, 0644);
#endif
        if (m_file >= 0) {
            m_temporary = temporary;
            return true;
        }
        if (errno != EEXIST)
            break;
    }
    // After 100 names that were all taken, errno is still EEXIST and that is the reason given.
    why = ErrorText(errno);
    return false;
}

bool OutputFile::WriteOut(std::string_view bytes)
{
    // A write may take fewer bytes than offered, so the loop goes on with the rest; EINTR leaves
    // m_error at 0, so the same bytes are tried again.
    while (!bytes.empty() && m_error == 0) {
#ifdef _WIN32
        const int written = _write(m_file, bytes.data(), static_cast<unsigned>(std::min<size_t>(bytes.size(), INT_MAX)));
#else
        const ssize_t written = ::write(m_file, bytes.data(), std::min<size_t>(bytes.size(), SSIZE_MAX));
#endif
        if (written > 0)
            bytes.remove_prefix(static_cast<size_t>(written));
        else if (written == 0)
            m_error = ENOSPC; // nothing written and no error told: the disk took nothing
        else if (errno != EINTR)
            m_error = errno ? errno : EIO;
    }
    return m_error == 0;
}

void OutputFile::Write(std::string_view text)
{
    if (m_file < 0 || m_error)
        return;
    // A large text goes out whole, without a copy.
    if (text.size() >= kPiece / 4) {
        if (WriteOut(m_pending))
            WriteOut(text);
        m_pending.clear();
        return;
    }
    m_pending += text;
    // For example, 900 KB pending plus a 200 KB text makes 1.1 MB, which reaches kPiece and goes
    // out at once.
    if (m_pending.size() >= kPiece) {
        WriteOut(m_pending);
        m_pending.clear();
    }
}

bool OutputFile::Close()
{
#ifdef _WIN32
    const bool closed = _close(m_file) == 0;
#else
    const bool closed = ::close(m_file) == 0;
#endif
    m_file = -1;
    return closed;
}

bool OutputFile::Commit(std::string& why)
{
    if (m_file < 0) {
        why = "not begun";
        return false;
    }
    // This writes nothing once m_error is set, but the pending text is cleared either way.
    WriteOut(m_pending);
    m_pending.clear();
    // On disk before the rename, so that a crash of the machine never leaves an empty file under the name.
#ifdef _WIN32
    if (m_error == 0 && _commit(m_file) != 0)
        m_error = errno ? errno : EIO;
#else
    // EINVAL means this kind of file cannot be synced, so it is not counted as a failure.
    if (m_error == 0 && fsync(m_file) != 0 && errno != EINVAL)
        m_error = errno ? errno : EIO;
#endif
    if (!Close() && m_error == 0)
        m_error = errno ? errno : EIO;
    std::error_code renamed;
    if (m_error == 0)
        std::filesystem::rename(m_temporary, m_path, renamed);
    if (m_error != 0 || renamed) {
        why = m_error ? ErrorText(m_error) : renamed.message();
        // The file is already closed, so Discard only removes the temporary name, which still
        // holds the unfinished file.
        Discard();
        return false;
    }
    // Cleared so that the destructor's Discard finds no temporary name and removes nothing.
    m_temporary.clear();
    return true;
}

void OutputFile::Discard()
{
    if (m_file >= 0)
        Close();
    if (!m_temporary.empty()) {
        std::error_code ignored;
        std::filesystem::remove(m_temporary, ignored);
        m_temporary.clear();
    }
    m_pending.clear();
}

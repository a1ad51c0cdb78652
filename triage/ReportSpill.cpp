/*
 * Stores appended records behind offsets: in memory up to a budget, and past it in a file that
 * this object creates and later removes. Append hands out offsets in one sequence across both
 * stores, and once the budget is passed every later record goes to the file. FinishAppending
 * writes the buffered tail, so it must come before reading from the file. Reading::Read then finds
 * a record in a memory chunk or in a cached piece of the file.
 */
#include "triage/ReportSpill.h"

#include <algorithm>
#include <fcntl.h>
#include <sys/stat.h>

#ifdef _WIN32
#include <io.h>
#else
#include <unistd.h>
#endif

namespace {
// Makes the file, which must not exist yet: nothing that stood at the name is ever written over or removed.
bool CreateOwnFile(const std::filesystem::path& path)
{
#ifdef _WIN32
    const int file = _wopen(path.c_str(), _O_WRONLY | _O_CREAT | _O_EXCL | _O_BINARY, _S_IREAD | _S_IWRITE);
    return file >= 0 && _close(file) == 0;
#else
    const int file = open(path.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC | O_NOCTTY, 0600);
    return file >= 0 && close(file) == 0;
#endif
}
} // namespace

ReportSpill::ReportSpill(std::filesystem::path path, size_t memoryBudget)
    : m_path(std::move(path)), m_memoryBudget(memoryBudget)
{
}

ReportSpill::~ReportSpill()
{
    if (m_created) {
        m_file.close();
        std::error_code ignored;
        std::filesystem::remove(m_path, ignored);
    }
}

uint64_t ReportSpill::Append(std::string_view bytes)
{
    if (!m_onDisk && m_inMemory + bytes.size() <= m_memoryBudget) {
        // A record always lands whole in one chunk: a new chunk begins when the last one lacks
        // room, and its capacity is reserved in advance, so appending never reallocates it.
        if (m_chunks.empty() || m_chunks.back().capacity() - m_chunks.back().size() < bytes.size()) {
            m_chunkStarts.push_back(m_inMemory);
            m_chunks.emplace_back().reserve(std::max(bytes.size(), kPiece));
        }
        m_chunks.back().append(bytes);
        const uint64_t offset = m_inMemory;
        m_inMemory += bytes.size();
        return offset;
    }
    if (!m_onDisk) {
        m_onDisk = true;
        m_created = CreateOwnFile(m_path);
        // Left unopened when the file could not be made: every write then fails, and FinishAppending tells it.
        if (m_created)
            m_file.open(m_path, std::ios::binary | std::ios::trunc);
        m_pending.reserve(2 * kPiece);
    }
    // The file's offsets continue after the memory's. Example: with 1,000 bytes in memory, 300
    // written and 20 pending, the next record starts at 1,320.
    const uint64_t offset = m_inMemory + m_written + m_pending.size();
    m_pending += bytes;
    if (m_pending.size() >= kPiece)
        WritePending();
    return offset;
}

bool ReportSpill::FinishAppending()
{
    if (!m_onDisk)
        return true;
    WritePending();
    if (!m_file.is_open())
        return false;
    m_file.close();
    return !m_file.fail();
}

void ReportSpill::WritePending()
{
    if (m_file.is_open())
        m_file.write(m_pending.data(), static_cast<std::streamsize>(m_pending.size()));
    // Counted even when no file is open, so offsets stay in sequence while FinishAppending reports
    // the failure.
    m_written += m_pending.size();
    m_pending.clear();
}

bool ReportSpill::Reading::Read(uint64_t offset, uint64_t length, std::string_view& bytes)
{
    const ReportSpill& spill = *m_spill;
    if (offset + length <= spill.m_inMemory) {
        // Finds the last chunk that starts at or before offset; the size check below rejects a
        // range that runs past that chunk's end.
        const auto chunk = static_cast<size_t>(
            std::upper_bound(spill.m_chunkStarts.begin(), spill.m_chunkStarts.end(), offset) -
            spill.m_chunkStarts.begin() - 1);
        bytes = std::string_view(spill.m_chunks[chunk])
                    .substr(static_cast<size_t>(offset - spill.m_chunkStarts[chunk]), static_cast<size_t>(length));
        return bytes.size() == length;
    }
    // Each record goes wholly to one store, so a range that starts in memory but ends past it is
    // refused.
    if (offset < spill.m_inMemory || !spill.m_onDisk)
        return false;
    offset -= spill.m_inMemory;
    if (offset < m_pieceStart || offset + length > m_pieceStart + m_piece.size()) {
        if (!m_file.is_open())
            m_file.open(spill.m_path, std::ios::binary);
        m_piece.resize(static_cast<size_t>(std::max<uint64_t>(length, kPiece)));
        // Clears the end-of-file state left by an earlier short read, which would otherwise make
        // seekg fail.
        m_file.clear();
        m_file.seekg(static_cast<std::streamoff>(offset));
        m_file.read(m_piece.data(), static_cast<std::streamsize>(m_piece.size()));
        m_piece.resize(static_cast<size_t>(m_file.gcount()));
        m_pieceStart = offset;
        if (m_piece.size() < length)
            return false;
    }
    bytes = std::string_view(m_piece).substr(static_cast<size_t>(offset - m_pieceStart), static_cast<size_t>(length));
    return true;
}

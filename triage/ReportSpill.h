#pragma once
#include <cstddef>
#include <cstdint>
#include <filesystem>
#include <fstream>
#include <string>
#include <string_view>
#include <vector>

#include "triage/LargeMemory.h"

// Reports in bytes, kept in memory up to a budget and on disk after it, so that memory stays bounded whatever
// the number of reports. On disk they are written and read back in pieces of kPiece bytes: they are read back in
// about the order they were written, so a piece read serves the reports after it too. One thread appends; once
// it has finished, any number read, each with a reading of its own.
class ReportSpill {
public:
    // One thread's reading of the spill.
    class Reading {
    public:
        explicit Reading(const ReportSpill& spill) : m_spill(&spill) {}
        // The bytes appended at offset, valid until the next Read; false when they cannot be read back.
        bool Read(uint64_t offset, uint64_t length, std::string_view& bytes);

    private:
        const ReportSpill* m_spill;
        std::ifstream m_file;
        std::string m_piece;
        uint64_t m_pieceStart = 0;
    };

    // The file at path is made only once the budget is spent, only where no file stands yet, and removed with the
    // spill.
    ReportSpill(std::filesystem::path path, size_t memoryBudget);
    ~ReportSpill();
    ReportSpill(const ReportSpill&) = delete;
    ReportSpill& operator=(const ReportSpill&) = delete;

    // Returns the bytes' offset, by which they are read back.
    uint64_t Append(std::string_view bytes);
    // Ends the appending; false when what went to disk could not be written.
    bool FinishAppending();
    const std::filesystem::path& Path() const { return m_path; }

private:
    // Pieces of four megabytes, a string's end mark included.
    static constexpr size_t kPiece = (4 << 20) - 1;
    using Chunk = std::basic_string<char, std::char_traits<char>, LargeAllocator<char>>;

    void WritePending();

    std::filesystem::path m_path;
    size_t m_memoryBudget;
    std::vector<Chunk> m_chunks; // what is kept in memory, in pieces never moved once written
    std::vector<uint64_t> m_chunkStarts;
    uint64_t m_inMemory = 0;
    bool m_onDisk = false; // once the budget is spent, everything after goes to the file
    bool m_created = false;
    std::ofstream m_file;
    std::string m_pending;
    uint64_t m_written = 0;
};

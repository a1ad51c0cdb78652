#pragma once
#include <atomic>
#include <condition_variable>
#include <cstddef>
#include <deque>
#include <filesystem>
#include <mutex>
#include <ostream>
#include <string>
#include <vector>

// The files under the paths given, handed to the readers as the walk finds them, so that reading begins at once;
// their order (each folder's files in the order of their names, so that the first place of a report does not
// depend on the order a file system lists them) is settled once the walk has ended.
class DeskFiles {
public:
    // Walks the inputs, handing each file over as it is found; what could not be listed or does not exist, and
    // an input that is neither a regular file nor a folder (a pipe, a device: never opened, so never waited on),
    // is told on errors and counted. Links to folders are not followed. One thread walks while any number take.
    // Its memory grows with the folders waiting to be listed, never with the square of their depth.
    bool Walk(const std::vector<std::filesystem::path>& inputs, std::ostream& errors);
    // The next file not yet taken and its number in the walk's order; false once the walk has ended and every
    // file is taken. The path stays where it is for as long as the files do.
    bool Take(size_t& found, const std::filesystem::path*& path);

    // Once the walk has ended: how many files were found, the place in their order of each number Take gave,
    // and the path of each place as shown, in UTF-8, as found under the path given.
    size_t Count() const { return m_order.size(); }
    // Inputs not read (missing, or not a file or folder) and folders that could not be listed.
    uint64_t InputsNotRead() const { return m_inputsNotRead; }
    uint64_t FoldersNotListed() const { return m_foldersNotListed; }
    size_t PlaceOf(size_t found) const { return m_placeOf[found]; }
    const std::string& ShownPath(size_t place) const { return m_found[m_order[place]].shownPath; }

private:
    // Hands the files found so far over to the readers.
    void HandOver();
    void Settle(const std::vector<size_t>& groupStarts);
    void Found(const std::filesystem::path& path);
    void WalkFolder(const std::filesystem::path& root, std::ostream& errors);

    struct File {
        std::filesystem::path path;
        std::string shownPath; // written once the walk has ended
    };
    std::vector<File> m_walked; // found by the walk, not yet handed over
    size_t m_handedOver = 0;
    std::atomic<unsigned> m_waiting{0};
    std::mutex m_mutex;
    std::condition_variable m_more;
    std::deque<File> m_found;
    size_t m_taken = 0;
    bool m_ended = false;
    std::vector<size_t> m_order; // the numbers in the walk, in the files' order
    std::vector<size_t> m_placeOf;
    uint64_t m_inputsNotRead = 0;
    uint64_t m_foldersNotListed = 0;
};

// A path as shown, in UTF-8: where paths are bytes (Linux), a byte that begins no UTF-8 character is shown by
// its number, "<0xE9>", so that every output stays valid UTF-8.
std::string Utf8Path(const std::filesystem::path& path);
// A path as an error line shows it: its control characters and direction overrides shown by number too.
std::string TerminalPath(const std::filesystem::path& path);

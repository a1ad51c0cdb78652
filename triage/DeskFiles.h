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
    // Walks the inputs, handing each file over as it is found; what could not be listed or does not exist is
    // told on errors. One thread walks while any number take.
    bool Walk(const std::vector<std::filesystem::path>& inputs, std::ostream& errors);
    // The next file not yet taken and its number in the walk's order; false once the walk has ended and every
    // file is taken. The path stays where it is for as long as the files do.
    bool Take(size_t& found, const std::filesystem::path*& path);

    // Once the walk has ended: how many files were found, the place in their order of each number Take gave,
    // and the path of each place as shown, in UTF-8, as found under the path given.
    size_t Count() const { return m_order.size(); }
    size_t PlaceOf(size_t found) const { return m_placeOf[found]; }
    const std::string& ShownPath(size_t place) const { return m_found[m_order[place]].shownPath; }

private:
    // Hands the files found so far over to the readers.
    void HandOver();
    void Settle(const std::vector<size_t>& groupStarts);

    struct File {
        std::filesystem::path path;
        std::string shownPath; // written once the walk has ended
    };
    std::vector<File> m_walked; // found by the walk, not yet handed over
    std::atomic<unsigned> m_waiting{0};
    std::mutex m_mutex;
    std::condition_variable m_more;
    std::deque<File> m_found;
    size_t m_taken = 0;
    bool m_ended = false;
    std::vector<size_t> m_order; // the numbers in the walk, in the files' order
    std::vector<size_t> m_placeOf;
};

// A path as shown, in UTF-8.
std::string Utf8Path(const std::filesystem::path& path);

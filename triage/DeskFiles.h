#pragma once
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
    struct File {
        std::filesystem::path path;
        std::string shownPath; // as found under the path given, in UTF-8
    };

    // Walks the inputs, handing each file over as it is found; what could not be listed or does not exist is
    // told on errors. One thread walks while any number take.
    bool Walk(const std::vector<std::filesystem::path>& inputs, std::ostream& errors);
    // The next file not yet taken and its number in the walk's order; false once the walk has ended and every
    // file is taken.
    bool Take(size_t& found, std::filesystem::path& path);

    // Once the walk has ended: the files in their order, and the place in it of each number Take gave.
    const std::vector<File>& InOrder() const { return m_inOrder; }
    size_t PlaceOf(size_t found) const { return m_placeOf[found]; }

private:
    void Found(File file);
    void Settle(const std::vector<size_t>& groupStarts);

    std::mutex m_mutex;
    std::condition_variable m_more;
    std::deque<File> m_found;
    size_t m_taken = 0;
    bool m_ended = false;
    std::vector<File> m_inOrder;
    std::vector<size_t> m_placeOf;
};

// A path as shown, in UTF-8.
std::string Utf8Path(const std::filesystem::path& path);

// Whether path a comes before path b, listed from one folder, as the paths compare: a folder level at a time.
bool InPathOrder(const std::filesystem::path::string_type& a, const std::filesystem::path::string_type& b);

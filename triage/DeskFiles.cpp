#include "triage/DeskFiles.h"

#include <algorithm>
#include <numeric>

namespace fs = std::filesystem;

std::string Utf8Path(const fs::path& path)
{
#ifdef _WIN32
    const std::u8string text = path.u8string();
    return std::string(text.begin(), text.end());
#else
    // Paths are bytes here: they are shown as they are.
    return path.native();
#endif
}

namespace {
constexpr size_t kBatch = 64;

// The path as text that sorts as paths compare, a folder level at a time: each separator made the least character
// of all, NUL, which no name holds.
fs::path::string_type SortKey(const fs::path& path)
{
    fs::path::string_type key = path.native();
    for (fs::path::value_type& c : key)
        if (c == fs::path::preferred_separator || c == '/')
            c = 0;
    return key;
}
} // namespace

void DeskFiles::HandOver()
{
    {
        const std::lock_guard<std::mutex> lock(m_mutex);
        for (File& file : m_walked)
            m_found.push_back(std::move(file));
    }
    m_walked.clear();
    m_more.notify_all();
}

bool DeskFiles::Walk(const std::vector<fs::path>& inputs, std::ostream& errors)
{
    bool whole = true;
    // Where each input's files begin in the walk: a folder's are put in order among themselves.
    std::vector<size_t> groupStarts;
    size_t found = 0;
    for (const fs::path& input : inputs) {
        groupStarts.push_back(found);
        std::error_code error;
        if (fs::is_directory(input, error)) {
            for (fs::recursive_directory_iterator walk(input, fs::directory_options::skip_permission_denied, error),
                 end;
                 !error && walk != end; walk.increment(error)) {
                std::error_code typeError;
                if (walk->is_regular_file(typeError)) {
                    m_walked.push_back({walk->path(), {}});
                    ++found;
                    // Files go over in batches, or at once to a reader that has none.
                    if (m_walked.size() >= kBatch || m_waiting.load(std::memory_order_relaxed) > 0)
                        HandOver();
                }
            }
            if (error) {
                errors << "tarvik-triage: could not list " << Utf8Path(input) << ": " << error.message() << "\n";
                whole = false;
            }
        } else if (fs::exists(input, error)) {
            m_walked.push_back({input, {}});
            ++found;
        } else {
            errors << "tarvik-triage: " << Utf8Path(input) << " does not exist\n";
            whole = false;
        }
    }
    HandOver();
    Settle(groupStarts);
    return whole;
}

void DeskFiles::Settle(const std::vector<size_t>& groupStarts)
{
    std::unique_lock<std::mutex> lock(m_mutex);
    m_ended = true;
    // No file is found after this; readers may still read the paths they took, beside which only the shown paths
    // are written below.
    const size_t count = m_found.size();
    lock.unlock();
    m_more.notify_all();

    m_order.resize(count);
    std::iota(m_order.begin(), m_order.end(), size_t{0});
    std::vector<fs::path::string_type> keys;
    keys.reserve(count);
    for (const File& file : m_found)
        keys.push_back(SortKey(file.path));
    for (size_t group = 0; group < groupStarts.size(); ++group) {
        const auto begin = m_order.begin() + static_cast<std::ptrdiff_t>(groupStarts[group]);
        const auto end = group + 1 < groupStarts.size()
                             ? m_order.begin() + static_cast<std::ptrdiff_t>(groupStarts[group + 1])
                             : m_order.end();
        std::sort(begin, end, [&](size_t a, size_t b) { return keys[a] < keys[b]; });
    }
    m_placeOf.resize(count);
    for (size_t place = 0; place < count; ++place)
        m_placeOf[m_order[place]] = place;
    for (File& file : m_found)
        file.shownPath = Utf8Path(file.path);
}

bool DeskFiles::Take(size_t& found, const fs::path*& path)
{
    std::unique_lock<std::mutex> lock(m_mutex);
    if (m_taken == m_found.size() && !m_ended) {
        ++m_waiting;
        m_more.wait(lock, [&] { return m_taken < m_found.size() || m_ended; });
        --m_waiting;
    }
    if (m_taken == m_found.size())
        return false;
    found = m_taken++;
    path = &m_found[found].path;
    return true;
}

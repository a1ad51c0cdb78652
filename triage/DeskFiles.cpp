#include "triage/DeskFiles.h"

#include <algorithm>
#include <numeric>

#include "core/Utf8.h"
#include "triage/OutsideText.h"

namespace fs = std::filesystem;

std::string Utf8Path(const fs::path& path)
{
#ifdef _WIN32
    const std::u8string text = path.u8string();
    return std::string(text.begin(), text.end());
#else
    return Utf8WithBytesShown(path.native());
#endif
}

std::string TerminalPath(const fs::path& path)
{
    return TerminalText(Utf8Path(path));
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
    m_handedOver += m_walked.size();
    m_walked.clear();
    m_more.notify_all();
}

void DeskFiles::Found(const fs::path& path)
{
    m_walked.push_back({path, {}});
    // Files go over in batches, or at once to a reader that has none.
    if (m_walked.size() >= kBatch || m_waiting.load(std::memory_order_relaxed) > 0)
        HandOver();
}

void DeskFiles::WalkFolder(const fs::path& root, std::ostream& errors)
{
    // A folder that cannot be listed, told once: a path too long to open is far too long to show, so it is told
    // by its depth below the root.
    const auto notListed = [&](const fs::path& folder, size_t depth, const std::error_code& error) {
        ++m_foldersNotListed;
        if (error == std::errc::filename_too_long || folder.native().size() > 1024)
            errors << "tarvik-triage: could not list a folder " << depth << " levels below " << TerminalPath(root)
                   << ": " << (error == std::errc::filename_too_long ? "nested too deep to open" : error.message())
                   << "\n";
        else
            errors << "tarvik-triage: could not list " << TerminalPath(folder) << ": " << error.message() << "\n";
    };
    // The folders still to list, each with its depth below the root. Each is listed whole before the next, so
    // that no more than one folder is open at once, whatever the depth.
    std::vector<std::pair<fs::path, size_t>> pending = {{root, 0}};
    while (!pending.empty()) {
        const auto [folder, depth] = std::move(pending.back());
        pending.pop_back();
        std::error_code error;
        for (fs::directory_iterator entry(folder, error), end; !error && entry != end; entry.increment(error)) {
            std::error_code typeError;
            const fs::file_status own = entry->symlink_status(typeError);
            if (typeError) {
                // Its path is too long to look at: whatever it is, it cannot be opened either.
                notListed(entry->path(), depth + 1, typeError);
            } else if (fs::is_directory(own)) {
                pending.emplace_back(entry->path(), depth + 1);
            } else if (entry->is_regular_file(typeError)) {
                Found(entry->path());
            }
        }
        if (error)
            notListed(folder, depth, error);
    }
}

bool DeskFiles::Walk(const std::vector<fs::path>& inputs, std::ostream& errors)
{
    // Where each input's files begin in the walk: a folder's are put in order among themselves.
    std::vector<size_t> groupStarts;
    for (const fs::path& input : inputs) {
        groupStarts.push_back(m_walked.size() + m_handedOver);
        std::error_code error;
        const fs::file_status status = fs::status(input, error);
        if (fs::is_directory(status)) {
            WalkFolder(input, errors);
        } else if (fs::is_regular_file(status)) {
            Found(input);
        } else {
            ++m_inputsNotRead;
            errors << "tarvik-triage: " << TerminalPath(input)
                   << (fs::exists(status) ? " is not a file or folder (a pipe or a device), not read\n"
                                          : " does not exist\n");
        }
    }
    HandOver();
    Settle(groupStarts);
    return m_inputsNotRead == 0 && m_foldersNotListed == 0;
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

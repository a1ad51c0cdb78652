#include "triage/DeskFiles.h"

#include <algorithm>
#include <cstdint>
#include <numeric>
#include <type_traits>

namespace fs = std::filesystem;

std::string Utf8Path(const fs::path& path)
{
    const std::u8string text = path.u8string();
    return std::string(text.begin(), text.end());
}

bool InPathOrder(const fs::path::string_type& a, const fs::path::string_type& b)
{
    // As text, with a separator before any other character: the same order, without taking each path apart.
    const auto level = [](fs::path::value_type c) {
        return c == fs::path::preferred_separator || c == '/'
                   ? 0u
                   : static_cast<uint32_t>(static_cast<std::make_unsigned_t<fs::path::value_type>>(c)) + 1;
    };
    const size_t common = std::min(a.size(), b.size());
    const auto differ = std::mismatch(a.begin(), a.begin() + static_cast<std::ptrdiff_t>(common), b.begin());
    if (differ.first != a.begin() + static_cast<std::ptrdiff_t>(common))
        return level(*differ.first) < level(*differ.second);
    return a.size() < b.size();
}

void DeskFiles::Found(File file)
{
    {
        const std::lock_guard<std::mutex> lock(m_mutex);
        m_found.push_back(std::move(file));
    }
    m_more.notify_one();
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
                    Found({walk->path(), Utf8Path(walk->path())});
                    ++found;
                }
            }
            if (error) {
                errors << "tarvik-triage: could not list " << Utf8Path(input) << ": " << error.message() << "\n";
                whole = false;
            }
        } else if (fs::exists(input, error)) {
            Found({input, Utf8Path(input)});
            ++found;
        } else {
            errors << "tarvik-triage: " << Utf8Path(input) << " does not exist\n";
            whole = false;
        }
    }
    Settle(groupStarts);
    return whole;
}

void DeskFiles::Settle(const std::vector<size_t>& groupStarts)
{
    std::unique_lock<std::mutex> lock(m_mutex);
    m_ended = true;
    // Readers hold the paths they took by value; the files found are not changed again from here.
    const size_t count = m_found.size();
    lock.unlock();
    m_more.notify_all();

    std::vector<size_t> order(count);
    std::iota(order.begin(), order.end(), size_t{0});
    for (size_t group = 0; group < groupStarts.size(); ++group) {
        const auto begin = order.begin() + static_cast<std::ptrdiff_t>(groupStarts[group]);
        const auto end = group + 1 < groupStarts.size()
                             ? order.begin() + static_cast<std::ptrdiff_t>(groupStarts[group + 1])
                             : order.end();
        std::sort(begin, end,
                  [&](size_t a, size_t b) { return InPathOrder(m_found[a].path.native(), m_found[b].path.native()); });
    }
    m_inOrder.reserve(count);
    m_placeOf.resize(count);
    for (size_t place = 0; place < count; ++place) {
        m_placeOf[order[place]] = place;
        m_inOrder.push_back(m_found[order[place]]);
    }
}

bool DeskFiles::Take(size_t& found, fs::path& path)
{
    std::unique_lock<std::mutex> lock(m_mutex);
    m_more.wait(lock, [&] { return m_taken < m_found.size() || m_ended; });
    if (m_taken == m_found.size())
        return false;
    found = m_taken++;
    path = m_found[found].path;
    return true;
}

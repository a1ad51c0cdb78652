#include "checks/common/PathFingerprints.h"

namespace {
uint64_t Fingerprint(std::wstring_view text)
{
    // FNV-1a over the UTF-16 units, then a finaliser that spreads every bit over the whole word.
    uint64_t hash = 0xcbf29ce484222325ull;
    for (wchar_t c : text) {
        hash ^= static_cast<uint16_t>(c);
        hash *= 0x100000001b3ull;
    }
    hash ^= hash >> 33;
    hash *= 0xff51afd7ed558ccdull;
    hash ^= hash >> 33;
    hash *= 0xc4ceb9fe1a85ec53ull;
    hash ^= hash >> 33;
    return hash ? hash : 1;
}
} // namespace

bool PathFingerprints::Insert(std::wstring_view foldedPath)
{
    // Filled up to three quarters: a few probes a lookup, and eight to eleven bytes a path.
    if ((m_used + 1) * 4 > m_slots.size() * 3)
        Grow();
    const uint64_t fingerprint = Fingerprint(foldedPath);
    const size_t mask = m_slots.size() - 1;
    for (size_t slot = static_cast<size_t>(fingerprint) & mask;; slot = (slot + 1) & mask) {
        if (m_slots[slot] == fingerprint)
            return false;
        if (m_slots[slot] == 0) {
            m_slots[slot] = fingerprint;
            ++m_used;
            return true;
        }
    }
}

void PathFingerprints::Grow()
{
    std::vector<uint64_t> old = std::move(m_slots);
    m_slots.assign(old.empty() ? 64 : old.size() * 2, 0);
    const size_t mask = m_slots.size() - 1;
    for (uint64_t fingerprint : old) {
        if (fingerprint == 0)
            continue;
        size_t slot = static_cast<size_t>(fingerprint) & mask;
        while (m_slots[slot] != 0)
            slot = (slot + 1) & mask;
        m_slots[slot] = fingerprint;
    }
}

#pragma once
#include <cstdint>
#include <string_view>
#include <vector>

// Remembers which paths were seen, by a 64-bit fingerprint of each: a loader list of hundreds of
// thousands of entries is checked for repeats in one pass, in about ten bytes a path. Two different
// paths share a fingerprint with a chance of about n * n / 2^65 (below one in a hundred million for
// 600,000 paths).
class PathFingerprints {
public:
    // False when the path was inserted before. Give paths already folded with FoldCase.
    bool Insert(std::wstring_view foldedPath);

private:
    void Grow();

    std::vector<uint64_t> m_slots; // open addressing; 0 marks an empty slot
    size_t m_used = 0;
};

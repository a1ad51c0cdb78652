#pragma once
#include <cstddef>
#include <cstdint>
#include <vector>

// A picture as rows of pixels from the top, each 0x00RRGGBB.
struct PixelImage {
    int width = 0;
    int height = 0;
    std::vector<uint32_t> pixels;

    uint32_t At(int x, int y) const { return pixels[static_cast<size_t>(y) * static_cast<size_t>(width) + x]; }
};

// The picture drawn at another size with a tent filter that spans a whole source pixel when enlarging
// and a whole target pixel's footprint when shrinking: smooth edges without the lost rows and columns of
// a nearest-pixel stretch. An empty picture, or an empty size, gives an empty picture.
PixelImage ResampleImage(const PixelImage& source, int width, int height);

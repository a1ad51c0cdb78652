#include "core/ImageResampling.h"

#include <algorithm>
#include <cmath>

namespace {
// The source pixels that make up one target pixel along one axis, and the weight of each.
struct Taps {
    int first = 0;
    std::vector<double> weights;
};

std::vector<Taps> TapsAlong(int sourceLength, int targetLength)
{
    const double scale = static_cast<double>(targetLength) / sourceLength;
    // Shrinking, each target pixel covers 1/scale source pixels: the filter widens to cover them all.
    const double support = scale < 1.0 ? 1.0 / scale : 1.0;
    std::vector<Taps> along(static_cast<size_t>(targetLength));
    for (int target = 0; target < targetLength; ++target) {
        const double centre = (target + 0.5) / scale - 0.5;
        const int first = static_cast<int>(std::floor(centre - support)) + 1;
        const int last = static_cast<int>(std::ceil(centre + support)) - 1;
        Taps& taps = along[static_cast<size_t>(target)];
        taps.first = std::clamp(first, 0, sourceLength - 1);
        const int lastInside = std::clamp(last, taps.first, sourceLength - 1);
        std::vector<double> weights(static_cast<size_t>(lastInside - taps.first + 1), 0.0);
        double total = 0.0;
        for (int source = first; source <= last; ++source) {
            const double weight = std::max(0.0, 1.0 - std::abs(source - centre) / support);
            // Beyond the edges the edge pixel stands in for the missing ones.
            const int at = std::clamp(source, taps.first, lastInside) - taps.first;
            weights[static_cast<size_t>(at)] += weight;
            total += weight;
        }
        for (double& weight : weights)
            weight /= total;
        taps.weights = std::move(weights);
    }
    return along;
}

struct Channels {
    double red = 0, green = 0, blue = 0;

    void Add(uint32_t pixel, double weight)
    {
        red += weight * ((pixel >> 16) & 0xFF);
        green += weight * ((pixel >> 8) & 0xFF);
        blue += weight * (pixel & 0xFF);
    }
    void Add(const Channels& other, double weight)
    {
        red += weight * other.red;
        green += weight * other.green;
        blue += weight * other.blue;
    }
    uint32_t ToPixel() const
    {
        const auto channel = [](double value) {
            return static_cast<uint32_t>(std::clamp(std::lround(value), 0L, 255L));
        };
        return (channel(red) << 16) | (channel(green) << 8) | channel(blue);
    }
};
} // namespace

PixelImage ResampleImage(const PixelImage& source, int width, int height)
{
    PixelImage target;
    if (source.width <= 0 || source.height <= 0 || width <= 0 || height <= 0 ||
        source.pixels.size() != static_cast<size_t>(source.width) * static_cast<size_t>(source.height))
        return target;
    target.width = width;
    target.height = height;
    const std::vector<Taps> across = TapsAlong(source.width, width);
    const std::vector<Taps> down = TapsAlong(source.height, height);

    // Rows first at the new width, then columns at the new height.
    std::vector<Channels> rows(static_cast<size_t>(width) * static_cast<size_t>(source.height));
    for (int y = 0; y < source.height; ++y) {
        for (int x = 0; x < width; ++x) {
            const Taps& taps = across[static_cast<size_t>(x)];
            Channels& sum = rows[static_cast<size_t>(y) * static_cast<size_t>(width) + x];
            for (size_t i = 0; i < taps.weights.size(); ++i)
                sum.Add(source.At(taps.first + static_cast<int>(i), y), taps.weights[i]);
        }
    }
    target.pixels.resize(static_cast<size_t>(width) * static_cast<size_t>(height));
    for (int y = 0; y < height; ++y) {
        const Taps& taps = down[static_cast<size_t>(y)];
        for (int x = 0; x < width; ++x) {
            Channels sum;
            for (size_t i = 0; i < taps.weights.size(); ++i)
                sum.Add(rows[static_cast<size_t>(taps.first + static_cast<int>(i)) * static_cast<size_t>(width) + x],
                        taps.weights[i]);
            target.pixels[static_cast<size_t>(y) * static_cast<size_t>(width) + x] = sum.ToPixel();
        }
    }
    return target;
}

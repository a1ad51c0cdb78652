/*
 * Tests ResampleImage, which scales a PixelImage of packed 24-bit colours to a new width and
 * height. The sources are plain colours, one-pixel stripes and a two-pixel ramp. Filled and
 * Stripes build those sources. Grey reads the low byte, which on the black-and-white images used
 * here equals every channel.
 */
#include "core/ImageResampling.h"

#include <gtest/gtest.h>

#include <cstdlib>

namespace {
PixelImage Filled(int width, int height, uint32_t colour)
{
    // The product is taken in size_t so that width times height does not overflow int.
    return {width, height, std::vector<uint32_t>(static_cast<size_t>(width) * height, colour)};
}

// Black and white columns, one pixel each, starting with black.
PixelImage Stripes(int width, int height)
{
    PixelImage image = Filled(width, height, 0);
    for (int y = 0; y < height; ++y)
        for (int x = 1; x < width; x += 2)
            image.pixels[static_cast<size_t>(y) * width + x] = 0xFFFFFF;
    return image;
}

int Grey(uint32_t pixel)
{
    return static_cast<int>(pixel & 0xFF);
}
} // namespace

TEST(ResampleImage, KeepsAPlainColourPlainAtEverySize)
{
    const PixelImage plain = Filled(177, 141, 0x422100);
    // The sizes cover the same size, growth and shrinking by non-integral factors, a single pixel,
    // and a 500x3 strip that widens one axis while shrinking the other. A plain colour must come
    // out exact at each of them, so rounding in the blend must not drift.
    for (const auto& [width, height] : {std::pair{177, 141}, {266, 212}, {354, 282}, {88, 70}, {1, 1}, {500, 3}}) {
        const PixelImage scaled = ResampleImage(plain, width, height);
        ASSERT_EQ(scaled.width, width);
        ASSERT_EQ(scaled.height, height);
        for (uint32_t pixel : scaled.pixels)
            ASSERT_EQ(pixel, 0x422100u) << width << "x" << height;
    }
}

TEST(ResampleImage, TheSameSizeGivesTheSamePixels)
{
    const PixelImage stripes = Stripes(9, 4);
    EXPECT_EQ(ResampleImage(stripes, 9, 4).pixels, stripes.pixels);
}

TEST(ResampleImage, HalvingAveragesWhatEachPixelCovers)
{
    // A nearest-pixel stretch would keep one column of each pair and show only black or only white.
    const PixelImage half = ResampleImage(Stripes(16, 2), 8, 1);
    // Each output pixel covers one black and one white column, so its grey should sit near 128.
    // The tolerance of 40 leaves room for weighting that is not exactly even.
    for (uint32_t pixel : half.pixels)
        EXPECT_NEAR(Grey(pixel), 128, 40);
}

TEST(ResampleImage, EnlargingBlendsBetweenNeighboursAndKeepsTheEdges)
{
    PixelImage ramp = Filled(2, 1, 0);
    ramp.pixels[1] = 0xFFFFFF;
    const PixelImage wide = ResampleImage(ramp, 8, 1);
    EXPECT_EQ(Grey(wide.pixels.front()), 0);
    EXPECT_EQ(Grey(wide.pixels.back()), 255);
    // The grey must never fall from left to right, and the two ends must stay exactly black and
    // white.
    for (int x = 1; x < 8; ++x)
        EXPECT_GE(Grey(wide.pixels[x]), Grey(wide.pixels[x - 1])) << "at " << x;
    EXPECT_GT(Grey(wide.pixels[4]), 0);
    EXPECT_LT(Grey(wide.pixels[3]), 255);
}

TEST(ResampleImage, KeepsEachChannelApart)
{
    // Pure red scaled from 3x3 to 7x5 must stay pure red, so the blend never carries one channel
    // into another.
    const PixelImage scaled = ResampleImage(Filled(3, 3, 0xFF0000), 7, 5);
    for (uint32_t pixel : scaled.pixels)
        ASSERT_EQ(pixel, 0xFF0000u);
}

TEST(ResampleImage, NothingToDrawGivesAnEmptyPicture)
{
    const PixelImage some = Filled(4, 4, 0xFFFFFF);
    const struct {
        PixelImage source;
        int width;
        int height;
    } cases[] = {
        {PixelImage{}, 10, 10},
        {some, 0, 10},
        {some, 10, -1},
        {PixelImage{4, 4, std::vector<uint32_t>(3)}, 8, 8}, // fewer pixels than its size says
    };
    // None of these cases has anything to draw: no source pixels, a zero or negative target size,
    // or a pixel vector shorter than width times height. Each must give width 0 and no pixels.
    for (const auto& c : cases) {
        const PixelImage scaled = ResampleImage(c.source, c.width, c.height);
        EXPECT_EQ(scaled.width, 0);
        EXPECT_TRUE(scaled.pixels.empty());
    }
}

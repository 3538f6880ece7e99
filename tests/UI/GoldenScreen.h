// GoldenScreen.h: compares the composed screen with a golden picture under
// tests/fixtures/ui/: pixels outside the text boxes exactly; inside a text
// box (where FreeType and the installed font draw) the mean difference over
// the box's pixels and three channels may be up to kTextTolerance levels of
// 255, so that a font update moves no test. With QV_WRITE_GOLDEN set the
// picture is written instead (tools/update-golden.sh ui). A mismatch leaves
// the picture drawn beside the test binary as <name>.actual.png.
#pragma once

#include "platform/DrawingTypes.h"
#include "platform/Png.h"
#include "platform/Surface.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <string>
#include <vector>

constexpr double kTextTolerance = 12.0;

inline std::string GoldenPath(const std::string& name)
{
    return std::string(QV_SOURCE_DIR) + "/tests/fixtures/ui/" + name + ".png";
}

inline void ExpectScreenMatchesGolden(const platform::Surface& screen, const std::string& name,
                                      const std::vector<platform::PixelRect>& textBoxes)
{
    const auto* pixels = reinterpret_cast<const uint32_t*>(screen.Row(0));
    const int32_t stride = screen.StrideBytes();
    if (std::getenv("QV_WRITE_GOLDEN") != nullptr) {
        ASSERT_EQ(platform::WritePng(GoldenPath(name), screen.Width(), screen.Height(), pixels, stride,
                                     platform::PngAlpha::Drop),
                  platform::kErrorNone);
        return;
    }
    platform::PngImage golden;
    std::string problem;
    ASSERT_EQ(platform::ReadPng(GoldenPath(name), golden, problem), platform::kErrorNone) << name << ": " << problem;
    ASSERT_EQ(golden.width, screen.Width()) << name;
    ASSERT_EQ(golden.height, screen.Height()) << name;
    auto drawn = [&](int32_t x, int32_t y) {
        return reinterpret_cast<const uint32_t*>(screen.Row(y))[x] & 0xFFFFFFu;
    };
    auto expected = [&](int32_t x, int32_t y) { return golden.pixels[static_cast<size_t>(y) * golden.width + x] & 0xFFFFFFu; };
    auto inText = [&](int32_t x, int32_t y) {
        for (const platform::PixelRect& box : textBoxes)
            if (x >= box.left && x < box.right && y >= box.top && y < box.bottom) return true;
        return false;
    };
    int32_t exactMisses = 0;
    for (int32_t y = 0; y < screen.Height(); ++y)
        for (int32_t x = 0; x < screen.Width(); ++x)
            if (!inText(x, y) && drawn(x, y) != expected(x, y)) ++exactMisses;
    bool textOff = false;
    for (const platform::PixelRect& box : textBoxes) {
        double sum = 0.0;
        int64_t count = 0;
        for (int32_t y = std::max(box.top, 0); y < std::min(box.bottom, screen.Height()); ++y)
            for (int32_t x = std::max(box.left, 0); x < std::min(box.right, screen.Width()); ++x, count += 3)
                for (int shift = 0; shift < 24; shift += 8)
                    sum += std::abs(static_cast<int>((drawn(x, y) >> shift) & 0xFF) -
                                    static_cast<int>((expected(x, y) >> shift) & 0xFF));
        if (count > 0 && sum / static_cast<double>(count) > kTextTolerance) textOff = true;
    }
    EXPECT_EQ(exactMisses, 0) << name << ": pixels outside the text differ";
    EXPECT_FALSE(textOff) << name << ": a text box differs beyond the tolerance";
    if (exactMisses != 0 || textOff)
        platform::WritePng(name + ".actual.png", screen.Width(), screen.Height(), pixels, stride,
                           platform::PngAlpha::Drop);
}

// GoldenPicture.h: compares a drawn picture with a golden PNG file, exactly
// where our own code draws and with a stated tolerance where a system
// library draws text (FreeType glyphs change with a font or library update
// while nothing of ours is wrong).
//
//     const GoldenTextArea text[] = {{CRectI{0, 4, 240, 34}}};
//     EXPECT_TRUE(MatchesGoldenPicture(scene, goldenPath, text, "scene.actual.png"));
//
// Outside the text areas every pixel's colour (alpha not compared) must be
// equal. Inside a text area the "ink" (pixels whose colour differs from the
// area's background, the colour of its top-left pixel in the golden picture)
// is compared instead: the count of ink pixels may differ by
// inkCountTolerance (a fraction of the golden's count) and each edge of the
// box around the ink by edgeTolerance pixels. So text that went missing,
// moved, or changed size or colour fails; a glyph drawn a little
// differently does not. Text areas must not overlap what our own code draws.
//
// On a mismatch the picture is saved as `actualName` in the working folder
// and the message says what differed. The golden file is written instead
// (and the comparison passes) when QV_WRITE_GOLDEN is set.
#pragma once

#include "QvLibC/Geometry/QvRectI.h"
#include "QvLibC/Graphics/QvBmp32.h"
#include "QvLibC/Graphics/QvBmpPngFile.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <cstdlib>
#include <span>
#include <sstream>
#include <string>

struct GoldenTextArea {
    CRectI rect;                          // pixels; right and bottom exclusive
    double inkCountTolerance = 0.25;      // fraction of the golden's ink pixels
    int32_t edgeTolerance = 3;            // pixels, each edge of the ink's box
};

namespace golden_picture_detail {

inline uint32_t Colour(const CBmp32& picture, int32_t x, int32_t y)
{
    return picture.Row(y)[x] & 0x00FFFFFFu;
}

inline bool Inside(const CRectI& rect, int32_t x, int32_t y)
{
    return x >= rect.left && x < rect.right && y >= rect.top && y < rect.bottom;
}

struct Ink {
    int64_t count = 0;
    CRectI box{INT32_MAX, INT32_MAX, INT32_MIN, INT32_MIN};
};

inline Ink InkOf(const CBmp32& picture, const CRectI& area, uint32_t background)
{
    Ink ink;
    for (int32_t y = area.top; y < area.bottom; ++y)
        for (int32_t x = area.left; x < area.right; ++x) {
            if (Colour(picture, x, y) == background) continue;
            ++ink.count;
            ink.box.left = std::min(ink.box.left, x);
            ink.box.top = std::min(ink.box.top, y);
            ink.box.right = std::max(ink.box.right, x + 1);
            ink.box.bottom = std::max(ink.box.bottom, y + 1);
        }
    return ink;
}

inline bool BoxesAgree(const CRectI& a, const CRectI& b, int32_t tolerance)
{
    return std::abs(a.left - b.left) <= tolerance && std::abs(a.top - b.top) <= tolerance &&
           std::abs(a.right - b.right) <= tolerance && std::abs(a.bottom - b.bottom) <= tolerance;
}

} // namespace golden_picture_detail

inline testing::AssertionResult MatchesGoldenPicture(const CBmp32& actual, const std::string& goldenPath,
                                                     std::span<const GoldenTextArea> textAreas,
                                                     const std::string& actualName)
{
    using namespace golden_picture_detail;
    if (std::getenv("QV_WRITE_GOLDEN") != nullptr) {
        if (SaveBmp32AsPng(actual, goldenPath) != platform::kErrorNone)
            return testing::AssertionFailure() << "cannot write " << goldenPath;
        return testing::AssertionSuccess() << "wrote " << goldenPath;
    }
    CBmp32 golden(0, 0);
    std::string problem;
    if (LoadBmp32FromPng(golden, goldenPath, problem) != platform::kErrorNone)
        return testing::AssertionFailure() << "cannot read " << goldenPath << ": " << problem;
    if (golden.Width() != actual.Width() || golden.Height() != actual.Height())
        return testing::AssertionFailure() << "size " << actual.Width() << " x " << actual.Height()
                                           << ", golden " << golden.Width() << " x " << golden.Height();

    std::ostringstream failures;
    int64_t exactDifferences = 0;
    for (int32_t y = 0; y < actual.Height(); ++y)
        for (int32_t x = 0; x < actual.Width(); ++x) {
            const bool inText = std::any_of(textAreas.begin(), textAreas.end(),
                                            [&](const GoldenTextArea& area) { return Inside(area.rect, x, y); });
            if (!inText && Colour(actual, x, y) != Colour(golden, x, y)) ++exactDifferences;
        }
    if (exactDifferences != 0) failures << exactDifferences << " pixels differ outside the text areas; ";

    for (const GoldenTextArea& area : textAreas) {
        // An area may reach past the picture's edge (a label at the border):
        // only its part inside the picture is read.
        const CRectI inside{std::max(area.rect.left, 0), std::max(area.rect.top, 0),
                            std::min(area.rect.right, golden.Width()), std::min(area.rect.bottom, golden.Height())};
        if (inside.left >= inside.right || inside.top >= inside.bottom) continue;
        const uint32_t background = Colour(golden, inside.left, inside.top);
        const Ink expected = InkOf(golden, inside, background);
        const Ink drawn = InkOf(actual, inside, background);
        const double allowed = area.inkCountTolerance * static_cast<double>(expected.count);
        const bool countAgrees = std::abs(static_cast<double>(drawn.count - expected.count)) <= allowed;
        if (!countAgrees || !BoxesAgree(drawn.box, expected.box, area.edgeTolerance)) {
            failures << "text area (" << area.rect.left << ", " << area.rect.top << ", " << area.rect.right << ", "
                     << area.rect.bottom << "): " << drawn.count << " ink pixels in (" << drawn.box.left << ", "
                     << drawn.box.top << ", " << drawn.box.right << ", " << drawn.box.bottom << "), golden "
                     << expected.count << " in (" << expected.box.left << ", " << expected.box.top << ", "
                     << expected.box.right << ", " << expected.box.bottom << "); ";
        }
    }
    if (failures.str().empty()) return testing::AssertionSuccess();
    SaveBmp32AsPng(actual, actualName);
    return testing::AssertionFailure() << failures.str() << "see " << actualName << " in the test's working folder";
}

// RasterSceneGoldenTest.cpp: one picture of text and primitives compared
// with the golden file tests/fixtures/graphics/raster-scene.png.
//
// The golden file is made only by an explicit run of
// tools/update-golden.sh raster (it sets QV_WRITE_GOLDEN); review the new
// picture before committing it. A mismatch leaves the picture this run drew
// beside the test binary as raster-scene.actual.png. The text areas are
// compared with the tolerance of tests/support/GoldenPicture.h, so that a
// font or FreeType update does not fail the suite.
#include "QvLibC/Graphics/QvBmp32.h"
#include "QvLibC/Graphics/QvBmpPngFile.h"
#include "platform/TextDrawing.h"
#include "tests/support/GoldenPicture.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstdlib>
#include <string>

namespace {

constexpr int32_t kWidth = 240;
constexpr int32_t kHeight = 180;
const std::string kGoldenPath = std::string(QV_SOURCE_DIR) + "/tests/fixtures/graphics/raster-scene.png";

// A 16 x 16 picture: a colour ramp whose alpha falls off towards the corners.
void MakePicture(CBmp32& picture)
{
    picture.SetSize(16, 16);
    for (int32_t y = 0; y < 16; ++y)
        for (int32_t x = 0; x < 16; ++x) {
            const int32_t distance = std::abs(2 * x - 15) + std::abs(2 * y - 15);
            const auto alpha = static_cast<uint32_t>(std::max(0, 255 - distance * 8));
            picture.Row(y)[x] = (alpha << 24) | (static_cast<uint32_t>(x * 16) << 16) |
                                (static_cast<uint32_t>(y * 16) << 8) | 0xC0u;
        }
}

void DrawTextPart(CBmp32& scene)
{
    platform::LogicalFont record;
    record.faceName = u"DejaVu Sans";
    record.height = 13;                            // 10 points at 96 dpi
    const auto small = platform::CreateFontFromRecord(record);
    record.height = 27;                            // 10 points at 192 dpi
    record.weight = platform::kFontWeightBold;
    const auto large = platform::CreateFontFromRecord(record);
    ASSERT_NE(small, nullptr);
    ASSERT_NE(large, nullptr);

    // Device-context drawing clears alpha: keep the region's alpha around it.
    const CRectI region{0, 0, kWidth, 90};
    CAlphaBytes alpha = scene.GetAlpha(region);
    platform::DeviceContext* dc = scene.DCCreate();
    dc->SetBackgroundMode(platform::BackgroundMode::Transparent);
    dc->SelectFont(large.get());
    dc->SetTextColour(platform::MakeColourRef(255, 255, 255));
    platform::PixelRect title{0, 4, kWidth, 34};
    platform::DrawText(*dc, CStr("45\xB0N 4\xB0""E").WideText(), title,
                       platform::kDrawTextCentre | platform::kDrawTextSingleLine | platform::kDrawTextVCentre);
    dc->SelectFont(small.get());
    dc->SetTextColour(platform::MakeColourRef(255, 230, 120));
    platform::PixelRect body{8, 36, 150, 88};
    const CStr text("No\xEBl & Zo\xEB sail from Vaerlo to the light at 12\xB0 30'.");
    platform::DrawText(*dc, std::u16string_view(text.WideText(), static_cast<std::size_t>(text.Length())), body,
                       platform::kDrawTextWordBreak | platform::kDrawTextNoPrefix);
    dc->SetPen(platform::Pen{platform::PenStyle::Solid, 1, platform::MakeColourRef(120, 200, 255)});
    dc->SetBrush(platform::Brush{platform::BrushStyle::Null, 0});
    dc->DrawRoundRect(platform::PixelRect{4, 34, 156, 88}, 10, 10);
    dc->SelectFont(nullptr);
    scene.DCRelease();
    scene.SetAlpha(region, std::move(alpha));
}

void DrawScene(CBmp32& scene)
{
    scene.SetSize(kWidth, kHeight);
    scene.Fill(0xFF203048u);
    CBmp32 picture(0, 0);
    MakePicture(picture);
    // Pictures: scaled with alpha, tinted, and on a turned quadrilateral.
    picture.Draw(scene, CRectD{164.5, 38.5, 196.5, 70.5}, picture.GetPixelRect(), bmBlendAlpha, 0);
    picture.Draw(scene, CRectD{200.5, 38.5, 232.5, 70.5}, picture.GetPixelRect(), bmBlendTintMask, 0x80FF4000u);
    picture.DrawTransform(scene, CRectI{0, 0, 16, 16}, CPoint2D{198.0, 76.0}, CPoint2D{228.0, 92.0},
                          CPoint2D{212.0, 122.0}, CPoint2D{182.0, 106.0}, bmBlendAlpha, 0);
    // Lines: a fan in every direction, and a closed triangle.
    for (int32_t i = 0; i < 24; ++i) {
        const double angle = i * (2.0 * M_PI / 24.0);
        scene.DrawLineAA(CPoint2D{60.0, 134.0}, CPoint2D{60.0 + 38.0 * std::cos(angle), 134.0 + 38.0 * std::sin(angle)},
                         i % 2 == 0 ? 0xFFFFFFFFu : 0xC0FFC040u);
    }
    const CPoint2D triangle[] = {{110.3, 100.6}, {150.7, 170.2}, {104.1, 160.9}};
    scene.DrawPolyline(triangle, 3, 0xFF40FF80u, Closed::Yes);
    // Circles: small ones, a ring through the corner and a range ring of a
    // far centre.
    for (int32_t r = 2; r <= 18; r += 4) scene.DrawCircle(CPoint2D{200.0, 150.0}, r, 0xFFFF8080u);
    scene.DrawCircle(CPoint2D{230.0, 175.0}, 40.5, 0xFF80C0FFu);
    scene.DrawCircle(CPoint2D{120.0, -9850.0}, 10000.0, 0xFFFFFF00u);
    for (int32_t i = 0; i < 8; ++i) scene.PlotAA(160.0 + i * 3.3, 96.0 + i * 0.45, 0xFFFFFFFFu);
    DrawTextPart(scene);
}

TEST(RasterScene, MatchesTheGoldenPicture)
{
    CBmp32 scene(0, 0);
    DrawScene(scene);
    // The text FreeType draws (title, body) within a stated tolerance; the
    // round rectangle around the body and everything else exactly.
    const GoldenTextArea textAreas[] = {
        {CRectI{0, 4, kWidth, 34}},
        {CRectI{8, 36, 150, 86}},
    };
    EXPECT_TRUE(MatchesGoldenPicture(scene, kGoldenPath, textAreas, "raster-scene.actual.png"));
}

} // namespace

// UIGolden: the labels form on the headless screen in day and night colours,
// portrait, landscape and square, at 192 and 96 dpi, against the pictures in
// tests/fixtures/ui/ (tools/update-ui-golden.sh rewrites them).
#include "tests/UI/GoldenScreen.h"
#include "tests/UI/LabelsForm.h"
#include "tests/UI/ToolkitFixture.h"

#include "platform/WindowSystem.h"

#include <gtest/gtest.h>

#include <string>

namespace {

struct ShapeRow {
    const char* name;
    ScreenShape shape;
};
constexpr ShapeRow kShapes[] = {
    {"portrait-192", {480, 640, 192}}, {"portrait-96", {240, 320, 96}},
    {"landscape-192", {640, 480, 192}}, {"landscape-96", {320, 240, 96}},
    {"square-192", {480, 480, 192}},   {"square-96", {240, 240, 96}},
};

std::vector<platform::PixelRect> TextBoxes(const LabelsForm& form)
{
    std::vector<platform::PixelRect> boxes;
    for (const CLabel* label : form.Labels()) {
        const platform::PixelPoint o = label->GetOrigin();
        boxes.push_back({o.x, o.y, o.x + label->Width(), o.y + label->Height()});
    }
    return boxes;
}

TEST(UIGolden, LabelsFormDayAndNight)
{
    for (const ShapeRow& row : kShapes) {
        SCOPED_TRACE(row.name);
        ScopedToolkit toolkit(row.shape);
        LabelsForm form;
        form.RegisterColours();
        form.SetVisible(true);
        PumpQueuedMessages();
        ExpectScreenMatchesGolden(platform::ScreenSurface(), std::string("labels-") + row.name + "-day",
                                  TextBoxes(form));
        ColourScheme->SetNightMode(true);
        ColourScheme->SetMode(CColourScheme::kModeNight);
        form.Invalidate();
        PumpQueuedMessages();
        ExpectScreenMatchesGolden(platform::ScreenSurface(), std::string("labels-") + row.name + "-night",
                                  TextBoxes(form));
        ColourScheme->SetNightMode(false);
        ColourScheme->SetMode(CColourScheme::kModeDay);
    }
}

} // namespace

// The interface pictures in resources/GUI (made by tools/make-gui-pictures.py):
// every name the program asks for is there and loads through the program's
// own BMP reader, with some opaque pixels; no picture lies there unasked.
#include "QvLibC/Graphics/QvBmp32.h"
#include "QvLibC/UI/QvGUIFolder.h"
#include "QvLibC/UI/QvPictureDrawing.h"
#include "tests/UI/ToolkitFixture.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <set>
#include <string>

namespace {

// Every picture the toolkit, the chart viewer control and the shell load.
constexpr const char* kPictureNames[] = {
    "btn_arrow_left_1.bmp", "btn_arrow_left_2.bmp", "btn_arrow_right_1.bmp", "btn_arrow_right_2.bmp",
    "btn_arrow_scrollbar_down.bmp", "btn_arrow_scrollbar_left.bmp", "btn_arrow_scrollbar_right.bmp",
    "btn_arrow_scrollbar_up.bmp", "btn_chart_border_off.bmp", "btn_chart_border_on.bmp",
    "btn_chart_order_back.bmp", "btn_chart_order_front.bmp", "btn_chart_order_reset.bmp", "btn_chart_upright.bmp",
    "btn_chart_zoom100.bmp", "btn_check_checked.bmp", "btn_check_mixed.bmp", "btn_check_unchecked.bmp",
    "btn_gps_com_start.bmp", "btn_gps_com_stop.bmp", "btn_gps_find.bmp", "btn_gps_log.bmp", "btn_gps_position.bmp",
    "btn_gps_settings.bmp", "btn_lang_dutch.bmp", "btn_lang_english.bmp", "btn_lang_german.bmp",
    "btn_main_about.bmp", "btn_main_chartfind.bmp", "btn_main_chartset.bmp", "btn_main_close.bmp",
    "btn_main_gps.bmp", "btn_main_regional.bmp", "btn_main_sound_off.bmp", "btn_main_sound_on.bmp",
    "btn_main_view.bmp", "btn_menu_close.bmp", "btn_menu_next.bmp", "btn_menu_ok.bmp", "btn_menu_prev.bmp",
    "btn_menu_small.bmp", "btn_nav_collapse.bmp", "btn_nav_expand.bmp", "btn_sim_close.bmp",
    "btn_view_tracking_chart_up.bmp", "btn_view_tracking_none.bmp", "btn_zoom_in.bmp", "btn_zoom_out.bmp",
    "form_splash.bmp", "img_mt_confirmation.bmp", "img_mt_error.bmp", "img_mt_information.bmp",
    "img_mt_warning.bmp", "img_overlay_dialog.bmp", "img_overlay_menu.bmp", "img_status_communication.bmp",
    "img_status_mute.bmp", "img_status_sim.bmp", "img_status_track_waiting.bmp", "img_status_tracking.bmp",
    "img_status_unsaved.bmp",
    "img_status_zoom100.bmp",
};

// A path on the host: the first test links the device's GUI folder to it, the second lists it
// directly.
const std::string kPictureFolder = std::string(QV_SOURCE_DIR) + "/resources/GUI";

TEST(GUIPictures, EveryNameLoadsThroughTheBmpReader)
{
    ScopedToolkit toolkit;
    std::filesystem::create_directory_symlink(kPictureFolder, toolkit.Device().Host("GUI"));
    GUIFolder = CStr("\\GUI\\");
    for (const char* name : kPictureNames) {
        SCOPED_TRACE(name);
        const std::unique_ptr<CBmp32> picture = LoadPicture(GUIPicturePath(name));
        // ASSERT rather than EXPECT, since the scan below dereferences the picture.
        ASSERT_NE(picture, nullptr) << "missing or unreadable";
        // One fully opaque pixel is enough, and both loops stop at the first. The top byte is
        // alpha: 0xFF102030 shifted by 24 gives 0xFF and counts, 0x80102030 gives 0x80 and does
        // not. A picture with no rows or columns leaves the flag false and fails.
        bool opaque = false;
        for (int32_t y = 0; y < picture->Height() && !opaque; ++y)
            for (int32_t x = 0; x < picture->Width() && !opaque; ++x) opaque = (picture->Row(y)[x] >> 24) == 0xFF;
        EXPECT_TRUE(opaque);
    }
    GUIFolder = CStr();
}

// The reverse check: a file added to the folder needs its name in kPictureNames as well. It reads
// the host folder only, so no toolkit is brought up.
TEST(GUIPictures, NoPictureLiesThereUnasked)
{
    std::set<std::string> asked(std::begin(kPictureNames), std::end(kPictureNames));
    // Looks at the folder's direct entries without descending. Any entry counts, whatever its
    // type, so a subfolder or a text file fails too. Names must match exactly, including case.
    for (const auto& entry : std::filesystem::directory_iterator(kPictureFolder))
        EXPECT_TRUE(asked.count(entry.path().filename().string()) == 1) << entry.path();
}

} // namespace

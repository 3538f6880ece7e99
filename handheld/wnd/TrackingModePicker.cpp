/*
 * Lets the user choose between no tracking and chart-up tracking. The choice is kept in a member
 * during the modal run and copied to the caller's variable afterwards.
 */
#include "handheld/wnd/TrackingModePicker.h"

#include "handheld/wnd/ViewSettingsForm.h"

#include "QvLibC/ChartView/QvNavChartView.h"
#include "QvLibC/UI/QvButton.h"
#include "QvLibC/UI/QvGUIFolder.h"

namespace {

// Caption size of the items (points).
constexpr int32_t kTrackingModePickerFontPoints = 8;

// One item: the value handed back, its caption and its picture.
struct TrackingModePickerItem {
    int32_t mode;
    const CLanguageText* caption;
    const char* picture;
};
const TrackingModePickerItem kTrackingModePickerItems[] = {
    {int32_t(CNavChartView::Tracking::tmNone), &kViewNoTracking, "btn_view_tracking_none.bmp"},
    {int32_t(CNavChartView::Tracking::tmChartUp), &kViewChartUpTracking, "btn_view_tracking_chart_up.bmp"},
};

}  // namespace

CTrackingModePicker::CTrackingModePicker(const CStr& caption, CWindow* owner, int32_t& mode)
    : CTrackingModePicker(caption, owner, mode, NoModalLoop{})
{
    ShowModal();
    // Also runs when nothing was picked; m_value then still holds the mode passed in, so the
    // caller's variable keeps its value.
    mode = m_value;
}

// Copies the mode and never writes it back; only the modal constructor does that.
CTrackingModePicker::CTrackingModePicker(const CStr& caption, CWindow* owner, int32_t& mode, NoModalLoop)
    : CValuePicker(caption, owner, kTrackingModePickerFontPoints), m_value(mode)
{
    for (const TrackingModePickerItem& row : kTrackingModePickerItems) {
        CButton* item = AddValueItem(GetLanguageString(*row.caption), row.mode, row.mode == mode, &OnPick);
        // A picture that cannot be read leaves the item with its caption only.
        item->LoadBitmap(GUIPicturePath(row.picture));
    }
}

void CTrackingModePicker::OnPick(CControl* form, CControl* item, int32_t, int32_t)
{
    auto& picker = PickerOf<CTrackingModePicker>(form);
    picker.m_value = ValueOf(item);
    picker.EndWithPick();
}

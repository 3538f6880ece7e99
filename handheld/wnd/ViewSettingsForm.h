// ViewSettingsForm.h: the modal form for how the chart follows the GPS
// position and what is drawn over it: the tracking mode (through the
// tracking mode picker, which offers "No tracking" and "Chart Up
// tracking"), the 100% zoom of tracking, and the switches for the boat's
// track, the scale bar and the north arrow (compass needle).
//
// The form works on copies of View "TrackingMode", "TrackingZoom100",
// "Draw scale", "Draw compass needle" and "Draw track". The constructor runs
// it modally; on OK it hands every copy to the navigation chart view and the
// settings record (all written, changed or not) and refreshes the main
// window; the close button discards them. The opener deletes the form at
// once. It edits the main window's settings and
// applies them to its view. Texts Windows-1252.
#pragma once

#include "QvLibC/Base/QvLanguageText.h"
#include "QvLibC/UI/QvDialogForm.h"

#include <cstdint>
#include <memory>

class CBmp32;
class CButton;
class CCheckBox;
class CFont;
class CLabel;
class CMainWindow;

extern const CLanguageText kViewSettingsCaption;
extern const CLanguageText kViewTrackingPickerCaption;
extern const CLanguageText kViewNoTracking;
extern const CLanguageText kViewChartUpTracking;

// The tracking button's text for a tracking mode (CNavChartView's modes),
// or null for a mode that has none (1, 4, 7): the caption then stays.
const CLanguageText* ViewTrackingModeName(int32_t mode);

class CViewSettingsForm : public CDialogForm {
public:
    // Returns when the form has closed and, on OK, everything was applied.
    CViewSettingsForm(const CStr& caption, CWindow* owner, CMainWindow& window);
    // Builds the form without running it; nothing is applied (tests).
    struct NoModalLoop {};
    CViewSettingsForm(const CStr& caption, CWindow* owner, CMainWindow& window, NoModalLoop);
    ~CViewSettingsForm() override;

    int32_t TrackingMode() const { return m_trackingMode; }
    bool Zoom() const { return m_zoom; }
    bool DrawScale() const { return m_drawScale; }
    bool DrawCompassNeedle() const { return m_drawCompassNeedle; }
    bool DrawTrack() const { return m_drawTrack; }

    CLabel* TrackingLabel() const { return m_trackingLabel; }
    CButton* TrackingButton() const { return m_trackingButton; }
    CCheckBox* ZoomBox() const { return m_zoomBox; }
    CCheckBox* TrackBox() const { return m_trackBox; }
    CCheckBox* ScaleBox() const { return m_scaleBox; }
    CCheckBox* NorthArrowBox() const { return m_northArrowBox; }

private:
    void Build();
    void Lay();
    void SetTrackingCaption();
    // The copies to the chart view, the settings and the main window.
    void Apply();

    static void OnTracking(CControl* form, CControl* control, int32_t x, int32_t y);
    static void OnCheck(CControl* form, CCheckBox* box, int32_t x, int32_t y, bool changed);

    CMainWindow& m_window;
    std::unique_ptr<CFont> m_font;
    // Borrowed by the check boxes; each null when its file cannot be read.
    std::unique_ptr<CBmp32> m_checkedImage;
    std::unique_ptr<CBmp32> m_uncheckedImage;
    std::unique_ptr<CBmp32> m_mixedImage;
    // Controls: owned by the content panel (a flow panel), which the form
    // deletes before the font and pictures they borrow.
    CLabel* m_trackingLabel = nullptr;
    CButton* m_trackingButton = nullptr;
    CCheckBox* m_zoomBox = nullptr;
    CCheckBox* m_trackBox = nullptr;
    CCheckBox* m_scaleBox = nullptr;
    CCheckBox* m_northArrowBox = nullptr;
    int32_t m_trackingMode = 0;
    bool m_zoom = false;
    bool m_drawScale = true;
    bool m_drawCompassNeedle = true;
    bool m_drawTrack = true;
};

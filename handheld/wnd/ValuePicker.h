// ValuePicker.h: the base of the settings forms' value pickers: a popup of
// item buttons, one per value the setting can take, the current value's
// button marked light green and its page the one shown first, ending with result 1 as soon as an item is
// tapped (the close button ends it with 2 and changes nothing).
//
// A derived picker passes its caption, owner and font size, adds its items
// with AddValueItem (each item's value is its button's UserValue), and runs
// ShowModal. Its tap handlers store the picked value where the picker's
// opener reads it, then call EndWithPick. Items share one look: no face in
// the normal state (white, the popup's background), a pressed face framed in
// its own colour (one filled rectangle), margin 1, a picture above the
// caption. User-interface thread only.
#pragma once

#include "QvLibC/UI/QvPopupPanel.h"

#include <cstdint>
#include <memory>

class CButton;
class CFont;

class CValuePicker : public CPopupPanel {
public:
    // Face and frame of the current value's item: RGB 200, 253, 183.
    static constexpr platform::ColourRef kCurrentItemColour = 0xB7FDC8;

    // Deletes the items before the font they draw with.
    ~CValuePicker() override;

    // Creates an item button with the caption in the picker's font, the
    // value as its UserValue, the family's look and the tap handler, marks
    // it when it shows the current value, and appends it to the popup,
    // which owns it from then on.
    CButton* AddValueItem(const CStr& caption, int32_t value, bool current, CControlPointEvent onTap);
    // The first layout opens on the current value's page.
    void Relayout(int32_t orientation) override;
    // "Arial", bold, in the size the derived picker chose.
    CFont* Font() const { return m_font.get(); }
    // The item's value of a tap handler's control.
    static int32_t ValueOf(const CControl* item) { return item->UserValue; }
    // A tap handler's form as the picker it is.
    template <typename Picker>
    static Picker& PickerOf(CControl* form)
    {
        return *static_cast<Picker*>(form);
    }

protected:
    CValuePicker(const CStr& caption, CWindow* owner, int32_t fontPoints);
    // Ends the modal run with result 1: a value was picked.
    void EndWithPick() { ModalResult = kModalOK; }

private:
    std::unique_ptr<CFont> m_font;
    // The current value's item (-1: none); its page is shown once.
    int32_t m_currentItem = -1;
    bool m_currentPageShown = false;
};

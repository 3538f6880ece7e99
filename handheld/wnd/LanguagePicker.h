// LanguagePicker.h: the regional settings form's picker for the program's
// language: one item per available language (the mask of
// AvailableLanguages), captioned with the language's own name, English,
// Dutch and German with their flag pictures, the current language marked.
// A tap switches the whole program to that language at once (the form
// switches back when it is cancelled) and ends the run with result 1; the
// close button changes nothing. The constructor runs it; the opener
// deletes it at once.
#pragma once

#include "handheld/wnd/ValuePicker.h"

#include <cstdint>

class CRegionalSettingsForm;

class CLanguagePicker : public CValuePicker {
public:
    // Returns when the picker has closed. The edited form is not changed:
    // the language is the program's.
    CLanguagePicker(const CStr& caption, CWindow* owner, CRegionalSettingsForm& edited);
    // Builds the items without running the modal loop (tests).
    struct NoModalLoop {};
    CLanguagePicker(const CStr& caption, CWindow* owner, CRegionalSettingsForm& edited, NoModalLoop);

private:
    static void OnPick(CControl* form, CControl* item, int32_t x, int32_t y);
};

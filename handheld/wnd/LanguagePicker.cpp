#include "handheld/wnd/LanguagePicker.h"

#include "QvLibC/Base/QvLanguageText.h"
#include "QvLibC/UI/QvButton.h"
#include "QvLibC/UI/QvGUIFolder.h"

namespace {

// Caption size of the items (points).
constexpr int32_t kLanguagePickerFontPoints = 8;

// Flag pictures by language (1-based); null: the item has none.
constexpr const char* kLanguagePickerFlags[kLanguageCount] = {
    "btn_lang_english.bmp", "btn_lang_dutch.bmp", "btn_lang_german.bmp", nullptr,
    nullptr,                nullptr,              nullptr,               nullptr,
};

}  // namespace

CLanguagePicker::CLanguagePicker(const CStr& caption, CWindow* owner, CRegionalSettingsForm& edited)
    : CLanguagePicker(caption, owner, edited, NoModalLoop{})
{
    ShowModal();
}

CLanguagePicker::CLanguagePicker(const CStr& caption, CWindow* owner, CRegionalSettingsForm&, NoModalLoop)
    : CValuePicker(caption, owner, kLanguagePickerFontPoints)
{
    const uint32_t available = AvailableLanguages();
    for (int32_t language = 1; language <= kLanguageCount; ++language) {
        if (!IsLanguageAvailable(language, available)) continue;
        CButton* item = AddValueItem(CStr(LanguageNames[language - 1]), language, language == CurrentLanguage(),
                                     &OnPick);
        // A picture that cannot be read leaves the item with its caption only.
        if (const char* flag = kLanguagePickerFlags[language - 1]) item->LoadBitmap(GUIPicturePath(flag));
    }
}

void CLanguagePicker::OnPick(CControl* form, CControl* item, int32_t, int32_t)
{
    SetLanguage(ValueOf(item));
    PickerOf<CLanguagePicker>(form).EndWithPick();
}

#include "handheld/wnd/MenuItem.h"

#include "QvLibC/UI/QvButton.h"
#include "QvLibC/UI/QvGUIFolder.h"
#include "QvLibC/UI/QvPopupPanel.h"

#include <memory>

CButton* AddMenuItem(CPopupPanel& menu, CFont* font, const MenuItemSpec& spec)
{
    std::unique_ptr<CButton> item;
    if (spec.secondCaption != nullptr)
        item = std::make_unique<CButton>(nullptr, GetLanguageString(*spec.caption),
                                         GetLanguageString(*spec.secondCaption), font);
    else
        item = std::make_unique<CButton>(nullptr, GetLanguageString(*spec.caption), font);
    item->LoadBitmap(GUIPicturePath(spec.picture));
    if (spec.secondPicture != nullptr) item->LoadToggledBitmap(GUIPicturePath(spec.secondPicture));
    if (spec.overlay != nullptr) item->LoadIcon(GUIPicturePath(spec.overlay));
    item->OnClick = spec.onClick;
    item->PicturePlacement = 0;
    item->Margin = 1;
    item->FillWhenPressed = true;
    item->FillWhenNotPressed = false;
    item->FaceColour = menu.BackgroundColour;
    item->DisabledFrameColour = menu.BackgroundColour;
    item->Invalidate();
    CButton* added = item.get();
    menu.AddItem(item.release());
    return added;
}

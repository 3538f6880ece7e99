// MenuItem.h: the one look of every menu item of the shell's menus (main
// menu, GPS menu, chart menu): a flat picture button whose face shows only
// while it is pressed, the picture centred above the caption with a margin
// of one pixel, face and disabled frame in the menu's background colour, an
// optional overlay icon (a submenu or dialog mark), and for two-state items
// a second caption and picture that show in state 2. Texts Windows-1252.
#pragma once

#include "QvLibC/Base/QvLanguageText.h"
#include "QvLibC/UI/QvControl.h"
#include "QvLibC/UI/QvWindow.h"

class CButton;
class CFont;
class CPopupPanel;

struct MenuItemSpec {
    const CLanguageText* caption;
    const CLanguageText* secondCaption;  // null for a one-state item
    const char* picture;                 // in the GUI folder
    const char* secondPicture;           // null for a one-state item
    const char* overlay;                 // null: no overlay icon
    CControlPointEvent onClick;
};

// Creates the item in the current language, styles it and appends it to the
// menu, which owns it from then on. A picture that cannot be read leaves
// the item without it.
CButton* AddMenuItem(CPopupPanel& menu, CFont* font, const MenuItemSpec& spec);

// A menu item's form: runs it (it shows itself modally in its constructor,
// with the caption in the current language, the menu as owner and `uses`,
// what it works on), destroys it, then ends the menu with result 1.
template <typename Form, typename... Uses>
void RunMenuForm(CWindow& menu, const CLanguageText& caption, Uses&... uses)
{
    {
        Form form(GetLanguageString(caption), &menu, uses...);
    }
    menu.ModalResult = kModalOK;
}

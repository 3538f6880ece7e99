// QvMessageDialog.h: the toolkit's message box: a window of its own (not
// full screen) centred vertically, x(5) from either side, with a caption,
// an icon, a word-wrapped message and rows of buttons chosen by flags.
// Each button ends the dialog with its result; Help instead shows the help
// text in a text dialog and leaves the message dialog open.
//
// Buttons in flag order (their order on the screen, left to right, the
// last ones filling the bottom row):
//   0x001 Yes 6, 0x200 Yes to all 10, 0x002 No 7, 0x100 No to all 9,
//   0x004 OK 1, 0x010 Abort 3, 0x020 Retry 4, 0x040 Ignore 5, 0x080 All 8,
//   0x008 Cancel 2, 0x400 Help (no result).
// Icons: 0 warning, 1 error, 2 information, 3 confirmation
// ("img_mt_*.bmp" in the GUI folder); another type has none (0 x 0); a
// picture that cannot be read becomes a 48 x 48 square of black at half
// alpha.
//
// Sizes in reference pixels scaled by ScaleX / ScaleY: margin 4, buttons
// 32 high with 1 between them. A message too long for the screen is cut at
// the screen's height (the dialog never grows beyond the screen, so its
// buttons stay reachable); the help text is where a long text belongs.
// User-interface thread only.
#pragma once

#include "QvLibC/Base/QvStr.h"
#include "QvLibC/UI/QvWindow.h"

#include <cstdint>
#include <memory>
#include <vector>

class CBmp32;
class CButton;
class CFont;

// Button flags.
constexpr uint32_t kMessageButtonYes = 0x001;
constexpr uint32_t kMessageButtonNo = 0x002;
constexpr uint32_t kMessageButtonOK = 0x004;
constexpr uint32_t kMessageButtonCancel = 0x008;
constexpr uint32_t kMessageButtonAbort = 0x010;
constexpr uint32_t kMessageButtonRetry = 0x020;
constexpr uint32_t kMessageButtonIgnore = 0x040;
constexpr uint32_t kMessageButtonAll = 0x080;
constexpr uint32_t kMessageButtonNoToAll = 0x100;
constexpr uint32_t kMessageButtonYesToAll = 0x200;
constexpr uint32_t kMessageButtonHelp = 0x400;

// Icon types.
constexpr int32_t kMessageIconWarning = 0;
constexpr int32_t kMessageIconError = 1;
constexpr int32_t kMessageIconInformation = 2;
constexpr int32_t kMessageIconConfirmation = 3;

// Results beyond kModalOK and kModalCancel.
constexpr int32_t kModalAbort = 3;
constexpr int32_t kModalRetry = 4;
constexpr int32_t kModalIgnore = 5;
constexpr int32_t kModalYes = 6;
constexpr int32_t kModalNo = 7;
constexpr int32_t kModalAll = 8;
constexpr int32_t kModalNoToAll = 9;
constexpr int32_t kModalYesToAll = 10;

class CMessageDialog : public CWindow {
public:
    // Hidden until shown; texts Windows-1252.
    CMessageDialog(CWindow* owner, const CStr& caption, const CStr& text, int32_t iconType, uint32_t buttonFlags,
                   const CStr& helpText);
    // "Warning" in the current language, the warning icon, Yes, No and Help.
    CMessageDialog(CWindow* owner, const CStr& text, const CStr& helpText);
    ~CMessageDialog() override;

    void Paint(CBmp32* target) override;
    void Relayout(int32_t orientation) override;

    // Shows the help text in a modal text dialog owned by this one.
    void ShowHelp();

    const std::vector<CButton*>& Buttons() const { return m_buttons; }
    const CBmp32& Icon() const { return *m_icon; }
    const CStr& Text() const { return m_text; }
    const CStr& HelpText() const { return m_helpText; }
    // Dialog coordinates, pixel edges.
    const platform::PixelRect& TextRect() const { return m_textRect; }
    int32_t ButtonsPerRow() const { return m_buttonsPerRow; }
    int32_t ButtonRows() const { return m_buttonRows; }
    int32_t WidestButton() const { return m_widestButton; }
    CFont* Font() const { return m_font.get(); }

private:
    void LoadIcon(int32_t iconType);
    void MeasureText(int32_t screenHeight, int32_t fixedHeight);
    void PlaceButtons();
    static void ButtonClicked(CControl* form, CControl* button, int32_t x, int32_t y);

    std::unique_ptr<CFont> m_font;
    CStr m_helpText;
    CStr m_text;
    platform::PixelRect m_textRect;
    int32_t m_margin = 4;                      // reference pixels
    std::vector<CButton*> m_buttons;           // children, in flag order; deleted with the tree
    int32_t m_buttonsPerRow = 0;
    int32_t m_buttonRows = 0;
    int32_t m_widestButton = 0;
    int32_t m_buttonHeight = 32;               // reference pixels
    std::unique_ptr<CBmp32> m_icon;
};

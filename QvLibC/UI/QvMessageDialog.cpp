// Sections: buttons and icons; construction; layout; painting; the buttons.
#include "QvLibC/UI/QvMessageDialog.h"

#include "QvLibC/Base/QvLanguageText.h"
#include "QvLibC/Base/QvScreenMetrics.h"
#include "QvLibC/Graphics/QvBlendMode.h"
#include "QvLibC/Graphics/QvBmp32.h"
#include "QvLibC/UI/QvButton.h"
#include "QvLibC/UI/QvDialogTexts.h"
#include "QvLibC/UI/QvFont.h"
#include "QvLibC/UI/QvGUIFolder.h"
#include "QvLibC/UI/QvLabel.h"
#include "QvLibC/UI/QvPictureDrawing.h"
#include "QvLibC/UI/QvScreenScale.h"
#include "QvLibC/UI/QvTextDialog.h"
#include "QvLibC/UI/QvTextDrawing.h"
#include "QvLibC/UI/QvTextList.h"
#include "platform/Screen.h"
#include "platform/TextDrawing.h"
#include "platform/WindowSystem.h"

#include <algorithm>
#include <cmath>
#include <numbers>

using platform::PixelPoint;
using platform::PixelRect;

// ---- buttons and icons ----------------------------------------------------------------------

namespace {

// In the order of creation, which is their order on the screen.
struct MessageButtonRow {
    // One bit of the constructor's buttonFlags; a row whose bit is clear makes no button.
    uint32_t flag;
    // Stored in the button's UserValue, from which ButtonClicked reads the answer.
    int32_t result;                            // kModalNone: the Help button
    const CLanguageText* text;
};
constexpr MessageButtonRow kMessageButtons[] = {
    {kMessageButtonYes, kModalYes, &DialogTextYes},
    {kMessageButtonYesToAll, kModalYesToAll, &DialogTextYesToAll},
    {kMessageButtonNo, kModalNo, &DialogTextNo},
    {kMessageButtonNoToAll, kModalNoToAll, &DialogTextNoToAll},
    {kMessageButtonOK, kModalOK, &DialogTextOK},
    {kMessageButtonAbort, kModalAbort, &DialogTextAbort},
    {kMessageButtonRetry, kModalRetry, &DialogTextRetry},
    {kMessageButtonIgnore, kModalIgnore, &DialogTextIgnore},
    {kMessageButtonAll, kModalAll, &DialogTextAll},
    {kMessageButtonCancel, kModalCancel, &DialogTextCancel},
    {kMessageButtonHelp, kModalNone, &DialogTextHelp},
};

// By icon type: the picture, and the colour of the disc drawn in its place
// when the picture cannot be loaded (a box shown before the program folder
// is known: the report of an earlier crash, a registry without "RootDir").
struct MessageIconRow {
    const char* picture;
    uint32_t missingColour;        // 0xAARRGGBB
};
// Indexed by icon type, so the rows must keep the order of the kMessageIcon constants, 0 warning
// to 3 confirmation.
constexpr MessageIconRow kMessageIcons[] = {
    {"img_mt_warning.bmp", 0xFFF0C000},
    {"img_mt_error.bmp", 0xFFD02020},
    {"img_mt_information.bmp", 0xFF2060D0},
    {"img_mt_confirmation.bmp", 0xFF20A040},
};

constexpr int32_t kMessageMissingIconSize = 48;            // pixels
constexpr int32_t kMessageMissingIconCorners = 32;
constexpr uint32_t kMessageMissingIconBackground = 0xFFFFFFFF;   // the dialog's white
constexpr platform::ColourRef kMessageButtonAreaColour = 0xE0E0E0;
constexpr platform::ColourRef kMessageButtonSeparatorColour = 0x808080;
constexpr int32_t kMessageTitleHeight = 17;                // reference pixels

struct MessageScreen {
    int32_t width, height, referenceWidth;
};

// Before the toolkit's metrics exist the platform's screen size serves instead, with the real
// width standing in for the reference width.
MessageScreen MessageScreenSize()
{
    if (GlobalScreenMetrics != nullptr)
        return {GlobalScreenMetrics->ScreenWidth, GlobalScreenMetrics->ScreenHeight,
                GlobalScreenMetrics->ReferenceWidth};
    const platform::ScreenMetrics screen = platform::GetScreenMetrics();
    return {screen.width, screen.height, screen.width};
}

// Texts are measured on the screen's back buffer, where they are drawn.
CBmp32* MessageMeasuringBuffer()
{
    CBmp32* back = GlobalScreenMetrics != nullptr ? GlobalScreenMetrics->BackBuffer : nullptr;
    // Null when there is nothing to measure on; callers then take the text's size as zero instead
    // of failing.
    return back != nullptr && back->DC() != nullptr ? back : nullptr;
}

int32_t MessageCaptionWidth(const CStr& caption, CFont* font)
{
    CBmp32* back = MessageMeasuringBuffer();
    if (back == nullptr) return 0;
    PixelRect r{0, 0, 0, 0};
    // With the CalcRect flag the call sets the rectangle to the text's extent and draws nothing,
    // so the colour 0 has no effect.
    DrawCaption(*back, caption, font, 0, r, platform::kDrawTextCalcRect | platform::kDrawTextSingleLine);
    return r.Width();
}

} // namespace

// ---- construction ---------------------------------------------------------------------------

CMessageDialog::CMessageDialog(CWindow* owner, const CStr& caption, const CStr& text, int32_t iconType,
                               uint32_t buttonFlags, const CStr& helpText)
    : CWindow(caption, owner), m_font(std::make_unique<CFont>(CStr("Arial"), 8, kFontBold)), m_helpText(helpText),
      m_text(text)
{
    BackgroundColour = 0xFFFFFF;
    // Walks the table, not the bits, so m_buttons gets the table's order; PlaceButtons and the
    // separators in Paint rely on it.
    for (const MessageButtonRow& row : kMessageButtons) {
        if ((buttonFlags & row.flag) == 0) continue;
        // The button becomes a child of this dialog, which deletes it with the tree; m_buttons
        // only points to it. The font is the dialog's own and shared by all the buttons.
        auto* button = new CButton(this, GetLanguageString(*row.text), m_font.get());
        button->Transparent = true;                      // a face only while pressed
        // With frame and face in one colour, a pressed button shows no separate outline.
        button->PressedFrameColour = button->PressedFaceColour;
        button->UserValue = row.result;
        button->OnClick = &ButtonClicked;
        m_buttons.push_back(button);
    }
    // Leaves m_icon non-null in every case, so Relayout, Paint and Icon() use it without a check.
    LoadIcon(iconType);
}

CMessageDialog::CMessageDialog(CWindow* owner, const CStr& text, const CStr& helpText)
    : CMessageDialog(owner, GetLanguageString(DialogTextWarning), text, kMessageIconWarning,
                     kMessageButtonYes | kMessageButtonNo | kMessageButtonHelp, helpText)
{
}

CMessageDialog::~CMessageDialog()
{
    // The font goes before the base destructor deletes the buttons, so a button must not use its
    // font while it is being destroyed. Clearing the vector deletes none of them.
    m_font.reset();
    m_icon.reset();
    m_buttons.clear();                                   // the buttons go with the tree
}

// Sets m_icon to the picture for the type, to an empty bitmap for an unknown type, or to a drawn
// disc in the row's colour when the picture cannot be loaded.
void CMessageDialog::LoadIcon(int32_t iconType)
{
    if (iconType < 0 || iconType >= static_cast<int32_t>(std::size(kMessageIcons))) {
        // An empty bitmap instead of null: its zero size adds nothing to the layout, and Paint
        // skips it.
        m_icon = std::make_unique<CBmp32>(0, 0);
        return;
    }
    const MessageIconRow& row = kMessageIcons[iconType];
    m_icon = LoadPicture(GUIPicturePath(row.picture));
    if (m_icon != nullptr) return;
    m_icon = std::make_unique<CBmp32>(kMessageMissingIconSize, kMessageMissingIconSize);
    m_icon->Fill(kMessageMissingIconBackground);
    // Pixel centres run from 0 to 47, so the middle is 23.5; the radius of 23 keeps the disc
    // between 0.5 and 46.5, inside the bitmap.
    constexpr double kCentre = (kMessageMissingIconSize - 1) / 2.0;
    constexpr double kRadius = kMessageMissingIconSize / 2.0 - 1.0;
    CPoint2D disc[kMessageMissingIconCorners];
    // Corners lie 11.25 degrees apart: corner 0 is at (46.5, 23.5) and corner 8, a quarter turn
    // on, at (23.5, 46.5).
    for (int32_t i = 0; i < kMessageMissingIconCorners; ++i) {
        const double angle = 2.0 * std::numbers::pi * i / kMessageMissingIconCorners;
        disc[i] = CPoint2D{kCentre + kRadius * std::cos(angle), kCentre + kRadius * std::sin(angle)};
    }
    m_icon->FillPolygon(disc, kMessageMissingIconCorners, row.missingColour);
}

// ---- layout ---------------------------------------------------------------------------------

void CMessageDialog::Relayout(int32_t)
{
    // The order matters from here on: the widest caption gives the buttons per row, these the
    // number of rows, the rows the fixed height, and that the room left for the text. The
    // orientation argument is not used; the screen size is read anew each time.
    const MessageScreen screen = MessageScreenSize();
    const int32_t m = m_margin;
    m_widestButton = 0;
    for (CButton* button : m_buttons)
        m_widestButton = std::max(m_widestButton, MessageCaptionWidth(button->Caption(), m_font.get()) + ScaleX(m));
    // n buttons need n + 1 gaps, hence one gap is taken off the dialog's width and one added to
    // each button. Unscaled, on a screen 240 wide with a widest button of 60, (240 - 10 - 1) / 61
    // = 3. At least one is kept, however wide the captions.
    m_buttonsPerRow = std::max(1, (screen.width - ScaleX(10) - ScaleX(1)) / (ScaleX(1) + m_widestButton));
    const int32_t count = static_cast<int32_t>(m_buttons.size());
    // Rounded up: 5 buttons at 3 per row give (5 + 2) / 3 = 2 rows, and no buttons give none.
    m_buttonRows = (count + m_buttonsPerRow - 1) / m_buttonsPerRow;
    // Everything but the message: title, a margin above and below the message, the button rows
    // with their gaps, and a last gap. Unscaled with one row that is 17 + 8 + 33 + 1 = 59.
    const int32_t fixedHeight =
        ScaleY(kMessageTitleHeight) + 2 * ScaleY(m) + m_buttonRows * ScaleY(m_buttonHeight + 1) + ScaleY(1);
    MeasureText(screen.height, fixedHeight);
    // The taller of icon and text decides; only the text has been cut to the screen, not the icon.
    const int32_t messageHeight = std::max(ScaleY(m_icon->Height()), m_textRect.Height());
    const int32_t h = fixedHeight + messageHeight;
    // Must come before PlaceButtons, which reads the new Width() and Height().
    SetBounds(ScaleX(5), (screen.height - h) / 2, screen.width - ScaleX(10), h);
    TitleLabel()->TextMargin = ScaleX(5);
    TitleLabel()->Invalidate();
    Invalidate();
    PlaceButtons();
}

// The message's rectangle: right of the icon, word-wrapped to the dialog's
// width and, where the screen is too short for all of it, cut to the lines
// that fit beside the title and the buttons.
void CMessageDialog::MeasureText(int32_t screenHeight, int32_t fixedHeight)
{
    const MessageScreen screen = MessageScreenSize();
    const int32_t m = m_margin;
    // One margin lies on either side of the icon, so a 48-pixel icon puts the text at 56 unscaled;
    // without an icon both margins remain.
    m_textRect.left = ScaleX(m_icon->Width()) + ScaleX(2 * m);
    m_textRect.top = ScaleY(m + kMessageTitleHeight);
    // The dialog is 10 reference pixels narrower than the screen, and one margin stays free at the
    // right: 240 - 4 - 10 = 226. The lower bound stops a wide icon from giving a negative width.
    m_textRect.right = std::max(ScaleX(screen.referenceWidth - m - 10), m_textRect.left);
    // The height starts at zero and stays so for an empty text or when there is no buffer to
    // measure on.
    m_textRect.bottom = m_textRect.top;
    CBmp32* back = MessageMeasuringBuffer();
    if (m_text.Length() > 0 && back != nullptr)
        DrawCaption(*back, m_text, m_font.get(), 0, m_textRect, platform::kDrawTextCalcRect | platform::kDrawTextWordBreak);
    // On a screen 320 high with 59 fixed, 261 pixels remain; a text of 300 is cut to that, and the
    // dialog is then exactly as high as the screen.
    const int32_t room = std::max(screenHeight - fixedHeight, 0);
    if (m_textRect.Height() > room) m_textRect.bottom = m_textRect.top + room;
}

// From the last button to the first, rows from the bottom up: the bottom
// row is full, the first buttons share the top row; in a row the buttons
// keep their order from left to right and share the width less the gaps.
void CMessageDialog::PlaceButtons()
{
    const int32_t width = Width();
    int32_t remaining = static_cast<int32_t>(m_buttons.size());
    int32_t rowTop = Height();
    // Ends only because Relayout keeps m_buttonsPerRow at 1 or more; at 0, no button would ever be
    // taken off.
    while (remaining > 0) {
        const int32_t n = std::min(m_buttonsPerRow, remaining);
        // Moves up by a button and its gap before placing, which leaves the gap below the row.
        rowTop -= ScaleY(m_buttonHeight + 1);
        const int64_t a = width - ScaleX(n + 1);
        int32_t cursor = width - ScaleX(1);
        for (int32_t j = 0; j < n; ++j) {
            // Each width is the difference of two rounded-down shares, so the widths add up to
            // exactly a. For a width of 230 and 3 buttons a is 226, split into 75, 75 and 76.
            const int32_t w = static_cast<int32_t>(a * (j + 1) / n - a * j / n);
            const int32_t left = cursor - w;
            // j counts from the right, so the row's last button comes first. Of 5 buttons at 3 per
            // row, the bottom row takes indices 4, 3, 2 and the next one 1, 0.
            m_buttons[static_cast<size_t>(remaining - 1 - j)]->SetBounds(left, rowTop, w, ScaleY(m_buttonHeight));
            cursor = left - ScaleX(1);
        }
        remaining -= n;
    }
}

// ---- painting -------------------------------------------------------------------------------

void CMessageDialog::Paint(CBmp32* target)
{
    // The base paint goes first, so that icon, text and button area lie over it.
    CWindow::Paint(target);
    platform::DeviceContext* dc = target->DC();
    if (dc == nullptr) return;
    const int32_t m = m_margin;
    if (m_icon->Width() > 0 && m_icon->Height() > 0) {
        // Pixel-centre coordinates; a form's origin in its window is (0, 0).
        const double left = ScaleX(m) - 1, top = ScaleY(m + kMessageTitleHeight) - 1;
        m_icon->Draw(*target, CRectD{left, top, left + ScaleX(m_icon->Width()), top + ScaleY(m_icon->Height())},
                     m_icon->GetPixelRect(), bmBlendAlpha, 0);
    }
    if (m_text.Length() > 0) {
        // A copy, because DrawCaption can change the rectangle it is given and m_textRect must
        // last until the next Relayout.
        PixelRect r = m_textRect;
        DrawCaption(*target, m_text, m_font.get(), 0, r, platform::kDrawTextWordBreak);
    }
    if (m_buttonRows == 0) return;
    const int32_t h = Height();
    const int32_t penWidth = ScaleY(1);
    // Covers all the button rows with one fill; the lines above and between them are drawn over
    // it.
    dc->FillRect(PixelRect{ScaleX(1), h - ScaleY((m_buttonHeight + 1) * m_buttonRows), Width() - ScaleX(1), h - ScaleY(1)},
                 kMessageButtonAreaColour);
    const platform::Pen previous = dc->SetPen(platform::Pen{platform::PenStyle::Solid, penWidth, 0});
    // Each step lands on the gap just above a row: unscaled and 200 high, the bottom buttons start
    // at 167 and their line runs at 166. Half the pen width centres the line in the gap.
    int32_t t = h - ScaleY(1);
    for (int32_t row = 0; row < m_buttonRows; ++row) {
        t -= ScaleY(m_buttonHeight + 1);
        dc->MoveTo(PixelPoint{ScaleX(1), t + penWidth / 2});
        dc->LineTo(PixelPoint{ScaleX(1) + Width() - ScaleX(2), t + penWidth / 2});
    }
    // Between neighbours of a row, in the middle of the gap.
    dc->SetPen(platform::Pen{platform::PenStyle::Solid, penWidth, kMessageButtonSeparatorColour});
    for (size_t i = 1; i < m_buttons.size(); ++i) {
        const CButton* left = m_buttons[i - 1];
        const CButton* right = m_buttons[i];
        // Neighbours in the vector with different tops belong to different rows and have no gap to
        // share.
        if (left->Top() != right->Top()) continue;
        const int32_t x = right->Left() - ScaleX(1) + ScaleX(1) / 2;
        const int32_t rowT = right->Top() - ScaleY(1);
        dc->MoveTo(PixelPoint{x, rowT + ScaleY(4)});
        // Unscaled, a button from 100 to 132 gets a line from 103 to 128, short of both its ends.
        dc->LineTo(PixelPoint{x, rowT + ScaleY(4) + ScaleY(m_buttonHeight - 7)});
    }
    // The earlier pen is put back, so the drawing after this does not inherit the separator's.
    dc->SetPen(previous);
}

// ---- the buttons ----------------------------------------------------------------------------

void CMessageDialog::ButtonClicked(CControl* form, CControl* button, int32_t, int32_t)
{
    auto* dialog = dynamic_cast<CMessageDialog*>(form);
    if (dialog == nullptr) return;
    // Help carries no answer: ModalResult stays as it is, and the dialog remains open.
    if (button->UserValue == kModalNone) {
        dialog->ShowHelp();
        return;
    }
    dialog->ModalResult = button->UserValue;
    // In a modal loop the stored result is enough, and the dialog is left to the loop to close.
    if (dialog->InModalLoop) return;
    // Shown without a modal loop: the answer closes it here.
    dialog->SetVisible(false);
    platform::ReleaseCapture();
    // The platform's capture and the toolkit's own pointer are cleared together, so neither keeps
    // hold of a button that is now hidden.
    CapturedControl = nullptr;
}

void CMessageDialog::ShowHelp()
{
    // Lives on the stack with this dialog as its owner; ShowModal returns once the help is closed,
    // and its result is ignored.
    CTextDialog help(GetLanguageString(DialogTextHelp), this);
    help.TextList()->AddLine(m_helpText);
    help.ShowModal();
}

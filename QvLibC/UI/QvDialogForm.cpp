// Sections: construction; layout; painting; the page indicator and paging.
#include "QvLibC/UI/QvDialogForm.h"

#include "QvLibC/Base/QvLanguageText.h"
#include "QvLibC/Base/QvScreenMetrics.h"
#include "QvLibC/Graphics/QvBmp32.h"
#include "QvLibC/UI/QvButton.h"
#include "QvLibC/UI/QvDialogTexts.h"
#include "QvLibC/UI/QvFont.h"
#include "QvLibC/UI/QvGUIFolder.h"
#include "QvLibC/UI/QvLabel.h"
#include "QvLibC/UI/QvPanel.h"
#include "QvLibC/UI/QvScreenScale.h"
#include "platform/Screen.h"

#include <array>
#include <string>

using platform::PixelPoint;
using platform::PixelRect;

namespace {

constexpr platform::ColourRef kDialogBarColour = 0xC56A31;      // blue title bar
constexpr platform::ColourRef kDialogBarTextColour = 0xFFFFFF;
constexpr platform::ColourRef kDialogButtonFace = 0xEBEBEB;
constexpr platform::ColourRef kDialogButtonPressedFace = 0xC8C8C8;
constexpr platform::ColourRef kDialogButtonPressedFrame = 0xB4B4B4;

// Reference pixels.
constexpr int32_t kDialogTitleHeight = 17;
constexpr int32_t kDialogMenuBarHeight = 40;
constexpr int32_t kDialogColumnWidth = 45;

// The page step of a press: a pen held down on a page button (more
// pen-downs before the pen-up) pages further. Rows from the longest press.
struct DialogPageStepRow {
    int32_t pressCountAbove;
    int32_t pages;
};
// The order matters: DialogPageStep takes the first row whose bound the count exceeds, so with {1,
// 10} in front a count of 25 would step 10 pages instead of 50.
constexpr DialogPageStepRow kDialogPageSteps[] = {{20, 50}, {10, 20}, {1, 10}};

// A count of 1 gives 1 page, 2 to 10 give 10, 11 to 20 give 20, and 21 or more give 50.
int32_t DialogPageStep(int32_t pressCount)
{
    for (const DialogPageStepRow& row : kDialogPageSteps)
        if (pressCount > row.pressCountAbove) return row.pages;
    return 1;
}

struct DialogScreen {
    int32_t width, height;
};

DialogScreen DialogScreenSize()
{
    // The platform is asked only while the shared metrics object does not exist.
    if (GlobalScreenMetrics != nullptr) return {GlobalScreenMetrics->ScreenWidth, GlobalScreenMetrics->ScreenHeight};
    const platform::ScreenMetrics screen = platform::GetScreenMetrics();
    return {screen.width, screen.height};
}

// Scaled by the vertical ratio, as the landscape button column is.
int32_t DialogScaleByHeight(int32_t n, int32_t screenHeight)
{
    const CScreenMetrics* m = GlobalScreenMetrics;
    // Without a reference height there is no ratio to apply and the division would be by 0, so n
    // comes back unscaled.
    if (m == nullptr || m->ReferenceHeight == 0) return n;
    // The product is formed in 64 bits so that it cannot overflow before the division. With n =
    // 45, a screen height of 480 and a reference height of 240 the result is 90.
    return static_cast<int32_t>(int64_t{n} * screenHeight / m->ReferenceHeight);
}

CDialogForm* AsDialogForm(CControl* form)
{
    // Null for a null form or one of another class; the static callbacks test for that and then do
    // nothing.
    return dynamic_cast<CDialogForm*>(form);
}

} // namespace

// ---- construction ---------------------------------------------------------------------

CDialogForm::CDialogForm(const CStr& caption, DialogKind kind, CWindow* owner)
    : CWindow(caption, owner), m_titleFont(std::make_unique<CFont>(CStr("Arial"), 8, kFontBold)),
      m_buttonFont(std::make_unique<CFont>(CStr("Arial"), 8, kFontBold)), m_kind(kind)
{
    // Each of the two tests leaves out one kind, so a form has at least one of these buttons and
    // CloseOK has both. The one left out stays null, and the layout skips it.
    if (kind != DialogKind::OK) {
        m_closeButton = MakeMenuButton("btn_menu_close.bmp", DialogTextCancel);
        m_closeButton->OnClick = &CloseClicked;
    }
    if (kind != DialogKind::Close) {
        m_okButton = MakeMenuButton("btn_menu_ok.bmp", DialogTextOK);
        m_okButton->OnClick = &OKClicked;
    }
    // Made for every kind, which is why UpdatePageLabel uses both without a null test.
    m_prevButton = MakeMenuButton("btn_menu_prev.bmp", DialogTextPrev);
    m_nextButton = MakeMenuButton("btn_menu_next.bmp", DialogTextNext);
    for (CButton* page : {m_prevButton, m_nextButton}) {
        page->DisabledFrameColour = kDialogButtonFace;       // a disabled page button shows no frame
        // Paging hangs on the pen-down rather than on a click, so each further pen-down before the
        // pen-up pages again.
        page->OnPenDown = &PagePenDown;
    }
    m_captionLabel = new CLabel(this, caption, m_titleFont.get());
    m_pageLabel = new CLabel(this, CStr(""), m_titleFont.get());
    m_pageLabel->Alignment = 7;                                // middle right
    for (CLabel* label : {m_captionLabel, m_pageLabel}) {
        label->BackgroundColour = kDialogBarColour;
        label->TextColour = kDialogBarTextColour;
    }
    // Has to follow the buttons and labels it writes to. With no panel yet it clears the indicator
    // and disables both page buttons.
    UpdatePageLabel();
}

CDialogForm::~CDialogForm()
{
    // The panel goes before the fonts, so controls deleted with it may still hold the font from
    // ButtonFont().
    delete m_contentPanel;                                     // leaves the tree itself
    m_contentPanel = nullptr;
    m_titleFont.reset();
    m_buttonFont.reset();
}

CButton* CDialogForm::MakeMenuButton(const char* picture, const CLanguageText& fallbackCaption)
{
    auto* button = new CButton(this, CStr(""), m_buttonFont.get());
    button->FaceColour = kDialogButtonFace;
    button->PressedFaceColour = kDialogButtonPressedFace;
    button->FrameColour = kDialogButtonFace;
    button->PressedFrameColour = kDialogButtonPressedFrame;
    if (!button->LoadBitmap(GUIPicturePath(picture))) button->SetCaption(GetLanguageString(fallbackCaption));
    return button;
}

void CDialogForm::CloseClicked(CControl* form, CControl*, int32_t, int32_t)
{
    // Only records the result; the form is neither hidden nor deleted here.
    if (CDialogForm* dialog = AsDialogForm(form)) dialog->ModalResult = kModalCancel;
}

void CDialogForm::OKClicked(CControl* form, CControl*, int32_t, int32_t)
{
    if (CDialogForm* dialog = AsDialogForm(form)) dialog->ModalResult = kModalOK;
}

// ---- layout ---------------------------------------------------------------------------

void CDialogForm::Relayout(int32_t orientation)
{
    const DialogScreen screen = DialogScreenSize();
    const int32_t w = screen.width, h = screen.height;
    SetBounds(0, 0, w, h);
    m_captionLabel->SetBounds(0, 0, w - ScaleX(40), ScaleY(kDialogTitleHeight));
    // This label starts x(70) from the right edge while the caption ends x(40) from it, so they
    // overlap by x(30). At scale 1 on a width of 240 the caption covers 0 to 200 and this label
    // 170 to 240.
    m_pageLabel->SetBounds(w - ScaleX(70), 0, ScaleX(70), ScaleY(kDialogTitleHeight));
    for (CLabel* label : {m_captionLabel, m_pageLabel}) {
        label->TextMargin = ScaleX(3);
        label->Invalidate();
    }
    // Another orientation value leaves the buttons and the panel at their earlier bounds.
    if (orientation == kOrientationPortrait || orientation == kOrientationSquare) PlaceMenuRow(w, h);
    else if (orientation == kOrientationLandscape) PlaceMenuColumn(w, h);
    Invalidate();
}

// The menu bar along the bottom, previous left of next.
void CDialogForm::PlaceMenuRow(int32_t screenWidth, int32_t screenHeight)
{
    const int32_t m = ScaleY(kDialogMenuBarHeight);
    // Four is the most a kind can have. n ends as 3 or 4, never 0, because both page buttons exist
    // in every kind, so the division below is defined.
    std::array<CButton*, 4> order{};
    int32_t n = 0;
    for (CButton* button : {m_closeButton, m_okButton, m_prevButton, m_nextButton})
        if (button != nullptr) order[static_cast<size_t>(n++)] = button;
    // Cells are whole pixels: a width of 320 for three buttons gives 106 each, and the 2 pixels
    // left at the right edge show the background that Paint fills in.
    const int32_t cell = screenWidth / n;
    for (int32_t i = 0; i < n; ++i) order[static_cast<size_t>(i)]->SetBounds(i * cell, screenHeight - m, cell, m);
    if (m_contentPanel != nullptr) {
        const int32_t top = ScaleY(kDialogTitleHeight) + ScaleY(1) + ScaleY(TopMargin);
        // The height leaves room for two separator lines, one under the title and one above the
        // menu bar. At scale 1, without margins, on a height of 320 the panel starts at 18 and is
        // 320 - 17 - 40 - 2 = 261 high; it ends at 279 and the menu bar starts at 280.
        m_contentPanel->SetBounds(0, top, screenWidth,
                                  screenHeight - ScaleY(kDialogTitleHeight) - m - ScaleY(2) - ScaleY(TopMargin) -
                                      ScaleY(BottomMargin));
    }
}

// The menu bar as a column at the right edge, next above previous.
void CDialogForm::PlaceMenuColumn(int32_t screenWidth, int32_t screenHeight)
{
    const int32_t c = DialogScaleByHeight(kDialogColumnWidth, screenHeight);
    const int32_t a = screenWidth - c;
    const int32_t t = ScaleY(1) + ScaleY(kDialogTitleHeight);
    const int32_t b = screenHeight - t;
    std::array<CButton*, 4> order{};
    int32_t n = 0;
    for (CButton* button : {m_closeButton, m_okButton, m_nextButton, m_prevButton})
        if (button != nullptr) order[static_cast<size_t>(n++)] = button;
    for (int32_t i = 0; i < n; ++i) {
        // Both edges come from the total instead of a rounded height being added up, so neighbours
        // share an edge and the last button ends at the screen bottom. For b = 222 and four
        // buttons the edges are 0, 55, 111, 166 and 222.
        const int32_t top = i * b / n, bottom = (i + 1) * b / n;
        order[static_cast<size_t>(i)]->SetBounds(a, t + top, c, bottom - top);
    }
    // The panel stops one line width short of the button column; Paint draws the vertical
    // separator in that gap.
    if (m_contentPanel != nullptr)
        m_contentPanel->SetBounds(0, ScaleY(kDialogTitleHeight) + ScaleY(1) + ScaleY(TopMargin), a - ScaleY(1), b);
}

void CDialogForm::SetCaption(const CStr& caption)
{
    m_captionLabel->Text = caption;
    m_captionLabel->Invalidate();
    // The qualified call is needed: an unqualified one would enter this override again without
    // end.
    CWindow::SetCaption(caption);
}

// ---- painting ---------------------------------------------------------------------------

void CDialogForm::Paint(CBmp32* target)
{
    platform::DeviceContext* dc = target->DC();
    if (dc == nullptr) return;
    // Where no child covers the form (the gaps around the separator lines
    // and beside the menu buttons) the back buffer would show whatever was
    // painted there last.
    dc->FillRect(PixelRect{0, 0, Width(), Height()}, BackgroundColour);
    const int32_t penWidth = ScaleY(1);
    // The replaced pen and brush are put back at the end, so a return added between here and there
    // would leave the context changed for whatever paints next.
    const platform::Pen previousPen = dc->SetPen(platform::Pen{platform::PenStyle::Solid, penWidth, 0});
    const platform::Brush previousBrush = dc->SetBrush(platform::Brush{platform::BrushStyle::Solid, MarginColour});
    const int32_t d = m_captionLabel->Height() + penWidth;
    if (TopMargin != 0) dc->FillRect(PixelRect{0, d, Width(), d + ScaleY(TopMargin)}, MarginColour);
    const int32_t panelBottom = m_contentPanel != nullptr ? m_contentPanel->Top() + m_contentPanel->Height() : 0;
    if (BottomMargin != 0 && m_contentPanel != nullptr)
        dc->FillRect(PixelRect{0, panelBottom, Width(), panelBottom + ScaleY(BottomMargin)}, MarginColour);
    // Half the pen width centres the line in the gap below the label: with a label 34 high and a
    // pen of 2 it is drawn at 35.
    const int32_t titleLine = m_captionLabel->Height() + penWidth / 2;
    dc->MoveTo(PixelPoint{0, titleLine});
    dc->LineTo(PixelPoint{Width(), titleLine});
    // Taken from the metrics, not from the last Relayout, so the two must agree for the line to
    // fall in the gap the layout left. Without metrics portrait is assumed.
    const int32_t orientation = GlobalScreenMetrics != nullptr ? GlobalScreenMetrics->Orientation : kOrientationPortrait;
    if (m_contentPanel != nullptr) {
        if (orientation == kOrientationPortrait || orientation == kOrientationSquare) {
            // The line lies below the bottom margin band, in the gap that PlaceMenuRow keeps above
            // the menu bar.
            const int32_t f = panelBottom + ScaleY(BottomMargin) + penWidth / 2;
            dc->MoveTo(PixelPoint{0, f});
            dc->LineTo(PixelPoint{Width(), f});
        } else if (orientation == kOrientationLandscape) {
            const int32_t x = m_contentPanel->Width() + ScaleX(1) / 2;
            dc->MoveTo(PixelPoint{x, d});
            dc->LineTo(PixelPoint{x, Height()});
        }
    }
    dc->SetBrush(previousBrush);
    dc->SetPen(previousPen);
}

// ---- the page indicator and paging ------------------------------------------------------

void CDialogForm::SetContentPanel(CPanel* panel)
{
    // Without this test, setting the same panel again would delete it and then keep the dead
    // pointer.
    if (panel == m_contentPanel) return;
    delete m_contentPanel;
    m_contentPanel = panel;
    if (panel != nullptr) {
        // No bounds are set here; a new panel gets its place at the next Relayout.
        if (panel->GetParent() != this) panel->SetParent(this);
        panel->OnPageChanged = &PageChanged;
    }
    UpdatePageLabel();
}

void CDialogForm::PageChanged(CControl* form, CPanel*)
{
    if (CDialogForm* dialog = AsDialogForm(form)) dialog->UpdatePageLabel();
}

void CDialogForm::UpdatePageLabel()
{
    CStr text("");
    bool paged = false;
    if (m_contentPanel != nullptr) {
        std::string indicator = std::to_string(m_contentPanel->CurrentPage());
        indicator += '/';
        indicator += std::to_string(m_contentPanel->PageCount());
        text = CStr(indicator.c_str());
        paged = m_contentPanel->PageCount() > 1;
    }
    m_pageLabel->Text = text;
    m_pageLabel->Invalidate();
    for (CButton* page : {m_prevButton, m_nextButton}) {
        // A button already in the wanted state is not repainted.
        if (page->Enabled == paged) continue;
        page->Enabled = paged;
        page->Invalidate();
    }
}

void CDialogForm::PagePenDown(CControl* form, CControl* button, int32_t, int32_t)
{
    CDialogForm* dialog = AsDialogForm(form);
    if (dialog == nullptr) return;
    // The direction comes from the button's identity: anything but the next button pages back.
    dialog->Page(button == dialog->m_nextButton, button->PressCount);
}

void CDialogForm::Page(bool forward, int32_t pressCount)
{
    if (m_contentPanel == nullptr) return;
    const int32_t step = DialogPageStep(pressCount);
    const int32_t count = m_contentPanel->PageCount();
    int32_t p = m_contentPanel->CurrentPage();
    if (forward) {
        p += step;
        // The step does not carry over the end: from page 3 of 12, a step of 10 gives 13 and so
        // page 1, not page 13 - 12.
        if (p > count) p = 1;                      // past the last page: the first
    } else {
        p -= step;
        // Likewise backwards: from page 3 of 12, a step of 10 gives -7 and so page 12.
        if (p < 1) p = count;                      // before the first page: the last
    }
    m_contentPanel->SetPage(p);                    // clamped; shows it, calls back, invalidates
}

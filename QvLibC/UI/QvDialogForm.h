// QvDialogForm.h: the full-screen form under the toolkit's dialogs and the
// shell's settings and list forms: a title bar of two labels (the caption
// and the page indicator "current/total"), a content area that the derived
// form fills with one paged panel, and a menu bar of picture buttons (close,
// OK, previous page, next page) along the bottom of a portrait or square
// screen and in a column at the right edge of a landscape one.
//
// Kinds: OK = OK, previous, next; CloseOK = close, OK, previous, next;
// Close = close, previous, next. Close ends ShowModal with 2, OK with 1;
// the page buttons page on every pen-down (a longer press steps further)
// and wrap around at either end.
//
// Sizes are designed in reference pixels and scaled with ScaleX / ScaleY
// (QvScreenScale.h): title bar y(17) high, menu bar y(40) high, landscape
// button column 45 x H / RH wide. The caption label leaves x(40) at the
// right for the page label, which is x(70) wide and painted over it.
//
// A derived form creates its content panel as a child of the form, hands it
// to SetContentPanel (which installs UpdatePageLabel as the panel's
// page-changed callback and shows the page indicator), and is then shown
// and run with the CWindow operations; the form is laid out at every show
// and rotation. User-interface thread only.
#pragma once

#include "QvLibC/Base/QvStr.h"
#include "QvLibC/UI/QvWindow.h"

#include <cstdint>
#include <memory>

class CButton;
class CFont;
class CLabel;
class CPanel;
struct CLanguageText;

enum class DialogKind : int32_t { OK = 0, CloseOK = 1, Close = 2 };

class CDialogForm : public CWindow {
public:
    // Hidden; its bounds are set by the first Relayout. A missing menu-bar
    // picture leaves its button with a text caption in the current language.
    CDialogForm(const CStr& caption, DialogKind kind, CWindow* owner);
    ~CDialogForm() override;

    // Places the title bar, the menu bar and the content panel for the
    // current screen (0 portrait, 1 landscape, 2 square; any other value
    // places only the title bar).
    void Relayout(int32_t orientation) override;
    void SetCaption(const CStr& caption) override;
    // The background, the separator lines and the margin bands; the labels,
    // the panel and the buttons paint the rest.
    void Paint(CBmp32* target) override;

    // The panel becomes the form's content (a child of the form, deleted
    // with it; a previous content panel is deleted), its page changes update
    // the page indicator, and the indicator is refreshed.
    void SetContentPanel(CPanel* panel);
    // The page label shows "current/total" of the content panel (empty
    // without one); the page buttons are enabled when there is more than one
    // page.
    void UpdatePageLabel();
    // The same as a panel's page-changed callback.
    static void PageChanged(CControl* form, CPanel* panel);

    DialogKind Kind() const { return m_kind; }
    CButton* CloseButton() const { return m_closeButton; }
    CButton* OKButton() const { return m_okButton; }
    CButton* NextButton() const { return m_nextButton; }
    CButton* PrevButton() const { return m_prevButton; }
    CLabel* CaptionLabel() const { return m_captionLabel; }
    CLabel* PageLabel() const { return m_pageLabel; }
    CPanel* ContentPanel() const { return m_contentPanel; }
    CFont* ButtonFont() const { return m_buttonFont.get(); }

    platform::ColourRef MarginColour = 0xFFFFFF;
    int32_t BottomMargin = 0;                  // reference pixels
    int32_t TopMargin = 0;                     // reference pixels

private:
    CButton* MakeMenuButton(const char* picture, const CLanguageText& fallbackCaption);
    void PlaceMenuRow(int32_t screenWidth, int32_t screenHeight);
    void PlaceMenuColumn(int32_t screenWidth, int32_t screenHeight);
    static void CloseClicked(CControl* form, CControl* button, int32_t x, int32_t y);
    static void OKClicked(CControl* form, CControl* button, int32_t x, int32_t y);
    static void PagePenDown(CControl* form, CControl* button, int32_t x, int32_t y);
    void Page(bool forward, int32_t pressCount);

    std::unique_ptr<CFont> m_titleFont;
    std::unique_ptr<CFont> m_buttonFont;
    // Children of the form, deleted with the tree.
    CButton* m_closeButton = nullptr;          // null for kind OK
    CButton* m_okButton = nullptr;             // null for kind Close
    CButton* m_nextButton = nullptr;
    CButton* m_prevButton = nullptr;
    CLabel* m_captionLabel = nullptr;
    CLabel* m_pageLabel = nullptr;
    CPanel* m_contentPanel = nullptr;          // a child; deleted first by the destructor
    DialogKind m_kind;
};

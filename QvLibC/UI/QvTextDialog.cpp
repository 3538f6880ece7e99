/*
 * Shows a single text list over the whole content panel of a dialog form. Each layout detaches the
 * list, sets the panel to one page and attaches the list again with the panel's new size, which
 * measures its lines anew. The dialog owns both the list and its font.
 */
#include "QvLibC/UI/QvTextDialog.h"

#include "QvLibC/UI/QvFont.h"
#include "QvLibC/UI/QvPanel.h"
#include "QvLibC/UI/QvScreenScale.h"
#include "QvLibC/UI/QvScrollBar.h"
#include "QvLibC/UI/QvTextList.h"

namespace {

constexpr int32_t kTextDialogMargin = 4;       // pixels, not scaled

} // namespace

CTextDialog::CTextDialog(const CStr& caption, CWindow* owner)
    : CDialogForm(caption, DialogKind::Close, owner), m_font(std::make_unique<CFont>(CStr("Arial"), 8, kFontBold))
{
    m_textList = std::make_unique<CTextList>(nullptr, m_font.get());
    m_textList->TextMargin = kTextDialogMargin;
    m_textList->UpdateScrollBars();
    m_textList->RecalcLines();
    m_textList->WordWrap = true;
    m_textList->UpdateScrollBars();
    m_textList->RecalcLines();
    m_textList->FrameColour = 0;
    SetContentPanel(new CPanel(this));
}

CTextDialog::~CTextDialog()
{
    if (ContentPanel() != nullptr) ContentPanel()->RemoveAllChildren();
    // The list holds a pointer to m_font, so it has to be deleted before the font.
    m_textList.reset();
}

void CTextDialog::Relayout(int32_t orientation)
{
    CDialogForm::Relayout(orientation);
    CPanel* panel = ContentPanel();
    panel->RemoveAllChildren();
    panel->SetPageCount(1);                    // page 1 of 1: the page buttons stay disabled
    m_textList->SetParent(panel);
    // On an unscaled panel 240 wide the list spans -1 to 241, one pixel beyond each side.
    m_textList->SetBounds(-ScaleX(1), -ScaleY(1), panel->Width() + ScaleX(2), panel->Height() + ScaleY(2));
}

void CTextDialog::OnShow()
{
    CDialogForm::OnShow();
    m_textList->VerticalBar()->SetPosition(0);
}

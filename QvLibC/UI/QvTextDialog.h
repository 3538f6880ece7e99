// QvTextDialog.h: a longer text, word-wrapped and scrollable, on a
// full-screen dialog form with only a close button (kind Close): the help
// text of a message dialog. The owner adds the text with AddLine on
// TextList(), runs ShowModal (the close button ends it with 2) and deletes
// the dialog. The content panel always has one page; the text list fills
// it, its frame just outside the panel, and wraps the text again at every
// layout (a rotation re-wraps it to the new width). Each show starts at
// the text's first line (the list, which follows its end as a log does,
// would otherwise open a help text at its last lines).
#pragma once

#include "QvLibC/UI/QvDialogForm.h"

#include <memory>

class CFont;
class CTextList;

class CTextDialog : public CDialogForm {
public:
    CTextDialog(const CStr& caption, CWindow* owner);
    ~CTextDialog() override;

    void Relayout(int32_t orientation) override;
    // The text shows from its first line.
    void OnShow() override;

    CTextList* TextList() const { return m_textList.get(); }

private:
    std::unique_ptr<CFont> m_font;
    // Owned here; a child of the content panel while laid out.
    std::unique_ptr<CTextList> m_textList;
};

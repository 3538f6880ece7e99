/*
 * Shows how the installation ended as one sentence, with an optional cause below it. SetResult
 * only stores the outcome and the cause; DoShow turns them into label text. SetResult therefore
 * has to run before the page is shown, and a later call becomes visible only at the next DoShow.
 */
#include "desktop-installer/Installer/TPageFinish.h"

#include "desktop-installer/Installer/QvLanguage.h"
#include "desktop-installer/Installer/TCustomWizard.h"
#include "desktop-installer/Installer/TPageButtons.h"
#include "desktop-installer/Installer/TWizardPageOwner.h"

#include <QLabel>

namespace setup {
namespace {

const TLanguageText kFinishSubtitle = {"Done", "Klaar"};
// The hexadecimal escapes are UTF-8 bytes. An escape takes in every hexadecimal digit that follows
// it; here the letter n ends it, but a letter from a to f would be swallowed.
const TLanguageText kFinishSuccess = {"%1 was successfully installed to your PDA.",
                                "%1 is succesvol op uw pda ge\xC3\xAFnstalleerd."};
const TLanguageText kFinishPossibleFailure = {"%1 may not be successfully installed to your PDA.",
                                        "%1 is mogelijk niet succesvol op uw pda ge\xC3\xAFnstalleerd."};
// Our own: a failure that is certain, so "may not" would mislead.
const TLanguageText kFinishNotInstalled = {"%1 was not installed to your PDA.",
                                           "%1 is niet op uw pda ge\xC3\xAFnstalleerd."};
const TLanguageText kFinishEarlierVersionKept = {
    "%1 was not installed to your PDA; the earlier version was kept.",
    "%1 is niet op uw pda ge\xC3\xAFnstalleerd; de eerdere versie is behouden."};

struct ResultText {
    TFinishResult result;
    const TLanguageText* text;
};
// DoShow searches this table by value, so the order of the rows is free. An outcome without a row
// would leave the label's earlier text standing.
constexpr ResultText kResultTexts[] = {
    {TFinishResult::Installed, &kFinishSuccess},
    {TFinishResult::Uncertain, &kFinishPossibleFailure},
    {TFinishResult::NotInstalled, &kFinishNotInstalled},
    {TFinishResult::EarlierVersionKept, &kFinishEarlierVersionKept},
};

// Only the cancel button stays visible, captioned Close and focused.
constexpr TPageButtons kFinishButtons = {
    {false, TButtonCaption::Back, true},
    {false, TButtonCaption::Next, true},
    {true, TButtonCaption::Close, true},
    TCustomWizard::kButtonCancel,
};

} // namespace

TPageFinish::TPageFinish(TCustomWizard& wizard, TWizardPageOwner& owner) : TInstallerPage(wizard, owner)
{
    m_labelStatus = MakeLabel("LabelStatus", 45, 112, 490, 65);
    // Below the result, down to the page's lower margin: a cause may name
    // a long path.
    m_labelReason = MakeLabel("LabelReason", 45, 185, 490, 104);
}

void TPageFinish::SetResult(TFinishResult result, const QString& reason)
{
    m_result = result;
    m_reason = reason;
}

void TPageFinish::DoShow()
{
    Owner().SetHeaderSubtitle(GetLanguageText(kFinishSubtitle));
    ApplyPageButtons(Owner(), kFinishButtons);
    for (const ResultText& row : kResultTexts) {
        if (row.result == m_result) m_labelStatus->setText(GetLanguageText(*row.text).arg(Owner().ProductName()));
    }
    // Set even when the reason is empty, so that a cause from an earlier showing disappears.
    m_labelReason->setText(m_reason);
    TWizardPage::DoShow();
}

} // namespace setup

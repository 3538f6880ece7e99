#include "desktop-installer/Installer/TPageFinish.h"

#include "desktop-installer/Installer/QvLanguage.h"
#include "desktop-installer/Installer/TCustomWizard.h"
#include "desktop-installer/Installer/TPageButtons.h"
#include "desktop-installer/Installer/TWizardPageOwner.h"

#include <QLabel>

namespace setup {
namespace {

const TLanguageText kFinishSubtitle = {"Done", "Klaar"};
const TLanguageText kFinishSuccess = {"%1 was successfully installed to your PDA.",
                                "%1 is succesvol op uw pda ge\xC3\xAFnstalleerd."};
const TLanguageText kFinishPossibleFailure = {"%1 may not be successfully installed to your PDA.",
                                        "%1 is mogelijk niet succesvol op uw pda ge\xC3\xAFnstalleerd."};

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
}

void TPageFinish::DoShow()
{
    Owner().SetHeaderSubtitle(GetLanguageText(kFinishSubtitle));
    ApplyPageButtons(Owner(), kFinishButtons);
    m_labelStatus->setText(GetLanguageText(m_success ? kFinishSuccess : kFinishPossibleFailure).arg(Owner().ProductName()));
    TWizardPage::DoShow();
}

} // namespace setup

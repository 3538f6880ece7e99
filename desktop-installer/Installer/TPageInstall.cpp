/*
 * Shows a waiting text and a running copy animation, with cancel as the only visible button. The
 * page starts no installation work itself: the constructor builds the label and the animation,
 * DoShow starts the animation and DoHide stops it, so it does not keep running behind the next
 * page.
 */
#include "desktop-installer/Installer/TPageInstall.h"

#include "desktop-installer/Installer/QvLanguage.h"
#include "desktop-installer/Installer/TAnimation.h"
#include "desktop-installer/Installer/TCustomWizard.h"
#include "desktop-installer/Installer/TPageButtons.h"
#include "desktop-installer/Installer/TWizardPageOwner.h"

#include <QLabel>

namespace setup {
namespace {

const TLanguageText kInstallSubtitle = {"Installing", "Bezig met installeren"};
const TLanguageText kInstallStatus = {"Setup is waiting for the pda to finish the setup of %1\n\nThis may take a while...",
                               "Setup wacht op de pda om de setup van %1 af te ronden.\n\nDit kan een tijdje duren..."};

constexpr TPageButtons kInstallButtons = {
    {false, TButtonCaption::Back, true},
    {false, TButtonCaption::Next, true},
    {true, TButtonCaption::Cancel, true},
    TCustomWizard::kButtonCancel,
};

} // namespace

TPageInstall::TPageInstall(TCustomWizard& wizard, TWizardPageOwner& owner) : TInstallerPage(wizard, owner)
{
    m_labelStatus = MakeLabel("LabelStatus", 45, 112, 490, 65);
    // Filled in once, with the product name and language in force at construction; the subtitle,
    // in contrast, is looked up again at each DoShow.
    m_labelStatus->setText(GetLanguageText(kInstallStatus).arg(owner.ProductName()));
    m_animation = MakeAnimation(TAnimation::Kind::CopyFiles, TAnimation::kCopyFilesStopFrame);
}

void TPageInstall::DoShow()
{
    Owner().SetHeaderSubtitle(GetLanguageText(kInstallSubtitle));
    ApplyPageButtons(Owner(), kInstallButtons);
    m_animation->SetActive(true);
    TWizardPage::DoShow();
}

void TPageInstall::DoHide()
{
    m_animation->SetActive(false);
    TWizardPage::DoHide();
}

} // namespace setup

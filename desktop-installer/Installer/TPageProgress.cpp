/*
 * Shows a status text, a progress bar and an animation for work that callers report through
 * SetStatus, SetProgress and SetAnimation. DoShow sets only the buttons, so the rest stays as
 * those calls last left it.
 */
#include "desktop-installer/Installer/TPageProgress.h"

#include "desktop-installer/Installer/TAnimation.h"
#include "desktop-installer/Installer/TCustomWizard.h"
#include "desktop-installer/Installer/TPageButtons.h"

#include <QCoreApplication>
#include <QLabel>
#include <QProgressBar>

namespace setup {
namespace {

constexpr TPageButtons kProgressButtons = {
    {true, TButtonCaption::Back, false},
    {true, TButtonCaption::Next, false},
    {true, TButtonCaption::Cancel, true},
    TCustomWizard::kButtonCancel,
};

} // namespace

TPageProgress::TPageProgress(TCustomWizard& wizard, TWizardPageOwner& owner) : TInstallerPage(wizard, owner)
{
    m_labelStatus = MakeLabel("LabelStatus", 45, 112, 490, 65);
    m_progressBar = new QProgressBar(this);
    m_progressBar->setObjectName("ProgressBar");
    m_progressBar->setGeometry(45, 186, 490, 17);
    m_progressBar->setTextVisible(false);
    m_progressBar->hide();
    m_animation = MakeAnimation(TAnimation::Kind::FindFolder, TAnimation::kFindFolderStopFrame);
}

void TPageProgress::DoShow()
{
    ApplyPageButtons(Owner(), kProgressButtons);
    TWizardPage::DoShow();
}

void TPageProgress::SetStatus(const QString& text)
{
    m_labelStatus->setText(text);
    // Button clicks can be handled inside this call too, so a caller must expect the wizard's
    // state to have changed when it returns.
    QCoreApplication::processEvents();
}

void TPageProgress::SetProgress(int position, int maximum)
{
    m_progressBar->setVisible(maximum > 0);
    if (maximum <= 0) return;
    // The maximum goes first because QProgressBar ignores a value outside its range: with an old
    // maximum of 100, position 150 of 200 would be dropped.
    m_progressBar->setMaximum(maximum);
    m_progressBar->setValue(position);
}

} // namespace setup

namespace setup {

void TPageProgress::SetAnimation(TAnimationShown shown)
{
    if (shown == TAnimationShown::None) {
        m_animation->SetActive(false);
        m_animation->hide();
        return;
    }
    // The constructor chose FindFolder; no method of this page switches back to it.
    m_animation->SetKind(TAnimation::Kind::CopyFiles, TAnimation::kCopyFilesStopFrame);
    m_animation->show();
    m_animation->SetActive(true);
}

} // namespace setup

// TPageProgress.h: the page shown while the wizard checks the device, asks
// the update service or downloads: a status text, a progress bar (shown only
// while a maximum is known) and the find animation.
#pragma once

#include "desktop-installer/Installer/TInstallerPage.h"

class QProgressBar;

namespace setup {

class TAnimation;

class TPageProgress : public TInstallerPage {
    Q_OBJECT
public:
    TPageProgress(TCustomWizard& wizard, TWizardPageOwner& owner);

    void DoShow() override;

    // Sets the status and runs pending events, so that it shows at once.
    void SetStatus(const QString& text);
    // Bar visible only for a maximum above 0.
    void SetProgress(int position, int maximum);
    // None hides the animation; CopyFiles shows the copy animation running
    // (while a download runs).
    enum class TAnimationShown { None, CopyFiles };
    void SetAnimation(TAnimationShown shown);

    QLabel* LabelStatus() const { return m_labelStatus; }
    QProgressBar* ProgressBar() const { return m_progressBar; }
    TAnimation* Animation() const { return m_animation; }

private:
    QLabel* m_labelStatus = nullptr;            // children: the page owns them
    QProgressBar* m_progressBar = nullptr;
    TAnimation* m_animation = nullptr;
};

} // namespace setup

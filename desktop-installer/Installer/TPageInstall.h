// TPageInstall.h: the page shown while the handheld installs the package:
// a waiting text and the copy animation.
#pragma once

#include "desktop-installer/Installer/TInstallerPage.h"

namespace setup {

class TAnimation;

class TPageInstall : public TInstallerPage {
    Q_OBJECT
public:
    TPageInstall(TCustomWizard& wizard, TWizardPageOwner& owner);

    // Sets the buttons, then starts the animation.
    void DoShow() override;
    void DoHide() override;

    QLabel* LabelStatus() const { return m_labelStatus; }
    TAnimation* Animation() const { return m_animation; }

private:
    QLabel* m_labelStatus = nullptr;            // children: the page owns them
    TAnimation* m_animation = nullptr;
};

} // namespace setup

// TPageSelectType.h: what the handheld holds and the choice between
// installing this package and downloading the update.
#pragma once

#include "desktop-installer/Installer/TInstallerPage.h"

class QRadioButton;

namespace setup {

class TPageSelectType : public TInstallerPage {
    Q_OBJECT
public:
    TPageSelectType(TCustomWizard& wizard, TWizardPageOwner& owner);

    // Back goes to the welcome page without calling the back handler.
    void DoBack() override;
    // Rebuilds the texts from the wizard's state; the choice stays as set.
    void DoShow() override;

    QLabel* LabelInfo() const { return m_labelInfo; }
    QRadioButton* RadioInstall() const { return m_radioInstall; }
    QRadioButton* RadioUpdate() const { return m_radioUpdate; }

private:
    QLabel* m_labelInfo = nullptr;              // children: the page owns them
    QRadioButton* m_radioInstall = nullptr;
    QRadioButton* m_radioUpdate = nullptr;
};

} // namespace setup

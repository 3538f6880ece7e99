// TPageFinish.h: the last page: whether the installation succeeded.
#pragma once

#include "desktop-installer/Installer/TInstallerPage.h"

namespace setup {

class TPageFinish : public TInstallerPage {
    Q_OBJECT
public:
    TPageFinish(TCustomWizard& wizard, TWizardPageOwner& owner);

    void DoShow() override;

    // Set by the wizard before the page is shown.
    void SetSuccess(bool success) { m_success = success; }
    bool Success() const { return m_success; }

    QLabel* LabelStatus() const { return m_labelStatus; }

private:
    QLabel* m_labelStatus = nullptr;            // child: the page owns it
    bool m_success = false;
};

} // namespace setup

// TPageWelcome.h: the first page: the welcome text and the rights notice.
// Next shows the progress page, then runs the next handler (the checks).
#pragma once

#include "desktop-installer/Installer/TInstallerPage.h"

namespace setup {

class TPageWelcome : public TInstallerPage {
    Q_OBJECT
public:
    TPageWelcome(TCustomWizard& wizard, TWizardPageOwner& owner);

    void DoNext() override;
    void DoShow() override;

    QLabel* LabelWelcome() const { return m_labelWelcome; }
    QLabel* LabelCopyright() const { return m_labelCopyright; }

private:
    QLabel* m_labelWelcome = nullptr;       // children: the page owns them
    QLabel* m_labelCopyright = nullptr;
};

// The year of a date-time (days since 1899-12-30).
int YearOfDateTime(double days);

} // namespace setup

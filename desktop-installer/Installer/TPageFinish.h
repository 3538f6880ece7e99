// TPageFinish.h: the last page: how the installation ended, and after a
// failure what caused it.
#pragma once

#include "desktop-installer/Installer/TFinishResult.h"
#include "desktop-installer/Installer/TInstallerPage.h"

#include <QString>

namespace setup {

class TPageFinish : public TInstallerPage {
    Q_OBJECT
public:
    TPageFinish(TCustomWizard& wizard, TWizardPageOwner& owner);

    void DoShow() override;

    // Set by the wizard before the page is shown. `reason`: what caused a
    // failure, shown below the result; empty: nothing.
    void SetResult(TFinishResult result, const QString& reason = QString());
    TFinishResult Result() const { return m_result; }

    QLabel* LabelStatus() const { return m_labelStatus; }
    QLabel* LabelReason() const { return m_labelReason; }

private:
    QLabel* m_labelStatus = nullptr;            // children: the page owns them
    QLabel* m_labelReason = nullptr;
    TFinishResult m_result = TFinishResult::Uncertain;
    QString m_reason;
};

} // namespace setup

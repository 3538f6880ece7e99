// TFormMainVaerlo4MobileSetup.h: the installer's main form, alive for the
// whole run: a fixed 580 x 400 dialog-style window (logical pixels at
// 96 dpi), caption "Setup", centred on the screen. It owns the installer
// wizard, which asks before the window may close, and shows the product's
// logo at the right of the wizard's header.
#pragma once

#include "desktop-installer/Installer/TWizardEnvironment.h"

#include <QWidget>

#include <memory>

class QLabel;

namespace setup {

class TWizard;

class TFormMainVaerlo4MobileSetup : public QWidget {
    Q_OBJECT
public:
    static constexpr int kClientWidth = 580;
    static constexpr int kClientHeight = 400;

    // Throws what the wizard throws ("Error reading ini file").
    explicit TFormMainVaerlo4MobileSetup(QWidget* parent = nullptr, TWizardEnvironment environment = {});
    ~TFormMainVaerlo4MobileSetup() override;

    TWizard& Wizard() const { return *m_wizard; }
    QLabel& ImageLogo() const { return *m_imageLogo; }

protected:
    // The close request: the wizard's close query decides. (Escape and
    // Enter are the wizard's own.)
    void closeEvent(QCloseEvent* event) override;

private:
    std::unique_ptr<TWizard> m_wizard;
    QLabel* m_imageLogo = nullptr;          // child of the wizard's header band
};

} // namespace setup

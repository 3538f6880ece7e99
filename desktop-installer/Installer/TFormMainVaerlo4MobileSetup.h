// TFormMainVaerlo4MobileSetup.h: the installer's main form, alive for the
// whole run: a fixed 580 x 400 dialog-style window (logical pixels at
// 96 dpi), caption "Setup", centred on the screen. It hosts the installer
// wizard, which asks before the window may close.
#pragma once

#include <QWidget>

namespace setup {

class TFormMainVaerlo4MobileSetup : public QWidget {
    Q_OBJECT
public:
    static constexpr int kClientWidth = 580;
    static constexpr int kClientHeight = 400;

    explicit TFormMainVaerlo4MobileSetup(QWidget* parent = nullptr);
};

} // namespace setup

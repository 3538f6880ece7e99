// TStandardWizard.h: the wizard frame with the usual look: a white header
// band (60 pixels, a line at its bottom) and a button band (40 pixels, a
// line at its top) holding the buttons at top 7: Cancel 110 from the right
// edge, Next 130 left of Cancel, Back 110 left of Next (on the installer's
// 580-pixel form: Back 230, Next 340, Cancel 470). Pages fill the area
// between the bands.
#pragma once

#include "desktop-installer/Installer/TCustomWizard.h"

class QFrame;

namespace setup {

class TStandardWizard : public TCustomWizard {
    Q_OBJECT
public:
    static constexpr int kHeaderHeight = 60;
    static constexpr int kButtonBandHeight = 40;

    explicit TStandardWizard(QWidget& ownerForm);

    QFrame& HeaderBand() const { return *m_headerBand; }
    QFrame& ButtonBand() const { return *m_buttonBand; }

    // All three replacements must be given; they move into the button band.
    void SetCustomButtons(QAbstractButton* cancel, QAbstractButton* next, QAbstractButton* back) override;

protected:
    QRect PageArea() const override;
    void resizeEvent(QResizeEvent* event) override;

private:
    void PlaceBands();

    QFrame* m_buttonBandLine = nullptr;         // children: the wizard owns them
    QFrame* m_headerLine = nullptr;
    QFrame* m_buttonBand = nullptr;
    QFrame* m_headerBand = nullptr;
};

} // namespace setup

/*
 * Sets or clears a button's icon through its Qt style; where the style has no shield, the button
 * keeps its present icon.
 */
#include "desktop-installer/Installer/QvWinAPI.h"

#include <QAbstractButton>
#include <QIcon>
#include <QStyle>

namespace setup {

void SetButtonShield(QAbstractButton& button, bool flag)
{
    if (!flag) {
        button.setIcon(QIcon());
        return;
    }
    const QIcon shield = button.style()->standardIcon(QStyle::SP_VistaShield, nullptr, &button);
    if (!shield.isNull()) button.setIcon(shield);
}

} // namespace setup

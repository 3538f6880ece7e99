/*
 * Puts another control in a push button's place and passes its clicks on to that button.
 */
#include "desktop-installer/Installer/QvButtons.h"

#include <QPushButton>

namespace setup {

void SetButtonDefault(QAbstractButton& control, bool isDefault)
{
    if (auto* push = qobject_cast<QPushButton*>(&control)) push->setDefault(isDefault);
    control.update();
}

void CopyButtonLayout(QPushButton& button, QAbstractButton& control)
{
    control.setParent(button.parentWidget());
    control.setGeometry(button.geometry());
    control.setText(button.text());
    // Comes after setParent, which hides the control; isHidden because isVisible is false until
    // the window shows.
    control.setVisible(!button.isHidden());
    QObject::connect(&control, &QAbstractButton::clicked, &button, &QAbstractButton::click);
    SetButtonDefault(control, button.isDefault());
}

} // namespace setup

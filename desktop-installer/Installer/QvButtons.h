// QvButtons.h: default buttons and button replacements of the wizard frame.
#pragma once

class QAbstractButton;
class QPushButton;

namespace setup {

// Sets the control's default flag (push buttons only; other controls have
// none) and repaints it, so the default frame follows at once.
void SetButtonDefault(QAbstractButton& control, bool isDefault);

// The control takes the button's geometry, parent, caption, visibility and
// default flag; its click runs what a click on the button runs.
void CopyButtonLayout(QPushButton& button, QAbstractButton& control);

} // namespace setup

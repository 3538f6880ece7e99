// QvWinAPI.h: the installer's calls that go to the desktop itself.
#pragma once

class QAbstractButton;

namespace setup {

// With `flag` the button shows the elevation shield: the style's own
// shield icon, only where the style has one (it is empty on styles that
// know no elevation); without it the button has no icon.
void SetButtonShield(QAbstractButton& button, bool flag);

} // namespace setup

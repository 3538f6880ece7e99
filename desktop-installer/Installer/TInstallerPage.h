// TInstallerPage.h: the common base of the installer's five pages: a
// 580 x 299 page (logical pixels at 96 dpi) that reads its texts from the
// owner wizard and sets the buttons when it becomes active.
#pragma once

#include "desktop-installer/Installer/TAnimation.h"
#include "desktop-installer/Installer/TWizardPage.h"

class QLabel;

namespace setup {

class TWizardPageOwner;

class TInstallerPage : public TWizardPage {
    Q_OBJECT
public:
    static constexpr int kPageWidth = 580;
    static constexpr int kPageHeight = 299;

    TInstallerPage(TCustomWizard& wizard, TWizardPageOwner& owner);

protected:
    TWizardPageOwner& Owner() const { return m_owner; }
    // A fixed-size, word-wrapping label at (left, top), width x height.
    QLabel* MakeLabel(const char* name, int left, int top, int width, int height);
    // The page's animation ("Animation"), at the same place on every page
    // that has one; stopped.
    TAnimation* MakeAnimation(TAnimation::Kind kind, int stopFrame);

private:
    TWizardPageOwner& m_owner;
};

} // namespace setup

/*
 * Gives the installer's pages a common size and builds their labels and animation as children of
 * the page, so Qt deletes them with it.
 */
#include "desktop-installer/Installer/TInstallerPage.h"

#include <QLabel>

namespace setup {

TInstallerPage::TInstallerPage(TCustomWizard& wizard, TWizardPageOwner& owner) : TWizardPage(wizard), m_owner(owner)
{
    resize(kPageWidth, kPageHeight);
}

QLabel* TInstallerPage::MakeLabel(const char* name, int left, int top, int width, int height)
{
    auto* label = new QLabel(this);
    label->setObjectName(name);
    label->setGeometry(left, top, width, height);
    label->setWordWrap(true);
    // Without this QLabel guesses the format, and a text that looks like markup would lose its
    // tags.
    label->setTextFormat(Qt::PlainText);
    label->setAlignment(Qt::AlignLeft | Qt::AlignTop);
    return label;
}

TAnimation* TInstallerPage::MakeAnimation(TAnimation::Kind kind, int stopFrame)
{
    auto* animation = new TAnimation(this, kind, stopFrame);
    animation->setObjectName("Animation");
    animation->setGeometry(138, 30, 304, 60);
    return animation;
}

} // namespace setup

/*
 * Starts a page at its base size with no Qt parent, and passes the page itself to its handlers, so
 * one handler can serve several pages.
 */
#include "desktop-installer/Installer/TWizardPage.h"

namespace setup {

TWizardPage::TWizardPage(TCustomWizard& ownerWizard) : QWidget(nullptr), m_ownerWizard(ownerWizard)
{
    resize(kWidth, kHeight);
}

void TWizardPage::DoBack()
{
    if (OnBack) OnBack(*this);
}

void TWizardPage::DoNext()
{
    if (OnNext) OnNext(*this);
}

void TWizardPage::DoShow()
{
    if (OnShow) OnShow(*this);
}

void TWizardPage::DoHide()
{
    if (OnHide) OnHide(*this);
}

} // namespace setup

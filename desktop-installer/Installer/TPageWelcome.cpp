/*
 * Builds the wizard's opening page and hands over to the checks. The constructor fills both labels
 * once, from the product name and release date of the page owner, so the owner must know them
 * before the page is built. Showing the page clears the header subtitle and applies a fixed set of
 * buttons; leaving it with Next passes control to the page's next handler.
 */
#include "desktop-installer/Installer/TPageWelcome.h"

#include "desktop-installer/Installer/QvLanguage.h"
#include "desktop-installer/Installer/TCustomWizard.h"
#include "desktop-installer/Installer/TPageButtons.h"
#include "desktop-installer/Installer/TWizardPageOwner.h"

#include <QDate>
#include <QLabel>

#include <cmath>

namespace setup {
namespace {

const TLanguageText kWelcomeText = {
    "Welcome to the installation application of %1.\n\nWith this application you can install and update %1 on "
    "your PDA.\n\nBefore you continue, you need to connect your PDA to the PC, and establish an ActiveSync "
    "connection with it. If ActiveSync has not been installed, you need to install it first and then restart this "
    "program.",
    "Welkom bij het installatieprogramma van %1.\n\nMet dit programma kunt u %1 op uw pda installeren en "
    "bijwerken.\n\nVoordat u verder gaat dient u uw pda op de pc aan te sluiten en een ActiveSync verbinding tot "
    "stand te brengen. Als ActiveSync nog niet is ge\xC3\xAFnstalleerd, dient u dat eerst te doen en moet u daarna "
    "dit programma opnieuw opstarten."};
const TLanguageText kWelcomeRights = {
    "This program is protected by copyright law and international treaties.\n"
    "Copyright \xC2\xA9 %1 Quorvane Software. All rights reserved.",
    "Dit programma is beschermd door de auteurswet en internationale verdragen.\n"
    "Copyright \xC2\xA9 %1 Quorvane Software. Alle rechten voorbehouden."};

constexpr TPageButtons kWelcomeButtons = {
    {false, TButtonCaption::Back, true},
    {true, TButtonCaption::Next, true},
    {true, TButtonCaption::Close, true},
    TCustomWizard::kButtonNext,
};

} // namespace

// The part of a day is floored off, so a late hour cannot tip the date into the next year:
// 36525.75 becomes day 36525, 31 December 1999, and gives 1999, where rounding would give 2000.
int YearOfDateTime(double days)
{
    return QDate(1899, 12, 30).addDays(static_cast<qint64>(std::floor(days))).year();
}

TPageWelcome::TPageWelcome(TCustomWizard& wizard, TWizardPageOwner& owner) : TInstallerPage(wizard, owner)
{
    m_labelWelcome = MakeLabel("LabelWelcome", 45, 30, 490, 93);
    m_labelCopyright = MakeLabel("LabelCopyright", 45, 243, 490, 26);
    m_labelWelcome->setText(GetLanguageText(kWelcomeText).arg(owner.ProductName()));
    m_labelCopyright->setText(GetLanguageText(kWelcomeRights).arg(YearOfDateTime(owner.ReleaseDate())));
}

void TPageWelcome::DoNext()
{
    // The progress page has to come first: the handler runs the checks to their end and may
    // already have put the selection page up when it returns.
    Owner().ShowPage(TWizardPageKind::Progress);
    TWizardPage::DoNext();
}

void TPageWelcome::DoShow()
{
    Owner().SetHeaderSubtitle(QString());
    ApplyPageButtons(Owner(), kWelcomeButtons);
    TWizardPage::DoShow();
}

} // namespace setup

/*
 * Lets the user choose between installing the package at hand and downloading a newer version.
 * Each DoShow rebuilds the info line from the device's state and the update choice from the
 * outcome of the update check, so the owner must have both before the page is shown. The update
 * choice can be selected only when the check succeeded and found a version above the package's.
 */
#include "desktop-installer/Installer/TPageSelectType.h"

#include "desktop-installer/Installer/QvLanguage.h"
#include "desktop-installer/Installer/QvUtils.h"
#include "desktop-installer/Installer/TCustomWizard.h"
#include "desktop-installer/Installer/TPageButtons.h"
#include "desktop-installer/Installer/TWizardPageOwner.h"

#include <QLabel>
#include <QRadioButton>

namespace setup {
namespace {

const TLanguageText kSelectTypeSubtitle = {"Choose an installation type", "Kies een installatietype"};
const TLanguageText kNotInstalled = {"%1 is currently not installed on your PDA. What would you like to do?",
                                     "%1 is momenteel niet ge\xC3\xAFnstalleerd op uw pda. Wat wilt u doen?"};
const TLanguageText kFoundWithVersion = {"%1 (v%2) was found on your PDA. What would you like to do?",
                                         "%1 (v%2) is gevonden op uw pda. Wat wilt u doen?"};
const TLanguageText kFoundVersionUnknown = {
    "%1 was found on your PDA, but setup was unable to determine it's version. What would you like to do?",
    "%1 is gevonden op uw pda, maar setup kan niet bepalen welke versie. Wat wilt u doen?"};
const TLanguageText kInstallChoice = {"I want to install %1 on my PDA.", "Ik wil %1 op mijn pda installeren."};
const TLanguageText kNoUpdate = {"No update available.", "Geen update beschikbaar."};
const TLanguageText kUpdateUnknown = {"It is unknown if there is an update available.",
                                      "Het is onbekend of er een update beschikbaar is."};
const TLanguageText kUpdateChoice = {"I want to download and install the update (v%1) on my PDA.",
                                     "Ik wil de update (v%1) downloaden en installeren op mijn pda."};

constexpr TPageButtons kSelectTypeButtons = {
    {true, TButtonCaption::Back, true},
    {true, TButtonCaption::Next, true},
    {true, TButtonCaption::Close, true},
    TCustomWizard::kButtonNext,
};

// The packed form holds one part per byte, highest first: 0x01020003 is 1.2.0.3.
QString Version(uint32_t packed) { return QString::fromStdString(VersionToStr(packed, 4)); }

} // namespace

TPageSelectType::TPageSelectType(TCustomWizard& wizard, TWizardPageOwner& owner) : TInstallerPage(wizard, owner)
{
    m_labelInfo = MakeLabel("LabelInfo", 45, 30, 490, 26);
    m_radioInstall = new QRadioButton(this);
    m_radioInstall->setObjectName("RadioInstall");
    m_radioInstall->setGeometry(75, 102, 414, 17);
    // Installing is preselected. Radio buttons with the same parent exclude each other in Qt, so
    // choosing the update clears this one.
    m_radioInstall->setChecked(true);
    m_radioUpdate = new QRadioButton(this);
    m_radioUpdate->setObjectName("RadioUpdate");
    m_radioUpdate->setGeometry(75, 140, 490, 17);
    setTabOrder(m_radioInstall, m_radioUpdate);
    // This text does not depend on the device or the update check, so it is set once here; the
    // update button gets its text in DoShow.
    m_radioInstall->setText(GetLanguageText(kInstallChoice).arg(owner.TitleText()));
}

void TPageSelectType::DoBack() { Owner().ShowPage(TWizardPageKind::Welcome); }

void TPageSelectType::DoShow()
{
    Owner().SetHeaderSubtitle(GetLanguageText(kSelectTypeSubtitle));
    ApplyPageButtons(Owner(), kSelectTypeButtons);
    const TInstalledAppInfo& device = Owner().DeviceInfo();
    // Version 0 stands for installed but of unknown version, and gets its own sentence instead of
    // a misleading number. Name and version go into a single arg call, which replaces both places
    // in one pass; with chained calls, a "%2" inside the product name would be taken for the
    // version's place.
    if (!device.installed)
        m_labelInfo->setText(GetLanguageText(kNotInstalled).arg(Owner().TitleText()));
    else if (device.deviceVersion != 0)
        m_labelInfo->setText(GetLanguageText(kFoundWithVersion).arg(Owner().ProductName(), Version(device.deviceVersion)));
    else
        m_labelInfo->setText(GetLanguageText(kFoundVersionUnknown).arg(Owner().ProductName()));

    // The failed check is tested first, because the online version means nothing without a
    // successful one. The comparison is with the package, not with the device: with 1.2 on the
    // device and 1.3 both in the package and online, no update is offered, since the package
    // already brings 1.3.
    if (!Owner().UpdateCheckOk()) {
        m_radioUpdate->setText(GetLanguageText(kUpdateUnknown));
        m_radioUpdate->setEnabled(false);
    } else if (device.onlineVersion > Owner().PackageVersion()) {
        m_radioUpdate->setText(GetLanguageText(kUpdateChoice).arg(Version(device.onlineVersion)));
        m_radioUpdate->setEnabled(true);
    } else {
        // Reached for an equal online version and for a lower one, so a download never replaces
        // the package with something older.
        m_radioUpdate->setText(GetLanguageText(kNoUpdate));
        m_radioUpdate->setEnabled(false);
    }
    update();
    TWizardPage::DoShow();
}

} // namespace setup

/*
 * Sets up a fixed-size, centred window and lets the wizard fill it, then adds the logo to the
 * header band the wizard has made. The wizard must therefore exist before the logo. Close requests
 * are passed to its CanClose, and a refusal keeps the window open.
 */
#include "desktop-installer/Installer/TFormMainVaerlo4MobileSetup.h"

#include "desktop-installer/Installer/QvAppInit.h"
#include "desktop-installer/Installer/QvPictures.h"
#include "desktop-installer/Installer/TWizard.h"

#include <QCloseEvent>
#include <QFrame>
#include <QGuiApplication>
#include <QLabel>
#include <QPixmap>
#include <QScreen>

namespace setup {

TFormMainVaerlo4MobileSetup::TFormMainVaerlo4MobileSetup(QWidget* parent, TWizardEnvironment environment)
    : QWidget(parent, Qt::Dialog)
{
    setWindowTitle(QString::fromLatin1(kApplicationTitle));
    QFont font("Tahoma");
    font.setPixelSize(11);      // 8 points at 96 dpi
    setFont(font);
    setFixedSize(kClientWidth, kClientHeight);
    if (const QScreen* screen = QGuiApplication::primaryScreen()) {
        const QRect area = screen->availableGeometry();
        // On a 1920 x 1040 area at the origin the centre is (959, 519), which puts the corner at
        // (669, 319).
        move(area.center() - QPoint(kClientWidth / 2, kClientHeight / 2));
    }
    m_wizard = std::make_unique<TWizard>(*this, std::move(environment));
    // The logo at the right of the header band, behind the header's labels.
    QFrame& header = m_wizard->HeaderBand();
    m_imageLogo = new QLabel(&header);
    m_imageLogo->setObjectName("ImageLogo");
    m_imageLogo->setPixmap(QPixmap::fromImage(LogoPicture()));
    m_imageLogo->setGeometry(header.width() - kLogoSize, 0, kLogoSize, kLogoSize);
    m_imageLogo->lower();
    m_imageLogo->show();
}

// Defaulted here and not in the header, because unique_ptr needs the complete TWizard to delete
// it.
TFormMainVaerlo4MobileSetup::~TFormMainVaerlo4MobileSetup() = default;

void TFormMainVaerlo4MobileSetup::closeEvent(QCloseEvent* event)
{
    if (m_wizard->CanClose()) event->accept();
    else event->ignore();
}

} // namespace setup

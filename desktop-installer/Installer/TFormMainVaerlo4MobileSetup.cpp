#include "desktop-installer/Installer/TFormMainVaerlo4MobileSetup.h"

#include "desktop-installer/Installer/QvAppInit.h"

#include <QGuiApplication>
#include <QScreen>

namespace setup {

TFormMainVaerlo4MobileSetup::TFormMainVaerlo4MobileSetup(QWidget* parent) : QWidget(parent, Qt::Dialog)
{
    setWindowTitle(QString::fromLatin1(kApplicationTitle));
    QFont font("Tahoma");
    font.setPixelSize(11);      // 8 points at 96 dpi
    setFont(font);
    setFixedSize(kClientWidth, kClientHeight);
    if (const QScreen* screen = QGuiApplication::primaryScreen()) {
        const QRect area = screen->availableGeometry();
        move(area.center() - QPoint(kClientWidth / 2, kClientHeight / 2));
    }
}

} // namespace setup

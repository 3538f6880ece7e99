/*
 * Works out the resource number of a message icon, loads that picture, recolours it while night
 * mode is on and puts it into a label.
 */
#include "desktop-installer/Installer/QvMsgIcons.h"

#include "desktop-installer/Installer/QvNightscreen.h"
#include "desktop-installer/Installer/QvPictures.h"

#include <QLabel>
#include <QPixmap>

#include <array>

namespace setup {
namespace {

// Indexed by message type 0 warning, 1 error, 2 information, 3 confirmation.
constexpr std::array<int, 4> kIconResourceBase = {130, 110, 120, 100};

} // namespace

bool LoadPngResourceIcon(int number, QLabel& image)
{
    QImage picture = ResourcePicture(number);
    if (picture.isNull()) return false;
    if (NightModeActive()) NightScreenConvertPng(CurrentNightScreen(), picture);
    image.setPixmap(QPixmap::fromImage(picture));
    return true;
}

bool LoadMessageIcon(uint8_t messageType, bool flag, int size, QLabel& image)
{
    if (messageType >= kIconResourceBase.size()) return false;
    // An error icon with the flag set at size 32 is 110 + 1 + 2 = 113. Any size other than 32 gets
    // the number without the 2.
    const int number = kIconResourceBase[messageType] + (flag ? 1 : 0) + (size == 32 ? 2 : 0);
    return LoadPngResourceIcon(number, image);
}

} // namespace setup

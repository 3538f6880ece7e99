// TInstalledAppInfo.h: what the connected handheld holds of the product.
#pragma once

#include <QString>

#include <cstdint>

namespace setup {

struct TInstalledAppInfo {
    bool installed = false;         // the program file was found in the installation folder
    QString rootFolder;             // "RootDir" of the product key, '\' at the end once known to exist
    uint32_t deviceVersion = 0;     // "Version", packed; 0 = unknown
    uint32_t onlineVersion = 0;     // what the update service reported; 0 = none
};

} // namespace setup

// Fuzz target of the desktop installer's ini reader (setup.ini, the
// package description that comes with a package): any bytes parse, and
// every typed read of a parsed file stays within bounds.
#include "desktop-installer/QvLib/QvLibIniFile.h"

#include <cstddef>
#include <cstdint>
#include <string_view>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    const std::string_view bytes(reinterpret_cast<const char*>(data), size);
    const auto ini = qvlib::QvIniFile::Parse(bytes);
    for (std::string_view section : {"Setup", "setup", ""}) {
        for (std::string_view key : {"Name", "Version", "GUID", "ReleaseDate", "ExeFileName"}) {
            ini->ReadString(section, key, "");
            ini->ReadBool(section, key, false);
            ini->ReadDateTime(section, key, 0.0);
        }
    }
    return 0;
}

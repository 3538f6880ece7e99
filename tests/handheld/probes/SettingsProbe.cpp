// The second process of CSettingsTest: loads the settings record from the
// device root VAERLO_DEVICE names and prints the members the setters write,
// one "Name=value" line each (reals in their shortest exact form).
#include "QvLibC/Base/QvLibrary.h"
#include "QvLibC/Base/QvRegistryApp.h"
#include "QvLibC/Base/QvStartupSlots.h"
#include "QvLibC/Geodesy/QvGeodeticDatabase.h"
#include "handheld/common/Vaerlo4Settings.h"

#include <charconv>
#include <cstdio>
#include <string>

namespace {

// A string_view need not end in a zero byte, so its length is passed as the precision, which
// printf takes as an int.
void Print(const char* name, std::string_view value)
{
    std::printf("%s=%.*s\n", name, static_cast<int>(value.size()), value.data());
}

template <typename Number>
void PrintNumber(const char* name, Number value)
{
    // Without a format argument to_chars writes the shortest text that reads back as the same
    // value, whatever the locale. It adds no terminator, hence the length taken from the end
    // pointer. The longest double needs 24 characters, so 64 is ample.
    char text[64];
    const auto end = std::to_chars(text, text + sizeof text, value).ptr;
    Print(name, std::string_view(text, static_cast<std::size_t>(end - text)));
}

} // namespace

int main()
{
    // The startup slots are filled before LibraryInitialize is called. The clock's slot gets an
    // empty entry.
    SetStartupSlot(StartupSlot::HighResolutionClockInitialize, {});
    RegisterGeodesyStartup();
    LibraryInitialize();
    {
        // The inner block destroys the settings and the registry before LibraryFinalize runs.
        const CRegistryApp registry(CStr("Vaerlo\\4R Mobile"));
        const CSettings settings(registry);
        Print("Backchart", settings.Backchart.View());
        Print("Frontchart", settings.Frontchart.View());
        PrintNumber("Baudrate", settings.Baudrate);
        PrintNumber("Port", settings.Port);
        // The int casts turn values that to_chars does not accept, such as a bool, into numbers:
        // true prints as "Open=1".
        PrintNumber("Open", int(settings.Open));
        // GPSDatum is a pointer, so it must point to a datum by now; its code is printed, not the
        // address.
        Print("GPSDatum", settings.GPSDatum->code);
        PrintNumber("GPSFilter", int(settings.GPSFilter));
        PrintNumber("DrawCompassNeedle", int(settings.DrawCompassNeedle));
        PrintNumber("DrawScale", int(settings.DrawScale));
        PrintNumber("DrawTrack", int(settings.DrawTrack));
        PrintNumber("TrackingMode", settings.TrackingMode);
        PrintNumber("TrackingZoom100", int(settings.TrackingZoom100));
        PrintNumber("NavigationType", settings.NavigationType);
        PrintNumber("NavigationVisible", int(settings.NavigationVisible));
        PrintNumber("SimulatorOn", int(settings.SimulatorOn));
        PrintNumber("AutoRoute", int(settings.AutoRoute));
        PrintNumber("Rudder", settings.Rudder);
        PrintNumber("Throttle", settings.Throttle);
        PrintNumber("SoundEnabled", int(settings.SoundEnabled));
        PrintNumber("UnitDepth", settings.UnitDepth);
        PrintNumber("UnitDistanceSmall", settings.UnitDistanceSmall);
        PrintNumber("UnitDistance", settings.UnitDistance);
        PrintNumber("UnitSpeed", settings.UnitSpeed);
        PrintNumber("UTCOffset", settings.UTCOffset);
        PrintNumber("COG", settings.COG);
        PrintNumber("Lat", settings.LastPosition.latitude);
        PrintNumber("Long", settings.LastPosition.longitude);
    }
    LibraryFinalize();
    return 0;
}

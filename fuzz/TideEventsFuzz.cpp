// Fuzz target TideEvents: the event blocks of a current-station data file
// made of the input bytes, read for two ports at several times. Whatever the
// bytes hold, windows are found or refused with an error, samples are finite
// or zero, and nothing is read outside the file.
#include "QvLibC/Nav/QvCurrentStationSet.h"
#include "QvLibC/Nav/QvWaypointGuids.h"
#include "fuzz/NavFuzzDevice.h"

#include <cmath>

namespace {

GUID PortGuid(uint8_t tag)
{
    uint8_t bytes[16];
    for (uint8_t i = 0; i < 16; ++i) bytes[i] = static_cast<uint8_t>(tag + i);
    return GuidFromBytes(bytes);
}

} // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***)
{
    InitNavFuzzDevice("vaerlo-fuzz-tides");
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    if (size > (1u << 20)) return 0;
    WriteNavFuzzFile("stations.dat", data, size);
    for (const bool halfCycle : {false, true}) {
        CCurrentStationSet set("\\stations.dat", 12, 44990.0, 45010.0, halfCycle, {0.9, 0.07, 0.0});
        set.AddPort({3, PortGuid(0x40), 0});
        set.AddPort({8, PortGuid(0x10), 1});
        std::array<CCurrentTableEntry, CCurrentStation::kTableEntries> table{};
        for (std::size_t i = 0; i < table.size(); ++i) table[i] = {float(i), 1.0f, 0.5f, -float(i)};
        const CCurrentStation& a = set.AddStation(std::make_unique<CCurrentStation>(table, CGeoPos{0.9, 0.07}, PortGuid(0x10)));
        const CCurrentStation& b = set.AddStation(std::make_unique<CCurrentStation>(table, CGeoPos{0.9, 0.07}, PortGuid(0x40)));
        for (const double t : {45000.0, 45000.1, 45000.3, 45000.6, 45001.0, 44999.5, 45002.0}) {
            for (const CCurrentStation* station : {&a, &b}) {
                const CCurrentVector v = CurrentStationSampleAt(*station, t);
                if (!std::isfinite(v.east) || !std::isfinite(v.north)) std::abort();
            }
        }
    }
    return 0;
}

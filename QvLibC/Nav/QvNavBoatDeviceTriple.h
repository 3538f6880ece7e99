// QvNavBoatDeviceTriple.h: one device kind of the own ship, held twice: the
// device for the real ports and the device on the NMEA simulator port, and
// the one of them that is active (what all other code reads and opens).
#pragma once

#include <memory>

template <typename Device>
struct CNavBoatDeviceTriple {
    Device* Active = nullptr;                     // Real or Simulated
    std::unique_ptr<Device> Real;
    std::unique_ptr<Device> Simulated;

    void UseReal() { Active = Real.get(); }
    void UseSimulated() { Active = Simulated.get(); }
};

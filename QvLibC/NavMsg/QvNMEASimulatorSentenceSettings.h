// QvNMEASimulatorSentenceSettings.h: what the NMEA simulator sends, one
// block per sentence (QvNMEASimulatorPort.h).
//
// Every block has an interval in seconds (0 acts as 1) and an enabled flag;
// every sentence is off until its block is enabled. The field flags say
// whether a field is filled (false leaves it empty); the decimals are those
// the sentence builders write. A character or number set to
// kNMEASimulatorDerived is worked out from the simulated GPS instead (the
// fix quality, the status "A"/"V", the mode "A", the fix type).
//
// The blocks are plain values: the simulator panel copies them whole, and
// the port's saved settings keep copies of the GPS blocks. Callers change
// them only while holding the port's lock.
#pragma once

#include <cstdint>

inline constexpr uint8_t kNMEASimulatorDerived = 127;

struct CNMEASimulatorBlock {
    uint32_t Interval = 1;                    // seconds
    bool Enabled = false;
};

// DBK, DBS, DBT.
struct CNMEASimulatorDepthBlock : CNMEASimulatorBlock {
    bool Feet = true, Metres = true, Fathoms = true;
    uint8_t Decimals = 1;
};

struct CNMEASimulatorDPTBlock : CNMEASimulatorBlock {
    bool OffsetToKeel = true;                 // offset -1.5 m (keel); false: +1.5 m (waterline)
    bool Depth = true, Offset = true, MaximumRange = false;
    uint8_t Decimals = 1;
};

struct CNMEASimulatorGGABlock : CNMEASimulatorBlock {
    uint8_t QualityValue = 1;                 // or kNMEASimulatorDerived
    bool Time = true, Latitude = true, Longitude = true, Quality = true, SatellitesUsed = true, HDOP = true,
         Altitude = true, GeoidSeparation = true;
    uint8_t ValueDecimals = 1;                // HDOP, altitude, separation
    uint8_t PositionDecimals = 4;             // of the minutes
    uint8_t TimeDecimals = 3;                 // of the seconds
};

struct CNMEASimulatorGLLBlock : CNMEASimulatorBlock {
    char StatusValue = 'A';                   // or kNMEASimulatorDerived
    char ModeValue = 'A';                     // or kNMEASimulatorDerived
    bool Latitude = true, Longitude = true, Time = true, Status = true, Mode = true;
    uint8_t PositionDecimals = 4;
    uint8_t TimeDecimals = 3;
};

struct CNMEASimulatorGSABlock : CNMEASimulatorBlock {
    char ModeValue = 'A';                     // kNMEASimulatorDerived: "A" and the fix type of the GPS
    uint8_t FixTypeValue = 3;                 // used unless ModeValue is kNMEASimulatorDerived
    bool Mode = true, FixType = true, PDOP = true, HDOP = true, VDOP = true;
    uint8_t Decimals = 4;
};

struct CNMEASimulatorGSVBlock : CNMEASimulatorBlock {
    CNMEASimulatorGSVBlock() { Interval = 5; }
    bool SentenceCount = true, SentenceNumber = true, SatellitesInView = true, PRN = true, Elevation = true,
         Azimuth = true, SignalToNoise = true;
};

struct CNMEASimulatorHDGBlock : CNMEASimulatorBlock {
    bool Heading = true, Deviation = true, Variation = true;
    uint8_t Decimals = 1;
};

// HDM, HDT.
struct CNMEASimulatorHeadingBlock : CNMEASimulatorBlock {
    bool Heading = true;
    uint8_t Decimals = 1;
};

struct CNMEASimulatorMWVBlock : CNMEASimulatorBlock {
    char StatusValue = 'A';
    bool Angle = true, Reference = true, Speed = true, Status = true;
    uint8_t Decimals = 1;
};

struct CNMEASimulatorRMCBlock : CNMEASimulatorBlock {
    char StatusValue = 'A';                   // or kNMEASimulatorDerived
    char ModeValue = 'A';                     // or kNMEASimulatorDerived
    bool Latitude = true, Longitude = true, Speed = true, Course = true, Variation = true, Time = true, Date = true,
         Status = true, Mode = true;
    uint8_t ValueDecimals = 1;                // speed, course, variation
    uint8_t PositionDecimals = 4;
    uint8_t TimeDecimals = 3;
};

struct CNMEASimulatorVHWBlock : CNMEASimulatorBlock {
    bool HeadingTrue = true, HeadingMagnetic = true, Knots = true, Kmh = true;
    uint8_t Decimals = 1;
};

struct CNMEASimulatorVTGBlock : CNMEASimulatorBlock {
    char ModeValue = 'A';                     // or kNMEASimulatorDerived
    bool CourseTrue = true, CourseMagnetic = true, Kmh = true, Knots = true, Mode = true;
    uint8_t Decimals = 1;
};

struct CNMEASimulatorVWRBlock : CNMEASimulatorBlock {
    bool Angle = true, Speed = true;
    uint8_t Decimals = 1;
};

// The sixteen sentences, in the order the simulator considers them each
// second (and the order of its sentence counters).
enum class NMEASimulatorSentence : uint8_t {
    DBK, DBS, DBT, DPT, GGA, GLL, GSA, GSV, HDG, HDM, HDT, MWV, RMC, VHW, VTG, VWR,
};
inline constexpr int32_t kNMEASimulatorSentenceCount = 16;

struct CNMEASimulatorSentenceSettings {
    CNMEASimulatorDepthBlock DBK, DBS, DBT;
    CNMEASimulatorDPTBlock DPT;
    CNMEASimulatorGGABlock GGA;
    CNMEASimulatorGLLBlock GLL;
    CNMEASimulatorGSABlock GSA;
    CNMEASimulatorGSVBlock GSV;
    CNMEASimulatorHDGBlock HDG;
    CNMEASimulatorHeadingBlock HDM, HDT;
    CNMEASimulatorMWVBlock MWV;
    CNMEASimulatorRMCBlock RMC;
    CNMEASimulatorVHWBlock VHW;
    CNMEASimulatorVTGBlock VTG;
    CNMEASimulatorVWRBlock VWR;

    // The common part of a sentence's block.
    CNMEASimulatorBlock& Block(NMEASimulatorSentence sentence);
    // Enables or disables every sentence at once.
    void EnableAll(bool enabled);
};

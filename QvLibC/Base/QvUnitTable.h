// QvUnitTable.h: physical quantities, their units and conversions.
//
// A unit id is (quantity << 16) | low part. Bit 15 of the low part clear:
// the low 16 bits index the quantity's table units. Bit 15 set: the base unit
// with an SI prefix, the low 8 bits the prefix index (1 "y" 1e-24 ... 11 none
// ... 14 "k" ... 21 "Y" 1e24); bits 8..14 are not used. A prefix factor is
// raised to the quantity's exponent (2 for area, 3 for volume).
//
// Unit ids reach the program from the registry (the settings' distance,
// small-distance and speed units), so every id is checked: an id outside the
// table (quantity above 20, table index past the quantity's units, prefix
// 0 or above 21) never indexes a table; IsValidUnitId lets the settings fall
// back to their default, and the conversions throw CException for it as for
// units of unrelated quantities.
//
// Names are Windows-1252 bytes: 0xB0 degree, 0xB2 squared, 0xB3 cubed,
// 0xB5 micro. The table is constant data, read from any thread without a
// lock; it needs no start-up.
#pragma once

#include "QvLibC/Base/QvStr.h"

#include <cstdint>

using UnitId = uint32_t;

constexpr int32_t kQuantityCount = 21;

enum Quantity : int32_t {
    QuantityNone = 0,
    QuantityTime = 1,
    QuantityFrequency = 2,
    QuantityAngle = 3,
    QuantityAngularSpeed = 4,
    QuantityAngularAcceleration = 5,
    QuantityLength = 6,
    QuantityArea = 7,
    QuantityVolume = 8,
    QuantitySpeed = 9,
    QuantityAcceleration = 10,
    QuantityMass = 11,
    QuantityForce = 12,
    QuantityTorque = 13,
    QuantityPressure = 14,
    QuantityEnergy = 15,
    QuantityPower = 16,
    QuantityTemperature = 17,
    QuantityElectricCurrent = 18,
    QuantityVoltage = 19,
    QuantityResistance = 20,
};

// Ids the other parts of the program use.
constexpr UnitId kUnitMetre = 0x6800B;
constexpr UnitId kUnitKilometre = 0x6800E;
constexpr UnitId kUnitFoot = 0x60002;
constexpr UnitId kUnitYard = 0x60003;
constexpr UnitId kUnitStatuteMile = 0x60005;
constexpr UnitId kUnitNauticalMile = 0x60006;
constexpr UnitId kUnitMetrePerSecond = 0x9800B;
constexpr UnitId kUnitKilometrePerHour = 0x90000;
constexpr UnitId kUnitMilePerHour = 0x90001;
constexpr UnitId kUnitKnot = 0x90002;
constexpr UnitId kUnitBeaufort = 0x90003;
constexpr UnitId kUnitCelsius = 0x110000;
constexpr UnitId kUnitFahrenheit = 0x110001;

// One unit of a quantity. The functions convert a value of this unit to the
// base unit and back; where they are null, Factor (base units per unit)
// serves.
struct UnitRecord {
    const char* Name;
    double (*ToBase)(double value);
    double (*FromBase)(double value);
    double Factor;
};

struct QuantityRecord {
    const char* BaseName;
    int32_t Exponent;           // power of the SI prefix factor
    int32_t UnitCount;
    const UnitRecord* Units;
};

class CUnitTable {
public:
    // Quantity 0..20, or nullptr.
    static const QuantityRecord* Quantity(int32_t quantity);
    // The table unit of a valid id with bit 15 clear, or nullptr.
    static const UnitRecord* TableUnit(UnitId id);
    // Prefix index 1..21: its name and factor; 0 for others.
    static const char* PrefixName(int32_t prefix);
    static double PrefixFactor(int32_t prefix);
};

constexpr int32_t QuantityOf(UnitId id)
{
    return static_cast<int32_t>(id >> 16);
}

// True for an id of the table (see above).
bool IsValidUnitId(UnitId id);

// 1.0 for two units of one quantity, 2 pi from frequency to angular speed,
// 1 / (2 pi) back. Any other pair, or an invalid id, throws CException
// "GetQuantityFactor: quantities do not match".
double GetQuantityFactor(UnitId from, UnitId to);

// value in `from` converted to `to` through the base unit; throws as
// GetQuantityFactor.
double ConvertQuantity(double value, UnitId from, UnitId to);

// "km", "cm\xB2", "m/s", "kn", "\xB0""C". An invalid id throws CException
// "GetUnitName: unknown unit".
CStr GetUnitName(UnitId id);

// The chart view's distance label: `metres` in `unit` with 0, 1, 2 or 3
// decimals by size, or in `smallUnit` (metres when the unit is kilometres)
// when too short, with the user's decimal separator. Returns the unit used;
// unitText is its name.
UnitId FormatDistanceValue(double metres, UnitId unit, UnitId smallUnit, CStr& valueText, CStr& unitText);

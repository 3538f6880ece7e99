// Sections: conversion functions; unit and prefix tables; lookups;
// conversions; distance labels.
#include "QvLibC/Base/QvUnitTable.h"

#include "QvLibC/Base/QvException.h"
#include "QvLibC/Base/QvLocaleSettings.h"
#include "QvLibC/Base/QvNumberConversions.h"

#include <cmath>
#include <iterator>

namespace {

constexpr double kPi = 3.141592653589793;
constexpr double kTwoPi = 6.283185307179586;
constexpr double kInvTwoPi = 0.15915494309189535;
constexpr UnitId kPrefixBit = 0x8000;
// The mask includes bit 15, so it fits only ids already known to have no prefix; TableUnit rules
// prefixed ones out first.
constexpr UnitId kTableIndexMask = 0xFFFF;
constexpr UnitId kPrefixIndexMask = 0xFF;
constexpr int32_t kNoPrefix = 11;

// ---- Conversion functions ------------------------------------------------------

constexpr double kKelvinAtZeroCelsius = 273.15;
constexpr double kFahrenheitOffset = 459.67;          // F + 459.67 = Rankine
constexpr double kKelvinPerRankine = 0.5555555555555556;
constexpr double kRankinePerKelvin = 1.8;

double CelsiusToKelvin(double c) { return c + kKelvinAtZeroCelsius; }
double KelvinToCelsius(double k) { return k - kKelvinAtZeroCelsius; }
// For example 32 F: (32 + 459.67) * 5/9 = 273.15 K.
double FahrenheitToKelvin(double f) { return (f + kFahrenheitOffset) * kKelvinPerRankine; }
double KelvinToFahrenheit(double k) { return k * kRankinePerKelvin - kFahrenheitOffset; }

// Beaufort number n -> m/s: the middle of the band; below 0 counts as 0,
// 12 and above as 35.0.
constexpr double kBeaufortMiddles[] = {0.15, 0.95, 2.5, 4.45, 6.75, 9.4, 12.35,
                                       15.55, 19.0, 22.65, 26.5, 30.6, 35.0};
// m/s -> Beaufort number: the first band whose upper bound the speed is below.
constexpr double kBeaufortUpperBounds[] = {0.3, 1.6, 3.4, 5.5, 8.0, 10.8, 13.9, 17.2, 20.8, 24.5, 28.5, 32.7};
constexpr int32_t kBeaufortMax = 12;

// Rounds to the nearest whole number before the lookup: 3.5 becomes 4 and gives 6.75 m/s. Both
// range tests are made on the double, so a huge or infinite value never reaches the cast to an
// integer; NaN would pass both tests, so it leaves first.
double BeaufortToMetresPerSecond(double value)
{
    if (std::isnan(value)) return value;
    const double n = std::floor(value + 0.5);
    if (n < 0) return kBeaufortMiddles[0];
    if (n >= kBeaufortMax) return kBeaufortMiddles[kBeaufortMax];
    return kBeaufortMiddles[static_cast<int32_t>(n)];
}

// Bounds are exclusive: 0.3 m/s is already number 1, and 32.7 or more falls through to 12. A
// negative speed gives 0. NaN is below no bound and would come out as 12, hence the early return.
// Each middle speed maps back to its own number, such as 6.75 to 4.
double MetresPerSecondToBeaufort(double speed)
{
    if (std::isnan(speed)) return speed;
    for (int32_t n = 0; n < kBeaufortMax; ++n)
        if (speed < kBeaufortUpperBounds[n]) return n;
    return kBeaufortMax;
}

// ---- Unit and prefix tables ------------------------------------------------------
// Factors are the formulas, evaluated left to right in double precision.

constexpr double kInch = 0.0254;
constexpr double kDegree = kPi / 180;

constexpr UnitRecord kNoneUnits[] = {{"-", nullptr, nullptr, 1}};
constexpr UnitRecord kTimeUnits[] = {
    {"min", nullptr, nullptr, 60}, {"h", nullptr, nullptr, 3600}, {"d", nullptr, nullptr, 86400},
    {"years", nullptr, nullptr, 31557600},                      // 365.25 days
};
// The 1.0 matters: 1 / 60 in integers would be 0.
constexpr UnitRecord kFrequencyUnits[] = {{"rpm", nullptr, nullptr, 1.0 / 60}};
constexpr UnitRecord kAngleUnits[] = {
    {"deg", nullptr, nullptr, kPi / 180},
    {"arcmin", nullptr, nullptr, kPi / 180 / 60},
    {"arcsec", nullptr, nullptr, kPi / 180 / 3600},
};
constexpr UnitRecord kAngularSpeedUnits[] = {
    {"deg/s", nullptr, nullptr, kDegree},
    {"deg/min", nullptr, nullptr, kPi / 180 / 60},
};
constexpr UnitRecord kLengthUnits[] = {
    {"mil", nullptr, nullptr, kInch * 0.001},
    {"in", nullptr, nullptr, kInch},
    {"ft", nullptr, nullptr, kInch * 12},
    {"yd", nullptr, nullptr, kInch * 12 * 3},
    {"fath", nullptr, nullptr, kInch * 12 * 6},
    {"mile", nullptr, nullptr, kInch * 12 * 5280},
    {"nmile", nullptr, nullptr, 1852},
};
constexpr UnitRecord kVolumeUnits[] = {
    {"ml", nullptr, nullptr, 1e-6}, {"cl", nullptr, nullptr, 1e-5}, {"dl", nullptr, nullptr, 1e-4},
    {"l", nullptr, nullptr, 1e-3},  {"gal", nullptr, nullptr, 0.00378541},
};
// The bft entry converts through its functions, because the scale is not linear; its factor of 1
// takes no part in the result.
constexpr UnitRecord kSpeedUnits[] = {
    {"km/h", nullptr, nullptr, 1 / 3.6},
    {"mph", nullptr, nullptr, kInch * 12 * 5280 / 3600},
    {"kn", nullptr, nullptr, 1852.0 / 3600},
    {"bft", BeaufortToMetresPerSecond, MetresPerSecondToBeaufort, 1},
};
// Factors are in grams, since the gram is the base that takes prefixes; the kilogram is prefix 14,
// not a table entry.
constexpr UnitRecord kMassUnits[] = {
    {"ton", nullptr, nullptr, 1e6},
    {"lb", nullptr, nullptr, 453.59237},
    {"US ton", nullptr, nullptr, 907184.74},
    {"UK ton", nullptr, nullptr, 1016046.9088},
};
constexpr UnitRecord kForceUnits[] = {{"lbf", nullptr, nullptr, 4.44822}};
constexpr UnitRecord kPressureUnits[] = {
    {"mbar", nullptr, nullptr, 100},      {"bar", nullptr, nullptr, 100000},
    {"mmHg", nullptr, nullptr, 133.322},  {"inHg", nullptr, nullptr, 3386.3788},
    {"psi", nullptr, nullptr, 6894.76},
};
constexpr UnitRecord kEnergyUnits[] = {
    {"kWh", nullptr, nullptr, 3600000}, {"cal", nullptr, nullptr, 4.1868}, {"kcal", nullptr, nullptr, 4186.8},
};
// The literals are split because C and F are hexadecimal digits and would otherwise be read as
// part of the \xB0 escape.
constexpr UnitRecord kTemperatureUnits[] = {
    {"\xB0" "C", CelsiusToKelvin, KelvinToCelsius, 1},
    {"\xB0" "F", FahrenheitToKelvin, KelvinToFahrenheit, 1},
};

// N is deduced from the array, so UnitCount follows the table when a unit is added. Append new
// units at the end: an entry's position is part of its id, and inserting one would change the
// meaning of ids already in use.
template <std::size_t N>
constexpr QuantityRecord Units(const char* baseName, int32_t exponent, const UnitRecord (&units)[N])
{
    return {baseName, exponent, static_cast<int32_t>(N), units};
}

// With a count of 0 no table index passes the check in TableUnit, so the null pointer is never
// followed. Prefixed ids still work for such a quantity.
constexpr QuantityRecord NoUnits(const char* baseName, int32_t exponent)
{
    return {baseName, exponent, 0, nullptr};
}

// Indexed by quantity number.
constexpr QuantityRecord kQuantities[kQuantityCount] = {
    Units("", 1, kNoneUnits),
    Units("s", 1, kTimeUnits),
    Units("Hz", 1, kFrequencyUnits),
    Units("rad", 1, kAngleUnits),
    Units("rad/s", 1, kAngularSpeedUnits),
    NoUnits("rad/s\xB2", 1),
    Units("m", 1, kLengthUnits),
    NoUnits("m\xB2", 2),
    Units("m\xB3", 3, kVolumeUnits),
    Units("m/s", 1, kSpeedUnits),
    NoUnits("m/s\xB2", 1),
    Units("g", 1, kMassUnits),
    Units("N", 1, kForceUnits),
    NoUnits("Nm", 1),
    Units("Pa", 1, kPressureUnits),
    Units("J", 1, kEnergyUnits),
    NoUnits("W", 1),
    Units("K", 1, kTemperatureUnits),
    NoUnits("A", 1),
    NoUnits("V", 1),
    NoUnits("Ohm", 1),
};

struct PrefixRecord {
    const char* name;
    double factor;
};

// Index 0 is no valid prefix.
constexpr PrefixRecord kPrefixes[] = {
    {"", 0},     {"y", 1e-24}, {"z", 1e-21}, {"a", 1e-18}, {"f", 1e-15}, {"p", 1e-12}, {"n", 1e-9},
    {"\xB5", 1e-6}, {"m", 1e-3}, {"c", 1e-2}, {"d", 1e-1}, {"", 1},      {"da", 10},   {"h", 100},
    {"k", 1e3},  {"M", 1e6},   {"G", 1e9},   {"T", 1e12},  {"P", 1e15},  {"E", 1e18},  {"Z", 1e21},
    {"Y", 1e24},
};
// This is 22, one above the highest valid index, because the unused entry 0 is counted too.
constexpr int32_t kPrefixCount = static_cast<int32_t>(std::size(kPrefixes));

// Ties the index to its table entry: an id such as 0x6800B relies on prefix 11 leaving the plain
// metre unchanged.
static_assert(kPrefixes[kNoPrefix].factor == 1);

bool IsPrefixed(UnitId id)
{
    return (id & kPrefixBit) != 0;
}

// Bits 8 to 14 are dropped, so 0x6810E acts as the same unit as 0x6800E although the two ids
// compare unequal.
int32_t PrefixIndex(UnitId id)
{
    return static_cast<int32_t>(id & kPrefixIndexMask);
}

[[noreturn]] void ThrowMismatch()
{
    throw CException("GetQuantityFactor: quantities do not match");
}

// The scale and function of one side of a conversion.
struct ConversionSide {
    double (*function)(double) = nullptr;
    double scale = 1;
};

} // namespace

// ---- Lookups ----------------------------------------------------------------------

const QuantityRecord* CUnitTable::Quantity(int32_t quantity)
{
    if (quantity < 0 || quantity >= kQuantityCount) return nullptr;
    return &kQuantities[quantity];
}

// Gives null for a prefixed id as well as for a bad one, so null alone does not mean the id is
// invalid. Length has 7 units: 0x60006 is the last, and 0x60007 gives null.
const UnitRecord* CUnitTable::TableUnit(UnitId id)
{
    const QuantityRecord* quantity = Quantity(QuantityOf(id));
    if (quantity == nullptr || IsPrefixed(id)) return nullptr;
    const auto index = static_cast<int32_t>(id & kTableIndexMask);
    return index < quantity->UnitCount ? &quantity->Units[index] : nullptr;
}

// Prefix 11 also has an empty name, so an empty result does not show that the index is bad; a
// factor of 0 from PrefixFactor does.
const char* CUnitTable::PrefixName(int32_t prefix)
{
    return prefix >= 1 && prefix < kPrefixCount ? kPrefixes[prefix].name : "";
}

double CUnitTable::PrefixFactor(int32_t prefix)
{
    return prefix >= 1 && prefix < kPrefixCount ? kPrefixes[prefix].factor : 0;
}

// A prefix is accepted for each quantity, including temperature and those without table units:
// 0x11800B is the plain kelvin.
bool IsValidUnitId(UnitId id)
{
    if (CUnitTable::Quantity(QuantityOf(id)) == nullptr) return false;
    if (IsPrefixed(id)) return PrefixIndex(id) >= 1 && PrefixIndex(id) < kPrefixCount;
    return CUnitTable::TableUnit(id) != nullptr;
}

// ---- Conversions ------------------------------------------------------------------

double GetQuantityFactor(UnitId from, UnitId to)
{
    // Checked before the quantities are compared, so an invalid id throws even when both ids are
    // equal.
    if (!IsValidUnitId(from) || !IsValidUnitId(to)) ThrowMismatch();
    const int32_t a = QuantityOf(from);
    const int32_t b = QuantityOf(to);
    if (a == b) return 1.0;
    // The factor applies between base units: 60 rpm is 1 Hz, which becomes 6.283 rad/s.
    if (a == QuantityFrequency && b == QuantityAngularSpeed) return kTwoPi;
    if (a == QuantityAngularSpeed && b == QuantityFrequency) return kInvTwoPi;
    ThrowMismatch();
}

namespace {

// Source side: base = ToBase(value), or factor * value. Destination side:
// result = FromBase(base), or base * (1 / factor). A prefix factor (or its
// reciprocal) is raised to the quantity's exponent when that is above 1.
ConversionSide SourceSide(UnitId id)
{
    // Needs a valid id, since neither lookup result is tested for null; ConvertQuantity sees to
    // that first. For square kilometres the factor is 1000 squared, or 1e6.
    if (IsPrefixed(id)) {
        const int32_t exponent = CUnitTable::Quantity(QuantityOf(id))->Exponent;
        const double factor = CUnitTable::PrefixFactor(PrefixIndex(id));
        return {nullptr, exponent > 1 ? std::pow(factor, exponent) : factor};
    }
    const UnitRecord* unit = CUnitTable::TableUnit(id);
    return {unit->ToBase, unit->Factor};
}

ConversionSide DestinationSide(UnitId id)
{
    if (IsPrefixed(id)) {
        const int32_t exponent = CUnitTable::Quantity(QuantityOf(id))->Exponent;
        // The reciprocal is taken before the power: for cubic centimetres 1 / 0.01 = 100, and
        // cubed 1e6, so a litre of 0.001 cubic metres gives 1000.
        const double reciprocal = 1.0 / CUnitTable::PrefixFactor(PrefixIndex(id));
        return {nullptr, exponent > 1 ? std::pow(reciprocal, exponent) : reciprocal};
    }
    const UnitRecord* unit = CUnitTable::TableUnit(id);
    return {unit->FromBase, 1.0 / unit->Factor};
}

} // namespace

// Goes through the base units in three steps. 36 km/h to knots: 36 / 3.6 = 10 m/s, times 1 for the
// same quantity, divided by 0.5144 gives about 19.44. 212 F to Celsius uses the functions instead:
// 373.15 K, then 100.
double ConvertQuantity(double value, UnitId from, UnitId to)
{
    const double q = GetQuantityFactor(from, to);             // validates both ids
    const ConversionSide source = SourceSide(from);
    const ConversionSide destination = DestinationSide(to);
    double base = source.function != nullptr ? source.function(value) : source.scale * value;
    base = base * q;
    return destination.function != nullptr ? destination.function(base) : base * destination.scale;
}

CStr GetUnitName(UnitId id)
{
    if (!IsValidUnitId(id)) throw CException("GetUnitName: unknown unit");
    // A prefixed name is put together, "k" and "m" giving "km"; a table unit's name is already
    // whole.
    if (IsPrefixed(id))
        return CStr(CUnitTable::PrefixName(PrefixIndex(id))) + CUnitTable::Quantity(QuantityOf(id))->BaseName;
    return CStr(CUnitTable::TableUnit(id)->Name);
}

// ---- Distance labels ----------------------------------------------------------------

namespace {

// Each bound lies where rounding to one more decimal would add a digit. 9.996 with 2 decimals
// would read 10.00, so from 9.995 on the 1-decimal step applies and gives 10.0.
struct DistanceStep {
    double atLeast;             // v in the distance unit
    int32_t decimals;
    int32_t wholeDigits;
};

// In order: the first step whose bound v reaches decides. Between the 2- and
// 3-decimal steps, kilometres with a metre small unit switch to metres.
constexpr DistanceStep kLargeSteps[] = {{99.95, 0, 6}, {9.995, 1, 5}, {0.9995, 2, 4}};
constexpr DistanceStep kSmallStep = {0.09995, 3, 3};
constexpr int32_t kSmallUnitWholeDigits = 6;

} // namespace

// Some results: 1234 m in kilometres is 1.23 km, and 850 m with metres as small unit is 850 m.
// With miles and feet, 850 m is 0.528 mile, but 100 m is only 0.062 mile and becomes 328 ft.
UnitId FormatDistanceValue(double metres, UnitId unit, UnitId smallUnit, CStr& valueText, CStr& unitText)
{
    // Converted before the outputs are touched, so an invalid unit throws with both texts
    // unchanged.
    const double v = ConvertQuantity(metres, kUnitMetre, unit);
    UnitId used = unit;
    valueText = CStr();
    bool done = false;
    for (const DistanceStep& step : kLargeSteps) {
        if (v >= step.atLeast) {
            valueText = FloatToStrF(v, step.wholeDigits, step.decimals, kLocaleKindUser);
            done = true;
            break;
        }
    }
    if (!done) {
        // Must come before the 3-decimal test, which would otherwise show 850 m as 0.850 km.
        if (unit == kUnitKilometre && smallUnit == kUnitMetre) {
            valueText = FloatToStrF(metres, kSmallUnitWholeDigits, 0, kLocaleKindUser);
            used = kUnitMetre;
        } else if (v >= kSmallStep.atLeast) {
            valueText = FloatToStrF(v, kSmallStep.wholeDigits, kSmallStep.decimals, kLocaleKindUser);
        } else {
            // A negative or NaN distance also ends here unless the kilometre case took it, as it
            // reaches no bound. This is the only branch that converts to smallUnit, so an invalid
            // one throws only for short distances.
            valueText = FloatToStrF(ConvertQuantity(metres, kUnitMetre, smallUnit), kSmallUnitWholeDigits, 0,
                                    kLocaleKindUser);
            used = smallUnit;
        }
    }
    // Taken from the unit used, not the one asked for, so that number and name match.
    unitText = GetUnitName(used);
    return used;
}

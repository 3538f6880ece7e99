// Units and quantities: the stored factors, conversions through the base unit
// (functions, prefixes raised to the quantity's power, frequency to angular
// speed), names in Windows-1252, distance labels, and ids from outside that
// must be refused instead of indexing past a table.
#include "QvLibC/Base/QvUnitTable.h"

#include "QvLibC/Base/QvException.h"
#include "tests/support/ScopedLocaleSettings.h"

#include <gtest/gtest.h>

#include <cmath>

namespace {

// Checks the unit table against tables of named rows, where SCOPED_TRACE prints the name of a row
// that fails. An id holds the quantity in the bits from 16 up. Bit 15 tells whether the low byte
// is a prefix on the base unit or an index into the quantity's own units. Conversions, names and
// distance labels all start from such ids, so an id out of range has to be refused in each of
// them. Doubles are compared with EXPECT_EQ, so the order of the arithmetic matters as well as its
// result.
struct FactorRow {
    const char* name;
    UnitId id;
    double factor;
};

TEST(CUnitTable, StoredFactorsAreTheFormulasInDouble)
{
    // The digits are what the formula gives in double, not the rounded textbook value: the foot is
    // 12 * 0.0254 = 0.30479999999999996. A table that stored the literal 0.3048 would fail the
    // exact comparison below.
    const FactorRow rows[] = {
        {"ft", 0x60002, 0.30479999999999996},  {"yd", 0x60003, 0.9143999999999999},
        {"fath", 0x60004, 1.8287999999999998}, {"mile", 0x60005, 1609.3439999999998},
        {"mph", 0x90001, 0.44703999999999994}, {"mil", 0x60000, 2.54e-05},
        {"kn", 0x90002, 0.5144444444444445},   {"km/h", 0x90000, 0.2777777777777778},
        {"deg", 0x30000, 0.017453292519943295}, {"arcmin", 0x30001, 0.0002908882086657216},
        {"arcsec", 0x30002, 4.84813681109536e-06}, {"rpm", 0x20000, 0.016666666666666666},
    };
    for (const FactorRow& row : rows) {
        SCOPED_TRACE(row.name);
        const UnitRecord* unit = CUnitTable::TableUnit(row.id);
        // ASSERT rather than EXPECT, because the next lines dereference the pointer.
        ASSERT_NE(unit, nullptr);
        EXPECT_EQ(unit->Factor, row.factor);
        EXPECT_STREQ(unit->Name, row.name);
    }
}

struct ConvertRow {
    const char* name;
    double value;
    UnitId from, to;
    double result;
};

// Beaufort is a scale of bands, not a factor. A force is rounded and kept within the scale, then
// becomes one speed inside its band: 7.6 gives 19.0 m/s, 13 gives 35.0 and -3 gives 0.15. The way
// back looks up the band, whose lower edge belongs to it: 0.29 m/s is force 0 and 0.3 is force 1.
TEST(CUnitTable, ConvertQuantity)
{
    // Results written as products repeat the steps of the conversion, with the target's factor
    // applied as a reciprocal. 60 rpm becomes 1 Hz, then 2 pi rad/s, then 360 degrees per second.
    // The prefix in cm3 is cubed, so 1000 * 0.01^3 * (1 / 0.001) is one litre. Celsius reaches
    // Fahrenheit through kelvin, which leaves 67.99999999999994 instead of 68.
    const ConvertRow rows[] = {
        {"nmile_to_m", 1, kUnitNauticalMile, kUnitMetre, 1852},
        {"m_to_nmile", 1852, kUnitMetre, kUnitNauticalMile, 1852 * (1.0 / 1852)},
        {"knots_to_kmh", 10, kUnitKnot, kUnitKilometrePerHour, 18.52},
        {"knots_to_mps", 25, kUnitKnot, kUnitMetrePerSecond, 25 * 0.5144444444444445},
        {"km2_to_m2", 1, 0x7800E, 0x7800B, 1e6},
        {"cm3_to_litre", 1000, 0x88009, 0x80003, 1000 * std::pow(1e-2, 3) * (1.0 / 1e-3)},
        {"celsius_to_fahrenheit", 20, kUnitCelsius, kUnitFahrenheit, 67.99999999999994},
        {"celsius_to_kelvin", 20, kUnitCelsius, 0x11800B, 293.15},
        {"beaufort_to_mps", 7.6, kUnitBeaufort, kUnitMetrePerSecond, 19.0},
        {"mps_to_beaufort", 19.0, kUnitMetrePerSecond, kUnitBeaufort, 8},
        {"storm_to_beaufort", 40, kUnitMetrePerSecond, kUnitBeaufort, 12},
        {"beaufort_13", 13, kUnitBeaufort, kUnitMetrePerSecond, 35.0},
        {"beaufort_negative", -3, kUnitBeaufort, kUnitMetrePerSecond, 0.15},
        {"calm_to_beaufort", 0.29, kUnitMetrePerSecond, kUnitBeaufort, 0},
        {"band_edge_to_beaufort", 0.3, kUnitMetrePerSecond, kUnitBeaufort, 1},
        {"hertz_to_rad_per_s", 1, 0x2800B, 0x4800B, 6.283185307179586},
        {"rad_per_s_to_hertz", 1, 0x4800B, 0x2800B, 0.15915494309189535},
        {"rpm_to_deg_per_s", 60, 0x20000, 0x40000, 60 * (1.0 / 60) * 6.283185307179586 * (1.0 / (3.141592653589793 / 180))},
        {"micro_prefix", 1, 0x68007, kUnitMetre, 1e-6},
        {"quantity_none", 3, 0x00000, 0x0800B, 3},
    };
    for (const ConvertRow& row : rows) {
        SCOPED_TRACE(row.name);
        EXPECT_EQ(ConvertQuantity(row.value, row.from, row.to), row.result);
    }
}

TEST(CUnitTable, UnrelatedAndInvalidIdsThrowTheMismatch)
{
    struct Row {
        const char* name;
        UnitId from, to;
    };
    // The quantity_21 row has the same id on both sides and still throws, so equal ids must not
    // skip the check. The prefix_22 row puts the bad id on the target side, which needs the same
    // checks as the source. Prefixes 0 and 22 lie just outside the accepted range.
    const Row rows[] = {
        {"length_to_speed", kUnitMetre, kUnitKnot},
        {"speed_to_length", kUnitKnot, kUnitNauticalMile},
        {"quantity_21", 0x15800B, 0x15800B},
        {"quantity_ffff", 0xFFFF0000, kUnitMetre},
        {"table_index_past_units", 0x60007, kUnitMetre},
        {"table_index_on_quantity_without_units", 0x70000, 0x7800B},
        {"prefix_0", 0x68000, kUnitMetre},
        {"prefix_22", kUnitMetre, 0x68016},
        {"prefix_ff", 0x680FF, kUnitMetre},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.name);
        try {
            ConvertQuantity(1, row.from, row.to);
            // Not FAIL, which would leave the test and skip the remaining rows.
            ADD_FAILURE() << "no exception";
        } catch (const CException& e) {
            EXPECT_EQ(e.Message(), "GetQuantityFactor: quantities do not match");
        }
    }
}

TEST(CUnitTable, IsValidUnitIdLetsSettingsFallBack)
{
    EXPECT_TRUE(IsValidUnitId(kUnitNauticalMile));
    EXPECT_TRUE(IsValidUnitId(0x14800B));                 // ohm
    EXPECT_TRUE(IsValidUnitId(0x6FF0E));                  // bits 8..14 are not used
    EXPECT_FALSE(IsValidUnitId(0x60007));
    // This is quantity 1, not 21: bit 15 is clear, so the id asks for entry 0 of that quantity's
    // own units and is refused.
    EXPECT_FALSE(IsValidUnitId(0x15000));
    EXPECT_FALSE(IsValidUnitId(0x68000));
    EXPECT_FALSE(IsValidUnitId(0xFFFFFFFF));
}

struct NameRow {
    const char* name;
    UnitId id;
    const char* text;
};

TEST(CUnitTable, GetUnitName)
{
    // The power of the quantity shows up as a superscript after the prefixed symbol. The degree
    // sign and the C are separate literals because a hex escape takes every hex digit that
    // follows, and C is one.
    const NameRow rows[] = {
        {"km", kUnitKilometre, "km"},
        {"m", kUnitMetre, "m"},
        {"kn", kUnitKnot, "kn"},
        {"km2", 0x7800E, "km\xB2"},
        {"cm2", 0x78009, "cm\xB2"},
        {"m3", 0x8800B, "m\xB3"},
        {"micrometre", 0x68007, "\xB5m"},
        {"deca", 0x6800C, "dam"},
        {"celsius", kUnitCelsius, "\xB0" "C"},
        {"m_per_s", kUnitMetrePerSecond, "m/s"},
        {"us_ton", 0xB0002, "US ton"},
        {"none_quantity_base", 0x0800B, ""},
    };
    for (const NameRow& row : rows) {
        SCOPED_TRACE(row.name);
        EXPECT_EQ(GetUnitName(row.id), row.text);
    }
    EXPECT_THROW(GetUnitName(0x60009), CException);
}

struct DistanceRow {
    const char* name;
    double metres;
    UnitId unit, smallUnit;
    const char* value;
    UnitId used;
};

TEST(CUnitTable, FormatDistanceValue)
{
    ScopedLocaleSettings locale(platform::kLocaleGerman);      // decimal comma
    // The number of decimals follows the size of the converted value: 0.162 has three, 1.50 two,
    // 12.3 one and 123 none. The last step lies at 99.95, where one decimal would already round up
    // to 100.0. The change to the small unit depends on the units too: 0.5 km is shown in metres,
    // while 300 m stays 0.162 nautical miles.
    const DistanceRow rows[] = {
        {"km_small_switches_to_metres", 500, kUnitKilometre, kUnitMetre, "500", kUnitMetre},
        {"two_decimals", 1500, kUnitKilometre, kUnitMetre, "1,50", kUnitKilometre},
        {"one_decimal", 12345, kUnitKilometre, kUnitMetre, "12,3", kUnitKilometre},
        {"no_decimals", 123456, kUnitKilometre, kUnitMetre, "123", kUnitKilometre},
        {"at_99_95", 99950, kUnitKilometre, kUnitMetre, "100", kUnitKilometre},
        {"just_below_99_95", 99949, kUnitKilometre, kUnitMetre, "99,9", kUnitKilometre},
        {"feet_when_tiny", 150, kUnitNauticalMile, kUnitFoot, "492", kUnitFoot},
        {"three_decimals", 300, kUnitNauticalMile, kUnitFoot, "0,162", kUnitNauticalMile},
        {"km_with_feet_small_unit", 50, kUnitKilometre, kUnitFoot, "164", kUnitFoot},
    };
    for (const DistanceRow& row : rows) {
        SCOPED_TRACE(row.name);
        CStr value, unit;
        EXPECT_EQ(FormatDistanceValue(row.metres, row.unit, row.smallUnit, value, unit), row.used);
        EXPECT_EQ(value, row.value);
        EXPECT_EQ(unit, GetUnitName(row.used));
    }
    CStr value, unit;
    // A knot is a speed, so it is refused as a distance unit even though the id itself is valid.
    EXPECT_THROW(FormatDistanceValue(1, kUnitKnot, kUnitMetre, value, unit), CException);
}

} // namespace

// QvAisShip.h: a vessel (kind 0): class A or B with its static and voyage data.
#pragma once

#include "QvLibC/Nav/QvAisTarget.h"

// Categories of AisShipCategory (type of ship and cargo, first and second digit).
int32_t AisShipCategory(int32_t firstDigit, int32_t secondDigit);

class CAisShip : public CAisTarget {
public:
    CAisShip(CAisTargetList* list, uint32_t mmsi);

    void ApplyPositionReportA(const CAisPositionReportA& r, int64_t t);
    void ApplyStaticVoyageData(const CAisStaticVoyageData& r, int64_t t);
    void ApplyPositionReportB(const CAisPositionReportB& r, int64_t t);
    void ApplyExtendedPositionReportB(const CAisExtendedPositionReportB& r, int64_t t);
    void ApplyStaticDataA(const CAisStaticDataA& r, int64_t t);
    void ApplyStaticDataB(const CAisStaticDataB& r, int64_t t);

    void SetShipType(int32_t type);
    void SetOutline(const CAisDimensions& d);
    void SetEta(uint32_t month, int32_t monthValidity, uint32_t day, int32_t dayValidity, uint32_t hour,
                int32_t hourValidity, uint32_t minute, int32_t minuteValidity);

    int32_t shipClass = 0;               // 0 unknown, 1 A, 2 B, 3 B "CS"
    CStr callSign;
    int32_t hazardousCategory = 0;       // 0 none, 1 .. 4
    CStr destination;
    // Hexagon in metres about the antenna, x to starboard, y towards the stern.
    CPoint2D outline[6];
    uint32_t etaMonth = 0, etaDay = 0, etaHour = 0, etaMinute = 0;
    uint8_t etaDateValid = 0, etaTimeValid = 0;
    uint32_t imoNumber = 0;
    uint8_t imoValid = 0;
    float draught = 0.0f;                // metres
    int32_t draughtValidity = 0;
    int32_t navigationStatus = 15;       // not defined
    int32_t category = 0;
    CStr vendorId;
};

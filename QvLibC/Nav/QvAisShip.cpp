/*
 * Turns decoded class A and class B messages into the state of one vessel. Each Apply method
 * stamps the message time first, then passes a valid position to SetPositionReport of the base
 * class, or static data to SetShipType, SetOutline and SetEta, or both. Position and static
 * messages arrive separately and in any order, so what a message does not carry keeps its earlier
 * value.
 */
#include "QvAisShip.h"

namespace {

// Categories by the first digit of the type of ship and cargo; first digits 3
// and 5 depend on the second digit (kSecondDigitCategories).
constexpr int32_t kAisByFirstDigit[10] = {0, 0, 1, -1, 4, -1, 13, 14, 15, 0};
// Indexed by the second digit: type 36 gives 22, type 37 gives 3.
constexpr int32_t kAisThirtyCategories[10] = {16, 17, 18, 19, 20, 21, 22, 3, 2, 2};
constexpr int32_t kAisFiftyCategories[10] = {5, 6, 7, 8, 9, 10, 0, 0, 11, 12};

bool AisCarriesHazardousCategory(int32_t firstDigit)
{
    switch (firstDigit) {
    case 2: case 4: case 6: case 7: case 8: case 9: return true;
    default: return false;
    }
}

} // namespace

int32_t AisShipCategory(int32_t first, int32_t second)
{
    // Digits outside 0 .. 9 would index past the tables. The -1 entries for 3 and 5 are not
    // returned, since those digits are answered from their own tables first.
    if (first < 0 || first > 9 || second < 0 || second > 9) return 0;
    if (first == 3) return kAisThirtyCategories[second];
    if (first == 5) return kAisFiftyCategories[second];
    return kAisByFirstDigit[first];
}

CAisShip::CAisShip(CAisTargetList* owner, uint32_t targetMmsi) : CAisTarget(owner, targetMmsi, AisKindShip) {}

void CAisShip::ApplyPositionReportA(const CAisPositionReportA& r, int64_t t)
{
    MarkMessage(t);
    shipClass = 1;
    navigationStatus = r.navigationStatus;
    if (r.longitudeValidity == AisValid) {
        SetPositionReport(t, r.longitude, r.latitude, r.latitudeValidity, r.speed, r.speedValidity, r.course,
                          r.courseValidity, r.heading, r.headingValidity, r.rateOfTurn, r.rateOfTurnValidity);
    }
    positionAccuracy = r.positionAccuracy;
}

void CAisShip::ApplyStaticVoyageData(const CAisStaticVoyageData& r, int64_t t)
{
    MarkMessage(t);
    shipClass = 1;
    staticTime = t;
    imoValid = r.imoValidity == AisValid ? 1 : 0;
    // Cleared together with the flag, so that an earlier number does not outlive an invalid one.
    imoNumber = imoValid ? static_cast<uint32_t>(r.imoNumber) : 0;
    // A missing call sign or name leaves the earlier one; a missing destination is cleared below.
    if (r.callSignAvailable) callSign = r.callSign;
    if (r.nameAvailable) name = r.name;
    SetShipType(r.shipType);
    SetOutline(r.dimensions);
    positionFixingDevice = r.positionFixingDevice;
    SetEta(r.etaMonth, r.etaMonthValidity, r.etaDay, r.etaDayValidity, r.etaHour, r.etaHourValidity, r.etaMinute,
           r.etaMinuteValidity);
    draughtValidity = r.draughtValidity;
    // Raw tenths of a metre: 85 gives 8.5 m. Any validity other than not available is converted.
    draught = r.draughtValidity != AisNotAvailable ? r.draught * 0.1f : 0.0f;
    if (r.destinationAvailable) destination = r.destination;
    else destination.Clear();
}

void CAisShip::ApplyPositionReportB(const CAisPositionReportB& r, int64_t t)
{
    MarkMessage(t);
    shipClass = r.classBUnit ? 3 : 2;
    if (r.longitudeValidity == AisValid) {
        SetPositionReport(t, r.longitude, r.latitude, r.latitudeValidity, r.speed, r.speedValidity, r.course,
                          r.courseValidity, r.heading, r.headingValidity, 0, AisNotAvailable);
    }
    positionAccuracy = r.positionAccuracy;
}

void CAisShip::ApplyExtendedPositionReportB(const CAisExtendedPositionReportB& r, int64_t t)
{
    MarkMessage(t);
    // A class already learnt stays, such as 3 from a static data message.
    if (shipClass == 0) shipClass = 2;
    staticTime = t;
    if (r.longitudeValidity == AisValid) {
        SetPositionReport(t, r.longitude, r.latitude, r.latitudeValidity, r.speed, r.speedValidity, r.course,
                          r.courseValidity, r.heading, r.headingValidity, 0, AisNotAvailable);
    }
    positionAccuracy = r.positionAccuracy;
    if (r.nameAvailable) name = r.name;
    SetShipType(r.shipType);
    SetOutline(r.dimensions);
    positionFixingDevice = r.positionFixingDevice;
}

void CAisShip::ApplyStaticDataA(const CAisStaticDataA& r, int64_t t)
{
    MarkMessage(t);
    staticTime = t;
    shipClass = 3;
    if (r.nameAvailable) name = r.name;
}

void CAisShip::ApplyStaticDataB(const CAisStaticDataB& r, int64_t t)
{
    MarkMessage(t);
    shipClass = 3;
    staticTime = t;
    SetShipType(r.shipType);
    if (r.vendorIdAvailable) vendorId = r.vendorId;
    if (r.callSignAvailable) callSign = r.callSign;
    SetOutline(r.dimensions);
}

void CAisShip::SetShipType(int32_t type)
{
    const int32_t first = type / 10;
    const int32_t second = type % 10;
    category = (type >= 10 && type <= 99) ? AisShipCategory(first, second) : 0;
    // Type 72 gives category 14 and hazardous category 2; type 70 gives 14 and 0, as its second
    // digit lies outside 1 .. 4.
    hazardousCategory = (type >= 10 && type <= 99 && AisCarriesHazardousCategory(first) && second >= 1 && second <= 4)
                            ? second : 0;
}

void CAisShip::SetOutline(const CAisDimensions& d)
{
    if (d == dimensions) return;
    dimensions = d;
    // Without a known size the outline keeps its former points.
    if (!d.sizeKnown) return;
    double bow = d.toBow, stern = d.toStern, port = d.toPort, starboard = d.toStarboard;
    if (!d.referenceKnown) {
        // The antenna assumed on the centre line, a quarter of the length from the stern.
        bow = 0.75 * d.toStern;
        // Here toStern carries the whole length and toStarboard the whole beam: 40 and 10 give bow
        // 30, stern 10 and 5 to each side.
        stern = 0.25 * d.toStern;
        port = starboard = 0.5 * d.toStarboard;
    }
    const double e = 0.35 * (port + starboard);     // the bow corners cut off by 0.35 beam both ways
    // From the bow down the port side and back up the starboard side. With the 40 by 10 hull
    // above, e is 3.5: the bow edge runs from (-1.5, -30) to (1.5, -30), and the sides begin at y
    // = -26.5.
    outline[0] = {e - port, -bow};
    outline[1] = {-port, e - bow};
    outline[2] = {-port, stern};
    outline[3] = {starboard, stern};
    outline[4] = {starboard, e - bow};
    outline[5] = {starboard - e, -bow};
}

void CAisShip::SetEta(uint32_t month, int32_t monthValidity, uint32_t day, int32_t dayValidity, uint32_t hour,
                      int32_t hourValidity, uint32_t minute, int32_t minuteValidity)
{
    // Month and day count only as a pair, and the time only with a valid date; what is not valid
    // becomes 0, so no part of an earlier ETA remains.
    etaDateValid = (monthValidity == AisValid && dayValidity == AisValid) ? 1 : 0;
    etaMonth = etaDateValid ? month : 0;
    etaDay = etaDateValid ? day : 0;
    etaTimeValid = (etaDateValid && hourValidity == AisValid && minuteValidity == AisValid) ? 1 : 0;
    etaHour = etaTimeValid ? hour : 0;
    etaMinute = etaTimeValid ? minute : 0;
}

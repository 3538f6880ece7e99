/*
 * Applies a decoded aircraft report to its target; accuracy and altitude are taken over even when
 * the position is not.
 */
#include "QvAisSarAircraft.h"

CAisSarAircraft::CAisSarAircraft(CAisTargetList* owner, uint32_t targetMmsi)
    : CAisTarget(owner, targetMmsi, AisKindSarAircraft)
{
}

void CAisSarAircraft::ApplyReport(const CAisSarAircraftReport& r, int64_t t)
{
    MarkMessage(t);
    // Heading and rate of turn go in as not available, leaving both to the base class.
    if (r.longitudeValidity == AisValid) {
        // Whole knots, handed on in tenths as the vessels' reports are.
        SetPositionReport(t, r.longitude, r.latitude, r.latitudeValidity, r.speed * 10, r.speedValidity, r.course,
                          r.courseValidity, 0, AisNotAvailable, 0, AisNotAvailable);
    }
    positionAccuracy = r.positionAccuracy;
    altitudeValidity = r.altitudeValidity;
    altitude = r.altitude;
}

/*
 * Applies a decoded base station report to its target; a position is passed on only when its
 * longitude is valid, while accuracy and fixing device are overwritten every time.
 */
#include "QvAisBaseStation.h"

CAisBaseStation::CAisBaseStation(CAisTargetList* owner, uint32_t targetMmsi)
    : CAisTarget(owner, targetMmsi, AisKindBaseStation)
{
}

void CAisBaseStation::ApplyReport(const CAisBaseStationReport& r, int64_t t)
{
    MarkMessage(t);
    if (r.longitudeValidity == AisValid) {
        SetPositionReport(t, r.longitude, r.latitude, r.latitudeValidity, 0, AisNotAvailable, 0, AisNotAvailable, 0,
                          AisNotAvailable, 0, AisNotAvailable);
    }
    positionAccuracy = r.positionAccuracy;
    positionFixingDevice = r.positionFixingDevice;
}

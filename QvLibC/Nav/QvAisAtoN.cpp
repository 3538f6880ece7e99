/*
 * Updates an aid-to-navigation target from decoded reports, keeping the stored name or position
 * when a report lacks one, and derives the centre offset and radius of its extent circle from the
 * reported dimensions.
 */
#include "QvAisAtoN.h"

#include <algorithm>

namespace {

constexpr int32_t kAisFirstFloatingAidType = 20;

} // namespace

CAisAtoN::CAisAtoN(CAisTargetList* owner, uint32_t targetMmsi) : CAisTarget(owner, targetMmsi, AisKindAtoN) {}

void CAisAtoN::ApplyReport(const CAisAtoNReport& r, int64_t t)
{
    MarkMessage(t);
    staticTime = t;
    aidType = r.aidType;
    // A report with neither name part leaves the stored name as it was.
    if (r.nameAvailable) {
        name = r.name;
        if (r.nameExtensionAvailable) name += r.nameExtension;
    } else if (r.nameExtensionAvailable) {
        name = r.nameExtension;
    }
    positionAccuracy = r.positionAccuracy;
    if (r.longitudeValidity == AisValid) {
        SetPositionReport(t, r.longitude, r.latitude, r.latitudeValidity, 0, AisNotAvailable, 0, AisNotAvailable, 0,
                          AisNotAvailable, 0, AisNotAvailable);
    }
    SetDimensions(r.dimensions);
    positionFixingDevice = r.positionFixingDevice;
    // Only a floating aid with a real time stamp can be off its position.
    const bool floating = r.aidType >= kAisFirstFloatingAidType;
    offPosition = (floating && r.timeStampValidity == AisValid && r.timeStamp <= 59) ? r.offPosition : 2;
    virtualAid = r.virtualAid;
}

void CAisAtoN::SetDimensions(const CAisDimensions& d)
{
    if (d == dimensions) return;
    dimensions = d;
    if (!d.sizeKnown) {
        offset = {};
        halfSize = 0.0f;
        return;
    }
    float a = static_cast<float>(d.toBow), b = static_cast<float>(d.toStern);
    float c = static_cast<float>(d.toPort), e = static_cast<float>(d.toStarboard);
    // Without a reference point, toStern and toStarboard are taken as full length and beam;
    // halving them makes the offset zero.
    if (!d.referenceKnown) {
        a = b = static_cast<float>(d.toStern) / 2.0f;
        c = e = static_cast<float>(d.toStarboard) / 2.0f;
    }
    // With 10, 30, 4 and 8 metres to bow, stern, port and starboard, the offset is (2, 10) and
    // halfSize is max(6, 20) = 20.
    offset = {(e - c) / 2.0f, (b - a) / 2.0f};
    halfSize = std::max((c + e) / 2.0f, (a + b) / 2.0f);
}

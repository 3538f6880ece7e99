/*
 * Defines the shared overlay colours and lets a caller reach them by index. Two tables of member
 * pointers turn an index into a member, and the accessors return its address inside the set passed
 * in, so a caller can loop over the colours without naming them.
 */
#include "QvLibC/ChartView/QvOverlayColours.h"

#include <array>

COverlayColours OverlayColours;

namespace {

using OverlayColourMember = uint32_t COverlayColours::*;

// Keep this in step with the struct and the count: a missing entry would leave a null member
// pointer at the end, while an extra one does not compile.
constexpr std::array<OverlayColourMember, kOverlayArgbColourCount> kOverlayArgbMembers = {
    &COverlayColours::labelFrame,     &COverlayColours::plainWhite,
    &COverlayColours::positionCircle, &COverlayColours::anchorFill,
    &COverlayColours::centreDot,      &COverlayColours::needleDark,
    &COverlayColours::needleLight,    &COverlayColours::infoBoxFill,
    &COverlayColours::infoBoxFrame,   &COverlayColours::measureLine,
    &COverlayColours::markerHalo,     &COverlayColours::logbookMarker,
    &COverlayColours::logbookHalo,    &COverlayColours::scaleFill,
    &COverlayColours::scaleBoxFill,   &COverlayColours::scaleBlack,
    &COverlayColours::trackHalo,      &COverlayColours::plainRed,
    &COverlayColours::nameLabelFill,  &COverlayColours::paleRedFill,
    &COverlayColours::timeLabelFill,  &COverlayColours::firstSpecialWaypoint,
    &COverlayColours::secondSpecialWaypoint, &COverlayColours::selectionFill,
};

constexpr std::array<OverlayColourMember, kOverlayTextColourCount> kOverlayTextMembers = {
    &COverlayColours::labelText,
    &COverlayColours::whiteLabelText,
    &COverlayColours::infoText,
    &COverlayColours::logbookText,
};

} // namespace

uint32_t* OverlayArgbColour(COverlayColours& colours, int32_t index)
{
    // The index is not checked and must be 0 to 23; index 3, for example, gives anchorFill.
    return &(colours.*kOverlayArgbMembers[static_cast<std::size_t>(index)]);
}

uint32_t* OverlayTextColour(COverlayColours& colours, int32_t index)
{
    return &(colours.*kOverlayTextMembers[static_cast<std::size_t>(index)]);
}

// QvAisTargetLayer.h: the overlay unit that draws the AIS targets of the own
// ship's active target list on the chart.
//
// Per target, in list order: a symbol of its kind (vessel, base station, aid
// to navigation, search and rescue aircraft) turned by its heading, a heading
// line for vessels, optionally the vessel's true-size hull or the aid's
// extent circle, a selection frame for the selected target, a cross over a
// stale target, the predicted path of a fresh vessel, a "CPA " label under a
// dangerous target and a name label. Every target drawn gets one screen item
// {pixel, MMSI} in the view's CScreenItemArray, which the AIS hit test
// searches; the array is emptied first, so between paints it holds exactly
// the targets of the last paint in drawing order.
//
// Frames and units: screen points are doubles with pixel centres at whole
// numbers, y down; headings radians clockwise from true north, turned to
// the screen by the north angle at the target's pixel; distances metres,
// speeds m/s, times seconds. Symbol sizes and label offsets are reference
// units scaled to the screen. User-interface thread only; the painter keeps
// no state.
#pragma once

#include "QvLibC/Base/QvStr.h"
#include "QvLibC/Base/QvUnitTable.h"
#include "platform/DrawingTypes.h"
#include "platform/Fonts.h"

#include <cstdint>

class CAisTarget;
class CAisTargetList;
class CBmp32;
class CGeodeticCalibration;
class CScreenItemArray;
class CVectorScale;

// ---- colours

// The unit's colour variables, in storage order; start values are the day
// values. The first four are ARGB (0xAARRGGBB) colour variables of the
// colour scheme; the last is a text colour (0x00BBGGRR) kept as a colour
// entry with its day value.
struct CAisLayerColours {
    uint32_t outline = 0xFF000000;         // symbol outline, heading line, extent circle, hull outline, predicted path
    uint32_t staleFill = 0xFFFFFFFF;       // symbol fill of a stale target
    uint32_t registered3 = 0x7FFFFF9F;     // registered only
    uint32_t nameLabelFill = 0xBFFFFFFF;   // name label box when no CPA label is drawn
    platform::ColourRef dangerLabelText = 0x00FFFFFF;  // text of both labels of a dangerous target with a CPA label
};

// The one set of AIS layer colours; lives as long as the program.
extern CAisLayerColours AisLayerColours;

// Start-up of the unit (from InitChartOverlays): appends DoneAisTargetLayer
// to the exit procedures, registers the four ARGB variables with the colour
// scheme and adds the label text colour as a colour entry.
void InitAisTargetLayer();
// Exit procedure: unregisters the four variables and the colour entry, which
// restores their day values.
void DoneAisTargetLayer();

// ---- options and settings

// Bits of the view's AIS options.
enum : uint32_t {
    AisOptionDraw = 0x1,             // tested by the view
    AisOptionNameLabels = 0x2,
    AisOptionCpaLabels = 0x4,        // under dangerous targets
    AisOptionOutlines = 0x8,         // true-size hulls and extent circles
    AisOptionSkipOwnMmsi = 0x10,     // the own vessel's echo is not drawn
    AisOptionDistanceLimit = 0x20,   // only targets known to lie within the distance limit
};

// The view's settings for the layer.
struct CAisLayerSettings {
    UnitId smallDistanceUnit = kUnitMetre;   // of the CPA label
    uint32_t selectedMmsi = 0;
    platform::Font* labelFont = nullptr;     // borrowed
    uint32_t options = 0;
    float sizeFactor = 1.0f;                 // of the symbols
    uint32_t ownMmsi = 0;
    float distanceLimit = 0.0f;              // metres
    uint32_t targetColour = 0xFFFFFF9F;      // ARGB fill of ordinary targets
    uint32_t dangerousColour = 0xFFFF0000;   // ARGB fill of dangerous targets and their label boxes
};

// ---- painter

void DrawAISTargets(CBmp32& target, const CGeodeticCalibration& calibration, const CVectorScale& vectorScale,
                    const CAisTargetList& targets, const CAisLayerSettings& settings, CScreenItemArray& items);

// The CPA label of a target: "CPA " + the CPA in `unit` with 2 decimals (the
// user's decimal separator; exponent form beyond 4 whole digits) + " " + the
// unit's name + " (" + the time to CPA rounded to whole seconds as a
// duration text + ")", e.g. "CPA 120.50 m (1m 00s)".
CStr AisCpaLabelText(const CAisTarget& target, UnitId unit);

// QvAisTargetLayer.cpp. Sections: colours and start-up; the kinds; one
// target; the painter; the CPA label.
#include "QvAisTargetLayer.h"

#include "QvLibC/Base/QvFormatDateTime.h"
#include "QvLibC/Base/QvLibrary.h"
#include "QvLibC/Base/QvLocaleSettings.h"
#include "QvLibC/Base/QvNumberConversions.h"
#include "QvLibC/ChartView/QvOverlayPoints.h"
#include "QvLibC/ChartView/QvOverlayDrawing.h"
#include "QvLibC/ChartView/QvOverlayVectors.h"
#include "QvLibC/ChartView/QvScreenItemArray.h"
#include "QvLibC/ChartView/QvVectorScale.h"
#include "QvLibC/Geometry/QvAngles.h"
#include "QvLibC/Geometry/QvDoubleToInteger.h"
#include "QvLibC/Geodesy/QvGeodeticCalibration.h"
#include "QvLibC/Geometry/QvRectD.h"
#include "QvLibC/Graphics/QvBmp32.h"
#include "QvLibC/Graphics/QvColourScheme.h"
#include "QvLibC/Nav/QvAisAtoN.h"
#include "QvLibC/Nav/QvAisShip.h"
#include "QvLibC/Nav/QvAisTargetList.h"
#include "QvLibC/UI/QvScreenScale.h"

#include <algorithm>
#include <cmath>
#include <span>

CAisLayerColours AisLayerColours;

namespace {

// The ARGB colour variables, registered in this order.
constexpr uint32_t CAisLayerColours::*kAisArgbColours[] = {
    &CAisLayerColours::outline,
    &CAisLayerColours::staleFill,
    &CAisLayerColours::registered3,
    &CAisLayerColours::nameLabelFill,
};

} // namespace

void InitAisTargetLayer()
{
    RegisterExitProcedure(&DoneAisTargetLayer);
    for (const auto member : kAisArgbColours) ColourScheme->RegisterColour(&(AisLayerColours.*member));
    ColourScheme->AddColourEntry(&AisLayerColours.dangerLabelText);
}

void DoneAisTargetLayer()
{
    if (ColourScheme == nullptr) return;
    for (const auto member : kAisArgbColours) ColourScheme->UnregisterColour(&(AisLayerColours.*member));
    ColourScheme->UnregisterColourEntry(&AisLayerColours.dangerLabelText);
}

namespace {

// ---- the kinds

// Symbols in reference pixels at size factor 1, y down, the target's
// position at the origin, pointing up before rotation.
constexpr CPoint2D kAisVesselSymbol[] = {{0, -10}, {-5, 5}, {5, 5}};
constexpr CPoint2D kAisBaseStationSymbol[] = {{-5, -5}, {-5, 5}, {5, 5}, {5, -5}};
constexpr CPoint2D kAisAtoNSymbol[] = {{0, -7.5}, {-5, 0}, {0, 7.5}, {5, 0}};
constexpr CPoint2D kAisSarAircraftSymbol[] = {{0, -10}, {-2.5, 0}, {-7.5, 5}, {-2.5, 5}, {-2.5, 10},
                                              {2.5, 10}, {2.5, 5},  {7.5, 5},  {2.5, 0}};

struct AisKindRow {
    std::span<const CPoint2D> symbol;
    double headingLinePx;         // 0: none (a line of no length)
    bool smallerWhenStationary;   // three quarters size at 0.3 knots or less
    bool predictedPath;           // while fresh
};

// Indexed by AisTargetKind.
const AisKindRow kAisKinds[] = {
    {kAisVesselSymbol, 30.0, true, true},          // vessel (messages 1, 2, 3, 5, 18, 19, 24)
    {kAisBaseStationSymbol, 0.0, false, false},    // base station (4)
    {kAisAtoNSymbol, 0.0, false, false},           // aid to navigation (21)
    {kAisSarAircraftSymbol, 0.0, true, false},     // search and rescue aircraft (9)
};

constexpr float kAisStationaryMps = 0.15433333f;    // 0.3 knots, inclusive
constexpr double kAisStationaryScale = 0.75;
constexpr double kAisMinimumOutlinePx = 5.0;        // smaller hulls and extent circles are not drawn
constexpr int32_t kAisHullPoints = 6;
constexpr int32_t kAisReferenceKnown = 1;
constexpr int32_t kAisSelectionHalfUnits = 10;
constexpr uint32_t kAisSelectionFill = 0x3F3F3FFF;
constexpr int32_t kAisStaleCrossHalfUnits = 8;
constexpr uint32_t kAisStaleCross = 0xFF000000;
constexpr int32_t kAisCpaLabelUnits = 29;           // vertical reference units below the target
constexpr int32_t kAisNameLabelUnits = 15;
constexpr platform::ColourRef kAisNameLabelText = 0x00000000;   // black
constexpr uint32_t kAisHullFillAlpha = 0x7F;

const AisKindRow* AisKindOf(const CAisTarget& target)
{
    if (target.kind < 0 || target.kind >= static_cast<int32_t>(std::size(kAisKinds))) return nullptr;
    return &kAisKinds[target.kind];
}

bool AisTargetWanted(const CAisTarget& target, const CAisLayerSettings& settings)
{
    if ((settings.options & AisOptionSkipOwnMmsi) && target.mmsi == settings.ownMmsi) return false;
    if ((settings.options & AisOptionDistanceLimit) &&
        !(target.distanceValid && target.distance <= settings.distanceLimit))
        return false;
    return target.positionValid != 0;
}

// ---- one target

struct AisTargetPlacement {
    CPoint2D pixel;
    double sine = 0.0;     // of the symbol's screen angle
    double cosine = 1.0;
    double symbolScale = 1.0;
};

// The extent circle of an aid to navigation on the screen.
struct AisExtentCircle {
    CPoint2D centre;
    double radius = 0.0;   // pixels; 0: none
};

// Pixels the target's predicted path can reach from it: its speed over the
// vector factor (m/s per pixel); 0 when the scale gives no factor.
double AisPathReachPx(const CAisTarget& target, const CVectorScale& vectorScale)
{
    const double factor = vectorScale.GetBaseFactor();
    if (!(factor > 0.0) || !std::isfinite(factor)) return 0.0;
    return std::fabs(double{target.speed}) / factor;
}

bool AisInsideMargin(const CPoint2D& pixel, double margin, const CGeodeticCalibration& calibration)
{
    return -margin < pixel.x && pixel.x < calibration.Width() + margin && -margin < pixel.y &&
           pixel.y < calibration.Height() + margin;
}

uint32_t AisFillColour(const CAisTarget& target, const CAisLayerSettings& settings)
{
    if (target.stale) return AisLayerColours.staleFill;
    return target.dangerous ? settings.dangerousColour : settings.targetColour;
}

// The vessel's hull outline, when outlines are on, its reference position is
// known and the hull is at least 5 pixels across on the screen; else null.
const CAisShip* AisHullShown(const CAisTarget& target, const CAisLayerSettings& settings, double viewScale)
{
    if (target.kind != AisKindShip || !(settings.options & AisOptionOutlines)) return nullptr;
    const auto* ship = dynamic_cast<const CAisShip*>(&target);
    if (ship == nullptr || ship->dimensions.referenceKnown != kAisReferenceKnown) return nullptr;
    const CAisDimensions& d = ship->dimensions;
    const double smaller = std::min(static_cast<double>(d.toBow) + d.toStern, static_cast<double>(d.toPort) + d.toStarboard);
    return smaller / viewScale >= kAisMinimumOutlinePx ? ship : nullptr;
}

AisExtentCircle AisExtentShown(const CAisTarget& target, const CAisLayerSettings& settings, const CPoint2D& pixel,
                               double viewScale)
{
    if (target.kind != AisKindAtoN || !(settings.options & AisOptionOutlines)) return {};
    const auto* aid = dynamic_cast<const CAisAtoN*>(&target);
    if (aid == nullptr) return {};
    const double radius = aid->halfSize / viewScale;
    if (!(radius >= kAisMinimumOutlinePx)) return {};
    return {{pixel.x + aid->offset.x / viewScale, pixel.y + aid->offset.y / viewScale}, radius};
}

// The motion of the target's last report: course, speed, rate of turn and
// the turn centre in the report's local frame.
CNavMsgMotion AisReportedMotion(const CAisTarget& target)
{
    CNavMsgMotion motion;
    motion.course = target.reportCourse;
    motion.speed = target.reportSpeed;
    motion.turnRate = target.reportRateOfTurn;
    motion.centreNorth = target.turnCentre.x;
    motion.centreEast = target.turnCentre.y;
    return motion;
}

// The path starts at the last reported position, also when the symbol
// stands at the predicted one: the report's motion and frame belong there.
void DrawAisPredictedPath(CBmp32& bitmap, const CGeodeticCalibration& calibration, const CVectorScale& vectorScale,
                          const CAisTarget& target)
{
    CPoint2D reported;
    calibration.GeoToPixel(reported, target.reportedPosition);
    DrawPredictedPath(bitmap, calibration, vectorScale, reported, target.reportFrame, AisReportedMotion(target),
                      AisLayerColours.outline);
}

void DrawAisStaleCross(CBmp32& bitmap, const CPoint2D& p)
{
    const double dx = ScaleX(kAisStaleCrossHalfUnits);
    const double dy = ScaleY(kAisStaleCrossHalfUnits);
    bitmap.DrawLineAA({p.x - dx, p.y - dy}, {p.x + dx, p.y + dy}, kAisStaleCross);
    bitmap.DrawLineAA({p.x - dx, p.y + dy}, {p.x + dx, p.y - dy}, kAisStaleCross);
}

void DrawAisSelection(CBmp32& bitmap, const CPoint2D& p)
{
    const double dx = ScaleX(kAisSelectionHalfUnits);
    const double dy = ScaleY(kAisSelectionHalfUnits);
    DrawSelectionFrame(bitmap, CRectD{p.x - dx, p.y - dy, p.x + dx, p.y + dy}, kAisSelectionFill);
}

// The labels under the target: the CPA label 29 units below, the name
// label 15 units below (in the CPA label's colours when that is drawn).
void DrawAisLabels(CBmp32& bitmap, const CAisTarget& target, const CPoint2D& pixel,
                   const CAisLayerSettings& settings)
{
    const bool cpaLabel = target.dangerous && (settings.options & AisOptionCpaLabels);
    if (cpaLabel)
        DrawTextLabel(bitmap, AisCpaLabelText(target, settings.smallDistanceUnit), settings.labelFont, pixel, 0,
                      kAisCpaLabelUnits, settings.dangerousColour, AisLayerColours.dangerLabelText);
    if ((settings.options & AisOptionNameLabels) && !target.name.IsEmpty())
        DrawTextLabel(bitmap, target.name, settings.labelFont, pixel, 0, kAisNameLabelUnits,
                      cpaLabel ? settings.dangerousColour : AisLayerColours.nameLabelFill,
                      cpaLabel ? AisLayerColours.dangerLabelText : kAisNameLabelText);
}

// Draws one target that passed the filters; false when it lies outside the
// view and its margin.
bool DrawAisTarget(CBmp32& bitmap, const CGeodeticCalibration& calibration, const CVectorScale& vectorScale,
                   const CAisTargetList& list, const CAisTarget& target, const CAisLayerSettings& settings,
                   CPoint2D& drawnAt)
{
    const AisKindRow* kind = AisKindOf(target);
    if (kind == nullptr) return false;
    const double viewScale = vectorScale.ViewScale;
    const bool predicted = (list.flags & AisPredictPositions) && !target.stale;
    CPoint2D pixel;
    calibration.GeoToPixel(pixel, predicted ? target.predictedPosition : target.reportedPosition);
    const float northAngle = static_cast<float>(calibration.GetNorthAngle(pixel));
    const double angle = NormalizeAngleF(target.heading + northAngle);
    const bool stationary = kind->smallerWhenStationary && target.speed <= kAisStationaryMps;
    const double symbolScale = settings.sizeFactor * (stationary ? kAisStationaryScale : 1.0);
    const CAisShip* hull = AisHullShown(target, settings, viewScale);
    const AisExtentCircle extent = AisExtentShown(target, settings, pixel, viewScale);

    const double margin = std::max(kind->headingLinePx, AisPathReachPx(target, vectorScale));
    if (!AisInsideMargin(pixel, margin, calibration)) return false;

    const double sine = std::sin(angle);
    const double cosine = std::cos(angle);
    const uint32_t fill = AisFillColour(target, settings);
    if (hull != nullptr)
        DrawStyledPolyline(bitmap, pixel, hull->outline, kAisHullPoints, sine, cosine, TrueSizeOutlineScale(viewScale),
                           AisLayerColours.outline, (kAisHullFillAlpha << 24) | (fill & 0x00FFFFFFu));
    if (extent.radius > 0.0 && extent.centre.x + extent.radius >= 0.0)
        bitmap.DrawCircle(extent.centre, extent.radius, AisLayerColours.outline);
    if (target.mmsi == settings.selectedMmsi) DrawAisSelection(bitmap, pixel);
    bitmap.DrawLineAA(pixel, {pixel.x + kind->headingLinePx * sine, pixel.y - kind->headingLinePx * cosine},
                      AisLayerColours.outline);
    DrawStyledPolyline(bitmap, pixel, kind->symbol.data(), static_cast<int32_t>(kind->symbol.size()), sine, cosine,
                       symbolScale, AisLayerColours.outline, fill);
    if (target.stale)
        DrawAisStaleCross(bitmap, pixel);
    else if (kind->predictedPath)
        DrawAisPredictedPath(bitmap, calibration, vectorScale, target);
    DrawAisLabels(bitmap, target, pixel, settings);
    drawnAt = pixel;
    return true;
}

} // namespace

void DrawAISTargets(CBmp32& target, const CGeodeticCalibration& calibration, const CVectorScale& vectorScale,
                    const CAisTargetList& targets, const CAisLayerSettings& settings, CScreenItemArray& items)
{
    items.Clear();
    for (int32_t i = 0; i < targets.Count(); ++i) {
        const CAisTarget& aisTarget = targets.Target(i);
        if (!AisTargetWanted(aisTarget, settings)) continue;
        CPoint2D pixel;
        if (!DrawAisTarget(target, calibration, vectorScale, targets, aisTarget, settings, pixel)) continue;
        const CPoint2I at = RoundPoint(pixel);
        items.Append({at.x, at.y, aisTarget.mmsi});
    }
}

CStr AisCpaLabelText(const CAisTarget& target, UnitId unit)
{
    const double cpa = ConvertQuantity(target.cpa, kUnitMetre, unit);
    // Rounded to whole seconds first, so 59.6 s shows as one minute.
    const int64_t seconds = SaturatingDoubleToInt64(std::floor(double{target.tcpa} + 0.5));
    CStr text("CPA ");
    text += FloatToStrF(cpa, 4, 2, kLocaleKindUser);
    text += " ";
    text += GetUnitName(unit);
    text += " (";
    text += SecondsToDurationText(seconds);
    text += ")";
    return text;
}

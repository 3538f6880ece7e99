#include "QvLibC/ChartView/QvWaypointLayer.h"

#include "QvLibC/Base/QvLibrary.h"
#include "QvLibC/ChartView/QvOverlayColours.h"
#include "QvLibC/Graphics/QvColourScheme.h"

std::unique_ptr<CPointArray> BoatSymbol;

namespace {

// Whether InitWaypointLayer registered the colours with the scheme that
// still exists (the scheme's own teardown runs before ours when it was
// brought up after us, as a test may do).
CColourScheme* WaypointLayerUnitScheme = nullptr;

} // namespace

void InitWaypointLayer()
{
    RegisterExitProcedure(&DoneWaypointLayer);
    BoatSymbol = std::make_unique<CPointArray>();
    WaypointLayerUnitScheme = ColourScheme;
    if (WaypointLayerUnitScheme == nullptr) return;
    for (int32_t i = 0; i < kOverlayArgbColourCount; ++i)
        WaypointLayerUnitScheme->RegisterColour(OverlayArgbColour(OverlayColours, i));
    for (int32_t i = 0; i < kOverlayTextColourCount; ++i)
        WaypointLayerUnitScheme->AddColourEntry(OverlayTextColour(OverlayColours, i));
}

void DoneWaypointLayer()
{
    if (WaypointLayerUnitScheme != nullptr && WaypointLayerUnitScheme == ColourScheme) {
        for (int32_t i = 0; i < kOverlayArgbColourCount; ++i)
            WaypointLayerUnitScheme->UnregisterColour(OverlayArgbColour(OverlayColours, i));
        for (int32_t i = 0; i < kOverlayTextColourCount; ++i)
            WaypointLayerUnitScheme->UnregisterColourEntry(OverlayTextColour(OverlayColours, i));
    }
    WaypointLayerUnitScheme = nullptr;
    if (BoatSymbol != nullptr) BoatSymbol->Free();
    BoatSymbol.reset();
}

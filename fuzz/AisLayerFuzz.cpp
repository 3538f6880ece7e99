// Fuzz target AisLayer: AIS messages as received, through the target list
// into the chart's AIS layer. Input: byte 0 the layer's options, byte 1 the
// view scale (1 to 256 m per pixel), byte 2 the view's north angle (256
// steps of a turn), then messages separated by '\n', each a fill-bit byte
// and the armoured payload (as fuzz target AIS takes one). The targets are
// drawn where the messages put them, then once more moved close to the
// view centre (each its own offset), so that every decoded value (hull
// dimensions, extent, speed, heading, name) reaches the painter. Whatever
// the bytes: no crash, and each screen item names a target of the list, at
// most one item a target.
#include "fuzz/FuzzDevice.h"
#include "QvLibC/Base/QvLibrary.h"
#include "QvLibC/Base/QvStartupSlots.h"
#include "QvLibC/ChartView/QvAisTargetLayer.h"
#include "QvLibC/ChartView/QvScreenItemArray.h"
#include "QvLibC/ChartView/QvVectorScale.h"
#include "QvLibC/Geodesy/QvCoordinateSystem.h"
#include "QvLibC/Geodesy/QvGeodeticCalibration.h"
#include "QvLibC/Geodesy/QvGeodeticDatabase.h"
#include "QvLibC/Graphics/QvBmp32.h"
#include "QvLibC/Graphics/QvRowFunctions.h"
#include "QvLibC/Nav/QvAisTargetList.h"
#include "QvLibC/NavMsg/QvAisBitBuffer.h"
#include "platform/DeviceRoot.h"

#include <cmath>
#include <cstdint>
#include <cstdlib>
#include <filesystem>
#include <memory>
#include <string>

namespace {

constexpr int32_t kAisLayerFuzzSize = 64;              // pixels, square view
constexpr double kAisLayerFuzzLatitude = 0.745;        // radians, the view centre
constexpr double kAisLayerFuzzLongitude = -1.232;


void AisLayerFuzzCheck(bool condition)
{
    if (!condition) std::abort();
}

CGeodeticCalibration AisLayerFuzzView(double metresPerPixel, double northAngle)
{
    CCoordinateSystem frame;
    MakeTransverseMercatorCoordinateSystem(frame, 1.0, kAisLayerFuzzLatitude, kAisLayerFuzzLongitude, WGS84Datum);
    const double c = (kAisLayerFuzzSize - 1) / 2.0;
    const double cosine = std::cos(northAngle) * metresPerPixel;
    const double sine = std::sin(northAngle) * metresPerPixel;
    CGeodeticCalibration view;
    int32_t error = 0;
    view.SetCalibration3({c, c}, {c + 10, c}, {c, c + 10}, {0, 0}, {10 * cosine, 10 * sine}, {10 * sine, -10 * cosine},
                         kAisLayerFuzzSize, kAisLayerFuzzSize, frame, error);
    AisLayerFuzzCheck(error == 0);
    return view;
}

void AisLayerFuzzDraw(const CAisTargetList& list, const CGeodeticCalibration& view, const CVectorScale& scale,
                      const CAisLayerSettings& settings)
{
    CBmp32 screen(kAisLayerFuzzSize, kAisLayerFuzzSize);
    CScreenItemArray items;
    DrawAISTargets(screen, view, scale, list, settings, items);
    AisLayerFuzzCheck(items.Count() <= list.Count());
    for (int32_t i = 0; i < items.Count(); ++i) {
        CAisTarget* target = nullptr;
        AisLayerFuzzCheck(list.FindByMmsi(items[i].identifier, target) >= 0);
        for (int32_t j = 0; j < i; ++j) AisLayerFuzzCheck(items[j].identifier != items[i].identifier);
    }
}

} // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***)
{
    InitFuzzDevice("vaerlo-fuzz-aislayer");
    SetStartupSlot(StartupSlot::HighResolutionClockInitialize, {});
    SetStartupSlot(StartupSlot::InitPixelTables, {&InitPixelTables});
    RegisterGeodesyStartup();
    LibraryInitialize();
    std::atexit([] {
        LibraryFinalize();
    });
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    if (size < 3 || size > 16384) return 0;
    CAisLayerSettings settings;
    settings.options = data[0];
    settings.ownMmsi = 244000001;
    settings.distanceLimit = 5000.0f;
    CVectorScale scale;
    scale.ViewScale = static_cast<float>(data[1] + 1);
    scale.FixedMode = data[0] & 0x80 ? 0 : 1;
    const CGeodeticCalibration view = AisLayerFuzzView(scale.ViewScale, data[2] * (2.0 * 3.14159265358979 / 256.0));

    CAisTargetList list(1000);
    list.maximumTargets = 200;
    list.flags = (data[0] & 0x40) != 0 ? uint32_t{AisPredictPositions} : 0U;
    const std::string messages(reinterpret_cast<const char*>(data + 3), size - 3);
    int64_t seconds = 0;
    for (size_t begin = 0; begin < messages.size();) {
        size_t end = messages.find('\n', begin);
        if (end == std::string::npos) end = messages.size();
        if (end > begin) {
            const int32_t fillBits = static_cast<int8_t>(messages[begin]);
            const std::string payload = messages.substr(begin + 1, end - begin - 1);
            CAisBitBuffer buffer;
            int32_t error = 0;
            AisDearmourPayload(buffer, CStr(payload.c_str()), fillBits, error);
            if (error == 0) {
                CAisMessageSource source;
                source.time = ++seconds * 1000;
                source.portName = "COM1:";
                source.talker = "AI";
                list.HandleMessage(source, buffer, error);
            }
        }
        begin = end + 1;
    }
    AisLayerFuzzDraw(list, view, scale, settings);

    // Every target near the centre, within about 40 px, with what it decoded.
    for (int32_t i = 0; i < list.Count(); ++i) {
        CAisTarget& target = list.Target(i);
        const double north = static_cast<double>(target.mmsi % 81) - 40.0;
        const double east = static_cast<double>(target.mmsi / 81 % 81) - 40.0;
        const double metres = scale.ViewScale;
        target.reportedPosition = {kAisLayerFuzzLatitude + north * metres / 6371000.0,
                                   kAisLayerFuzzLongitude + east * metres / (6371000.0 * std::cos(kAisLayerFuzzLatitude))};
        target.predictedPosition = target.reportedPosition;
        target.positionValid = 1;
        target.distanceValid = 1;
        target.dangerous = static_cast<uint8_t>(target.mmsi & 1);
    }
    settings.selectedMmsi = list.Count() > 0 ? list.Target(0).mmsi : 0;
    AisLayerFuzzDraw(list, view, scale, settings);
    return 0;
}

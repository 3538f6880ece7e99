// Fuzz target AIS: the input is one received AIS message as the receiver
// hands it on: byte 0 the fill-bit field (any value, most of them invalid),
// the rest the armoured payload (any bytes, most of them invalid armour).
// The de-armoured bits go through the target list (every decoder behind it)
// and straight into every decoder, with the true bit count and with a
// caller's count that claims more than the buffer holds. Whatever the bytes:
// no read outside the buffer, no crash, a refused payload leaves no bits.
#include "fuzz/FuzzDevice.h"
#include "QvLibC/Base/QvLibrary.h"
#include "QvLibC/Base/QvStartupSlots.h"
#include "QvLibC/Geodesy/QvCoordinateSystem.h"
#include "QvLibC/Geodesy/QvGeodeticDatabase.h"
#include "QvLibC/Nav/QvAisMessages.h"
#include "QvLibC/Nav/QvAisTargetList.h"
#include "QvLibC/Nav/QvNavAlarmList.h"
#include "platform/DeviceRoot.h"

#include <cstdint>
#include <cstdlib>
#include <filesystem>
#include <memory>
#include <string>

namespace {

std::unique_ptr<CNavAlarmList> Alarms;
std::unique_ptr<CAisTargetList> Targets;
CCoordinateSystem OwnFrame{};

void Check(bool condition)
{
    if (!condition) std::abort();
}

void DecodeEverything(const CAisBitBuffer& buffer, int32_t claimedBits)
{
    int32_t error = 0;
    CAisPositionReportA a;
    AisDecodePositionReportA(a, buffer, error);
    CAisBaseStationReport base;
    AisDecodeBaseStationReport(base, buffer, error);
    CAisStaticVoyageData voyage;
    AisDecodeStaticVoyageData(voyage, buffer, error);
    Check(voyage.name[sizeof voyage.name - 1] == 0 && voyage.destination[sizeof voyage.destination - 1] == 0);
    CAisSarAircraftReport sar;
    AisDecodeSarAircraftReport(sar, buffer, error);
    CAisPositionReportB b;
    AisDecodePositionReportB(b, buffer, error);
    CAisExtendedPositionReportB extended;
    AisDecodeExtendedPositionReportB(extended, buffer, error);
    CAisStaticDataA partA;
    AisDecodeStaticDataA(partA, buffer, error);
    CAisStaticDataB partB;
    AisDecodeStaticDataB(partB, buffer, error);
    CAisAddressedBinary addressed;
    AisDecodeAddressedBinary(addressed, buffer, claimedBits, error);
    if (error == 0) {
        Check(addressed.dataBitCount <= 8 * kAisAddressedBinaryDataBytes);
        CAisTextTelegram telegram;
        AisDecodeTextTelegram(telegram, addressed.data, sizeof addressed.data, addressed.dataBitCount, error);
        Check(telegram.text[sizeof telegram.text - 1] == 0);
        CAisPersonsOnBoard persons;
        AisDecodePersonsOnBoard(persons, addressed.data, sizeof addressed.data, error);
    }
    CAisBinaryBroadcast broadcast;
    AisDecodeBinaryBroadcast(broadcast, buffer, claimedBits, error);
    if (error == 0) Check(broadcast.dataBitCount <= 8 * kAisBinaryBroadcastDataBytes);
    CAisAddressedSafety safety;
    AisDecodeAddressedSafety(safety, buffer, claimedBits, error);
    if (error == 0) Check(safety.text[sizeof safety.text - 1] == 0);
    CAisAtoNReport aid;
    AisDecodeAtoNReport(aid, buffer, claimedBits, error);
    if (error == 0) Check(aid.nameExtension[sizeof aid.nameExtension - 1] == 0);
}

} // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***)
{
    InitFuzzDevice("vaerlo-fuzz-ais");
    SetStartupSlot(StartupSlot::HighResolutionClockInitialize, {});
    RegisterGeodesyStartup();
    LibraryInitialize();
    Alarms = std::make_unique<CNavAlarmList>();
    Targets = std::make_unique<CAisTargetList>(1000);
    Targets->alarmList = Alarms.get();
    Targets->maximumTargets = 5000;
    MakeHorizontalCoordinateSystem(OwnFrame, CGeoPos3{0.9, 0.1, 0.0});
    std::atexit([] {
        Targets.reset();
        Alarms.reset();
        LibraryFinalize();
    });
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    if (size == 0 || size > 4096) return 0;
    const int32_t fillBits = static_cast<int8_t>(data[0]);
    const CStr payload(reinterpret_cast<const char*>(data + 1), static_cast<int32_t>(size - 1));
    CAisBitBuffer buffer;
    int32_t error = 0;
    AisDearmourPayload(buffer, payload, fillBits, error);
    if (error != 0) {
        Check(buffer.bitCount == 0 && buffer.byteCount == 0);
        return 0;
    }
    Check(buffer.bitCount >= 0 && buffer.bitCount <= kAisMaxMessageBits);
    DecodeEverything(buffer, buffer.bitCount);
    DecodeEverything(buffer, kAisMaxMessageBits + 64);

    static int64_t seconds = 0;
    ++seconds;
    CAisMessageSource source;
    source.time = seconds * 1000;
    source.portName = "COM1:";
    source.talker = "AI";
    Targets->HandleMessage(source, buffer, error);
    CNavSchedulerChannel channel;
    channel.tick = source.time;
    channel.elapsed[0] = 1.0f;
    Targets->Update(channel, 0.0f, CGeoPos{0.9, 0.1}, true, OwnFrame, CPoint2F{3.0f, 1.0f});
    for (int32_t i = 1; i < Targets->Count(); ++i) Check(Targets->Target(i - 1).mmsi < Targets->Target(i).mmsi);
    Check(Alarms->Count() <= kNavAlarmMaxEntries);
    return 0;
}

// The output devices and the sentence senders of CNavMsgDevice: each sender's
// wire text, written through a route output on a real NMEA host.
#include "QvLibC/Base/QvDateTime.h"
#include "QvLibC/Base/QvErrors.h"
#include "QvLibC/NavMsg/QvNavMsgDataOutput.h"
#include "QvLibC/NavMsg/QvNavMsgDeviceManager.h"
#include "QvLibC/NavMsg/QvNavMsgRouteOutput.h"
#include "tests/NavMsg/support/NMEADeviceBench.h"

#include <gtest/gtest.h>

#include <functional>

namespace {

// Checks the exact text each sentence sender puts on the wire. A bench supplies a route output
// opened on an NMEA host with a fake port; a sender converts radians, metres and metres per second
// to the sentence's units, and the port collects the result for comparison with the expected text
// plus checksum. Values passed as empty become empty fields. The last tests cover refused sends,
// the default switches and a data output owned by its manager.
constexpr float kSenderDeg = 0.017453292519943295F;
constexpr float kSenderXteMetres = 185.2F;                   // 0.1 nautical mile
constexpr const char* kSenderLongName = "ABCDEFGHIJKLMNOP";   // 16 characters
// Latitude 48 degrees 7.038 minutes is written as 4807.038,N. Longitude is negative to the west,
// so 11 degrees 31 minutes becomes 01131.000,W, with the sign turned into the letter.
const CGeoPos kSenderWaypoint{(48.0 + 7.038 / 60.0) * kSenderDeg, -(11.0 + 31.0 / 60.0) * kSenderDeg};

using OutputBench = NMEADeviceBench<CNavMsgRouteOutput>;

// One sender call and the text it must produce. The call is stored as a function because the
// senders differ in their arguments; error is handed through so the loop can check it.
struct SenderRow {
    const char* name;
    std::function<void(CNavMsgDevice&, int32_t&)> send;
    const char* sentence;                              // without checksum
};

TEST(CNavMsgRouteOutput, SendersWriteOneSentenceEach)
{
    // The 700 milliseconds show that the time is cut, not rounded: the sentences carry 123456 and
    // not 123457. The date part appears only in RMC, as 150609.
    const DateTime utc = EncodeDate(2009, 6, 15) + EncodeTime(12, 34, 56, 700);
    const SenderRow kRows[] = {
        {"apb_left_name_cut",
         [](CNavMsgDevice& d, int32_t& e) {
             // A positive cross-track error gives L and a negative one R; 185.2 m is written as
             // 0.100 nautical miles. The bearing -90 degrees is brought into the circle as 270.0,
             // 44.96 rounds to 45.0, and the name is cut to the length passed, 6.
             d.SendAPB(CStr(kSenderLongName), kSenderXteMetres, true, true, -90.0F * kSenderDeg, 45.0F * kSenderDeg, 44.96F * kSenderDeg, 6, e);
         },
         "$GPAPB,A,A,0.100,L,N,A,,270.0,T,ABCDEF,45.0,T,45.0,T,A"},
        {"apb_right_nothing_valid",
         [](CNavMsgDevice& d, int32_t& e) {
             d.SendAPB(CStr(""), -kSenderXteMetres, false, false, {}, {}, {}, 6, e);
         },
         "$GPAPB,A,A,0.100,R,N,,,,T,,,T,,T,A"},
        {"apb_no_error",
         [](CNavMsgDevice& d, int32_t& e) { d.SendAPB(CStr("WP1"), {}, false, false, {}, {}, {}, 6, e); },
         "$GPAPB,A,A,,,,,,,T,WP1,,T,,T,A"},
        {"bod",
         [](CNavMsgDevice& d, int32_t& e) { d.SendBOD(359.94F * kSenderDeg, CStr(kSenderLongName), CStr("HOME"), 6, e); },
         "$GPBOD,359.9,T,,,ABCDEF,HOME"},
        {"bwc",
         [utc](CNavMsgDevice& d, int32_t& e) { d.SendBWC(utc, kSenderWaypoint, 10.0F * kSenderDeg, 3704.0F, CStr(kSenderLongName), 6, e); },
         "$GPBWC,123456,4807.038,N,01131.000,W,10.0,T,,,2.0,N,ABCDEF,A"},
        {"gsa",
         [](CNavMsgDevice& d, int32_t& e) {
             // The sentence has twelve satellite places, so three numbers are followed by nine
             // empty fields before the dilution values. Numbers get two digits, and 2.54 is
             // written as 2.5.
             const uint8_t prns[] = {4, 17, 23};
             d.SendGSA(uint8_t{3}, prns, 2.54F, 1.3F, {}, e);
         },
         "$GPGSA,A,3,04,17,23,,,,,,,,,,2.5,1.3,"},
        {"hdg_west",
         [](CNavMsgDevice& d, int32_t& e) { d.SendHDG(101.2F * kSenderDeg, {}, -3.5F * kSenderDeg, e); },
         "$GPHDG,101.2,,,3.5,W"},
        {"hdg_deviation_zero",
         [](CNavMsgDevice& d, int32_t& e) { d.SendHDG(98.0F * kSenderDeg, 0.0F, 2.0F * kSenderDeg, e); },
         "$GPHDG,98.0,0.0,E,2.0,E"},
        {"gsa_pdop_unknown",
         [](CNavMsgDevice& d, int32_t& e) { d.SendGSA(uint8_t{2}, {}, {}, 1.3F, 2.1F, e); },
         "$GPGSA,A,2,,,,,,,,,,,,,,1.3,2.1"},
        {"hdm", [](CNavMsgDevice& d, int32_t& e) { d.SendHDM(-90.0F * kSenderDeg, e); }, "$GPHDM,270.0,M"},
        {"hdt_invalid", [](CNavMsgDevice& d, int32_t& e) { d.SendHDT({}, e); }, "$GPHDT,,"},
        {"mwv",
         [](CNavMsgDevice& d, int32_t& e) { d.SendMWV(CNavMsgWind{5.14F, -135.0F * kSenderDeg}, e); },
         "$GPMWV,45.0,R,5.1,M,A"},
        {"mwv_invalid", [](CNavMsgDevice& d, int32_t& e) { d.SendMWV({}, e); }, "$GPMWV,,R,,,A"},
        {"rmb_names_always_6",
         [](CNavMsgDevice& d, int32_t& e) {
             // This sender takes no name length, yet both names are cut to six characters. The
             // units change too: 1852 m becomes 1.000 nautical mile and 2.572222 m/s becomes 5.0
             // knots.
             d.SendRMB(kSenderWaypoint, CStr("ORIGIN-LONG"), CStr(kSenderLongName), kSenderXteMetres, 1852.0F, 10.0F * kSenderDeg, 2.572222F, 'V',
                       e);
         },
         "$GPRMB,A,0.100,L,ORIGIN,ABCDEF,4807.038,N,01131.000,W,1.000,10.0,5.0,V,A"},
        {"rmc",
         [utc](CNavMsgDevice& d, int32_t& e) { d.SendRMC(utc, kSenderWaypoint, 2.572222F, -90.0F * kSenderDeg, 'A', e); },
         "$GPRMC,123456,A,4807.0380,N,01131.0000,W,5.0,270.0,150609,0.0,E,A"},
        {"rmc_void",
         [utc](CNavMsgDevice& d, int32_t& e) { d.SendRMC(utc, {}, {}, {}, 'V', e); },
         "$GPRMC,123456,V,,,,,,,150609,0.0,E,A"},
        {"vtg",
         [](CNavMsgDevice& d, int32_t& e) { d.SendVTG(2.572222F, 10.0F * kSenderDeg, e); },
         "$GPVTG,10.0,T,,,5.0,N,,,A"},
        {"wpl",
         [](CNavMsgDevice& d, int32_t& e) { d.SendWPL(kSenderWaypoint, CStr(kSenderLongName), 6, e); },
         "$GPWPL,4807.038,N,01131.000,W,ABCDEF"},
        {"xte_left", [](CNavMsgDevice& d, int32_t& e) { d.SendXTE(kSenderXteMetres, e); }, "$GPXTE,A,A,0.100,L,N,"},
        {"xte_right", [](CNavMsgDevice& d, int32_t& e) { d.SendXTE(-kSenderXteMetres, e); }, "$GPXTE,A,A,0.100,R,N,"},
    };
    for (const SenderRow& row : kRows) {
        SCOPED_TRACE(row.name);
        // A new bench for each row, because the port appends whatever is written; with a shared
        // one the text of earlier rows would be compared too.
        OutputBench bench;
        // Starts at a value that is not ErrNone, so a sender that forgets to set the error fails
        // the check.
        int32_t error = -1;
        row.send(*bench.device, error);
        EXPECT_EQ(error, ErrNone);
        EXPECT_EQ(bench.port.written, WithChecksum(row.sentence));
    }
}

TEST(CNavMsgRouteOutput, SatellitesInViewOverThreeSentences)
{
    OutputBench bench;
    // Nine satellites at four to a sentence need three sentences. The caller passes the whole
    // tables each time and the sentence number picks the part: number 2 starts at the fifth entry,
    // and number 3 holds only the ninth.
    const uint8_t prns[] = {1, 2, 3, 4, 5, 6, 7, 8, 9};
    // An elevation of 91 degrees is out of range and leaves its field empty, while 90 is still
    // written. Values round to whole degrees: 10.4 gives 10 and 10.6 gives 11.
    const float elevations[] = {0.0F, 45.0F * kSenderDeg, 90.0F * kSenderDeg, 91.0F * kSenderDeg, 10.4F * kSenderDeg,
                                10.6F * kSenderDeg, 1.0F * kSenderDeg, 2.0F * kSenderDeg, 3.0F * kSenderDeg};
    // 359.6 rounds up to 360, which has to be written as 000, and -90 becomes 270.
    const float azimuths[] = {0.0F, 359.6F * kSenderDeg, -90.0F * kSenderDeg, 180.0F * kSenderDeg, 5.0F * kSenderDeg,
                              6.0F * kSenderDeg, 7.0F * kSenderDeg, 8.0F * kSenderDeg, 9.0F * kSenderDeg};
    const uint8_t snr[] = {40, 41, 42, 43, 44, 45, 46, 47, 48};
    for (int32_t number = 1; number <= 3; ++number) {
        int32_t error = -1;
        bench.device->SendGSV(3, number, 9, prns, elevations, azimuths, snr, error);
        EXPECT_EQ(error, ErrNone);
    }
    EXPECT_EQ(bench.port.written, WithChecksum("$GPGSV,3,1,09,01,00,000,40,02,45,000,41,03,90,270,42,04,,180,43") +
                                      WithChecksum("$GPGSV,3,2,09,05,10,005,44,06,11,006,45,07,01,007,46,08,02,008,47") +
                                      WithChecksum("$GPGSV,3,3,09,09,03,009,48"));
    bench.port.written.clear();
    int32_t error = -1;
    // With no satellites the sentence ends after the count 00, without empty groups for the four
    // places.
    bench.device->SendGSV(1, 1, 0, {}, {}, {}, {}, error);             // no satellite table
    EXPECT_EQ(bench.port.written, WithChecksum("$GPGSV,1,1,00"));
}

TEST(CNavMsgRouteOutput, ClosedOrGarminDeviceWritesNothing)
{
    OutputBench bench;
    CNavMsgRouteOutput& output = *bench.device;
    EXPECT_EQ(output.NameLength, 6);
    EXPECT_TRUE(output.EnableAPB && output.EnableXTE && !output.AutopilotAttached);
    int32_t error = -1;
    // The device is still open here, so the refusal comes from the protocol alone. Going back to
    // NMEA before the close below makes sure the second refusal has the closed state as its only
    // cause.
    output.SetProtocol(kNavMsgProtocolGarmin);
    output.SendXTE(kSenderXteMetres, error);
    EXPECT_EQ(error, ErrNavNotSupported);
    output.SetProtocol(kNavMsgProtocolNMEA0183);
    output.Close(0);
    output.SendXTE(kSenderXteMetres, error);
    EXPECT_EQ(error, ErrNavDeviceNotOpened);
    // Checked once at the end, so it covers both refused sends.
    EXPECT_EQ(bench.port.written, "");
}

TEST(CNavMsgDataOutput, CreateListsTheDeviceWithTheManager)
{
    ScopedLibrary library;
    CNavMsgDeviceManager manager;
    // Create hands the device to the manager and returns a plain pointer for use; deleting it here
    // as well would free it twice.
    CNavMsgDataOutput* output = CNavMsgDataOutput::Create(&manager);
    ASSERT_EQ(manager.Devices().size(), 1U);
    EXPECT_EQ(manager.Devices().front(), output);
    EXPECT_EQ(output->Kind(), kNavMsgDeviceDataOutput);
    EXPECT_TRUE(output->EnableGSA && output->EnableGSV && output->EnableHDG && output->EnableHDM &&
                output->EnableHDT && output->EnableRMB && output->EnableRMC);
    EXPECT_FALSE(output->IsProtocolSupported(kNavMsgProtocolGarmin));
}                                                      // the manager deletes it

}  // namespace

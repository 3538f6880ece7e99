/*
 * Drives an NMEA protocol object from both sides and checks who sees a sentence, in what order,
 * and what is written out. Incoming text goes through the fake port to the protocol, then to
 * running transfers, the monitor and the devices, and they record their turn in one shared log
 * that the tests compare as a list. The fixture creates the host on the fake port after the
 * protocol's maker is installed. Devices are attached later, since a device needs the host before
 * it can open.
 */
#include "NMEATestSupport.h"

#include "QvLibC/NavMsg/NMEA/QvNMEAProtocol.h"
#include "QvLibC/NavMsg/QvNavMsgDevice.h"
#include "QvLibC/NavMsg/QvNavMsgHost.h"
#include "tests/NavMsg/support/FakeNavMsgLink.h"
#include "tests/NavMsg/support/ScopedNavMsgProtocols.h"
#include "tests/support/ExceptionMessage.h"
#include "tests/support/ScopedLibrary.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

namespace {

using Log = std::vector<std::string>;

// Adds "name.handle" and "name.callback" to a log owned by the fixture, so that log must outlive
// the device.
class LoggingDevice : public CNavMsgDevice {
public:
    LoggingDevice(Log& log, std::string name, std::initializer_list<uint32_t> formatters)
        : CNavMsgDevice(nullptr, kNavMsgDeviceGPS), m_log(log), m_name(std::move(name))
    {
        // An empty list registers no formatter; tests that just send or create transfers pass one.
        for (uint32_t f : formatters) AcceptSentence(f);
        // The callback is bound to this object's address. The fixture holds devices through
        // unique_ptr, so the address stays put when its vector grows.
        OnPacket = PacketCallback::Bind<&LoggingDevice::OnCallback>(*this);
    }
    bool IsProtocolSupported(int32_t protocolId) override { return protocolId == kNavMsgProtocolNMEA0183; }
    void HandlePacket(const CNMEAPacket&) override { m_log.push_back(m_name + ".handle"); }

private:
    void OnCallback(CNavMsgDevice* device, const CNMEAPacket*)
    {
        EXPECT_EQ(device, this);
        EXPECT_TRUE(device->ReceivedSinceWatch());          // notified before the handler
        m_log.push_back(m_name + ".callback");
    }
    Log& m_log;
    std::string m_name;
};

// A running transfer that takes the sentences of one formatter.
class TakingTransfer : public CNavMsgTransfer {
public:
    TakingTransfer(CNavMsgDevice* device, Log& log, std::string name, uint32_t takes)
        : CNavMsgTransfer(device), m_log(log), m_name(std::move(name)), m_takes(takes)
    {
    }
    bool HandlePacket(const CNMEAPacket& packet) override
    {
        // Logged before the decision, so a refused sentence leaves an entry too.
        m_log.push_back(m_name + ".offered");
        // True ends the dispatch: neither the remaining transfers nor the monitor nor a device
        // sees the sentence.
        return packet.Formatter == m_takes;
    }

private:
    Log& m_log;
    std::string m_name;
    uint32_t m_takes;
};

class NMEAProtocolTest : public ::testing::Test {
protected:
    NMEAProtocolTest()
    {
        // The flag is static and keeps its value from one test to the next, so it is set again
        // here.
        s_connectAtOnce = true;
        host = new CNavMsgHost(nullptr, &port, kNavMsgProtocolNMEA0183);   // deleted with its last device
        // The cast is unchecked. It relies on m_nmea, a member and so constructed before this body
        // runs, having registered the NMEA maker.
        protocol = static_cast<CNMEAProtocol*>(host->Protocol());
        protocol->MonitorCallback = CNavMsgPacketObserver::Bind<&NMEAProtocolTest::OnMonitor>(*this);
    }
    // Devices go while the log, the port and the registered maker still exist, and the host goes
    // with the last of them.
    ~NMEAProtocolTest() override { devices.clear(); }

    // The reference returned stays valid after further calls, because the vector moves the
    // pointers and not the devices.
    LoggingDevice& Attach(std::string name, std::initializer_list<uint32_t> formatters)
    {
        devices.push_back(std::make_unique<LoggingDevice>(log, std::move(name), formatters));
        devices.back()->SetHost(host);
        // Whether the device ends up open or still opening depends on s_connectAtOnce at this
        // moment: the connect transfer copies the flag when it is made.
        devices.back()->Open({}, {});
        return *devices.back();
    }
    void Feed(const std::string& text)
    {
        port.Deliver(reinterpret_cast<const uint8_t*>(text.data()), static_cast<int32_t>(text.size()), 1);
    }

    // Passed as a plain function pointer, so it has no fixture object to read; that is why the
    // flag it uses is static.
    static std::unique_ptr<CNavMsgTransfer> MakeConnect(CNavMsgDevice* device, CNMEAProtocol*)
    {
        return std::make_unique<FakeConnectTransfer>(device, s_connectAtOnce);
    }
    void OnMonitor(CNavMsgProtocol*, const CNMEAPacket*) { log.push_back("monitor"); }

    static inline bool s_connectAtOnce = true;
    // Declaration order matters: the library and the maker are set up before the port and torn
    // down after it, and the log outlives the devices that refer to it.
    ScopedLibrary m_library;
    ScopedNMEAProtocol m_nmea{&MakeConnect};
    Log log;
    FakeNavMsgPort port{nullptr};
    CNavMsgHost* host = nullptr;
    CNMEAProtocol* protocol = nullptr;
    std::vector<std::unique_ptr<LoggingDevice>> devices;
};

TEST_F(NMEAProtocolTest, DispatchOrder)
{
    LoggingDevice& gps = Attach("gps", {NMEAFormatterId("GGA"), NMEAFormatterId("RMC")});
    Attach("compass", {NMEAFormatterId("HDT")});
    Attach("second", {NMEAFormatterId("RMC")});
    ASSERT_EQ(gps.OpenState(), kNavMsgDeviceOpen);
    // Added first but offered last: transfers are asked newest first, hence t2 before t1 in the
    // log.
    protocol->Transfers().Add(std::make_unique<TakingTransfer>(&gps, log, "t1", NMEAFormatterId("WPL")));
    protocol->Transfers().Add(std::make_unique<TakingTransfer>(&gps, log, "t2", NMEAFormatterId("RTE")));

    Feed(WithChecksum("$GPRMC,1,A"));
    // Both transfers refuse RMC, so it goes on to the monitor and then to the devices, newest
    // first. The compass did not register RMC and leaves no entry. Each device runs its handler
    // before its callback.
    EXPECT_EQ(log, (Log{"t2.offered", "t1.offered", "monitor", "second.handle", "second.callback", "gps.handle",
                        "gps.callback"}));
    log.clear();
    Feed(WithChecksum("$GPWPL,1"));                          // taken by the first transfer
    EXPECT_EQ(log, (Log{"t2.offered", "t1.offered"}));
    log.clear();
    std::string bad = WithChecksum("$GPRMC,1,A");
    // Counting back over CR and LF, this is the second checksum digit. Swapping it for another
    // valid digit keeps the sentence well formed, so the checksum value is the one thing wrong.
    bad[bad.size() - 3] = bad[bad.size() - 3] == '0' ? '1' : '0';
    Feed(bad);                                               // wrong checksum: nobody
    // The receiver does deliver such a packet, flagged as a checksum error; the protocol discards
    // it ahead of the transfers and the monitor.
    EXPECT_TRUE(log.empty());
}

TEST_F(NMEAProtocolTest, OnlyOpenDevicesThatAcceptTheSentence)
{
    // Holds the first device in the opening state; the flag goes back to true before the next two
    // attach.
    s_connectAtOnce = false;
    LoggingDevice& opening = Attach("opening", {NMEAFormatterId("GGA")});
    s_connectAtOnce = true;
    LoggingDevice& filtered = Attach("filtered", {NMEAFormatterId("GGA")});
    filtered.TalkerFilter = NMEATalkerId("GP");
    LoggingDevice& any = Attach("any", {NMEAFormatterId("GGA")});
    ASSERT_EQ(opening.OpenState(), kNavMsgDeviceOpening);

    Feed(WithChecksum("$IIGGA,1"));
    // The talker II fails the GP filter of "filtered", and "opening" is not open yet, so one
    // device is left. The monitor is independent of both conditions.
    EXPECT_EQ(log, (Log{"monitor", "any.handle", "any.callback"}));
    EXPECT_FALSE(opening.ReceivedSinceWatch());
    log.clear();
    Feed(WithChecksum("$GPECQ,GGA"));                        // a query: no device
    EXPECT_EQ(log, (Log{"monitor"}));
    log.clear();
    Feed(WithChecksum("$PGRMZ,1,f"));                        // proprietary: manufacturer filter 0
    // No device registered GRM and the talker is "P", yet both open devices get it: for
    // proprietary sentences the manufacturer filter decides, not the formatter list or the talker
    // filter, and 0 lets all manufacturers through.
    EXPECT_EQ(log, (Log{"monitor", "any.handle", "any.callback", "filtered.handle", "filtered.callback"}));
    log.clear();
    // GRM no longer matches for this device, while "filtered" keeps its 0 and still receives.
    any.ManufacturerFilter = NMEAFormatterId("SRF");
    Feed(WithChecksum("$PGRMZ,1,f"));
    EXPECT_EQ(log, (Log{"monitor", "filtered.handle", "filtered.callback"}));
}

TEST_F(NMEAProtocolTest, SendPacketWritesTheRenderedSentence)
{
    Attach("output", {});
    CNMEAPacket packet;
    packet.Talker = NMEATalkerId("GP");
    packet.Formatter = NMEAFormatterId("HDT");
    packet.Fields = MakeFields({"1.0", "T"});
    int sent = 0;
    auto countSent = [&sent](CNavMsgProtocol*, const CNMEAPacket*) { ++sent; };
    protocol->SentPacketObserver = CNavMsgPacketObserver::To(countSent);
    uint8_t checksum = 0;
    protocol->SendPacket(packet, NMEAChecksumMode::Normal, &checksum);
    EXPECT_EQ(port.written, WithChecksum("$GPHDT,1.0,T"));
    EXPECT_EQ(checksum, NMEAChecksumOf("$GPHDT,1.0,T"));
    EXPECT_EQ(sent, 1);

    // With 7 characters before the field and 5 for checksum and line end, this makes a sentence of
    // 92 characters, which SendPacket refuses by throwing.
    packet.Fields = MakeFields({std::string(80, 'A')});
    EXPECT_NE(ExceptionMessageOf([&] { protocol->SendPacket(packet, NMEAChecksumMode::Normal, nullptr); }),
              "(no exception)");
    // The port appends what it is given, so an unchanged text shows that not even part of the long
    // sentence went out.
    EXPECT_EQ(port.written, WithChecksum("$GPHDT,1.0,T"));
    EXPECT_EQ(sent, 1);
}

TEST_F(NMEAProtocolTest, DeviceSendsThroughItsPortOnlyWhenOpen)
{
    LoggingDevice& device = Attach("output", {});
    CNMEAPacket packet;
    packet.Talker = NMEATalkerId("GP");
    packet.Formatter = NMEAFormatterId("HDT");
    packet.Fields = MakeFields({"2.0", "T"});
    // Starts at a value that is not ErrNone, so the check below proves that the call set it.
    int32_t error = -1;
    device.SendNMEAPacket(packet, error);
    EXPECT_EQ(error, ErrNone);
    EXPECT_EQ(port.written, WithChecksum("$GPHDT,2.0,T"));
    device.Close(0);
    device.SendNMEAPacket(packet, error);
    // A closed device reports through the error argument instead of throwing, and writes nothing.
    EXPECT_EQ(error, ErrNavDeviceNotOpened);
    EXPECT_EQ(port.written, WithChecksum("$GPHDT,2.0,T"));
}

TEST_F(NMEAProtocolTest, TransferCreateByBrand)
{
    LoggingDevice& device = Attach("gps", {});
    // A brand without a case gives a different message from a known brand whose maker is absent,
    // as with brand 2 below. Both texts are compared whole, spelling included.
    device.SetBrand(7);
    EXPECT_EQ(ExceptionMessageOf([&] { protocol->TransferCreate(&device); }),
              "CNMEAProtocol::TransferCreate: unknwon case");
    device.SetBrand(3);
    EXPECT_NE(protocol->TransferCreate(&device), nullptr);
    device.SetBrand(2);
    // Setting a maker returns the previous one, and null removes it. The makers outlive this test,
    // so the old one is kept for restoring.
    const CNMEAProtocol::TransferMaker furuno = CNMEAProtocol::SetTransferMaker(NMEATransferKind::Furuno, nullptr);
    EXPECT_EQ(ExceptionMessageOf([&] { protocol->TransferCreate(&device); }),
              "CNMEAProtocol::TransferCreate: no transfer for this device");
    // Reached even when the check above fails, because EXPECT does not leave the function.
    CNMEAProtocol::SetTransferMaker(NMEATransferKind::Furuno, furuno);
}

} // namespace

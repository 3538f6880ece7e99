// CNavMsgSerialPort and CNavMsgSerialSettings: settings in the registry,
// snapshots saved and restored, and the road of received bytes from a pty
// to the NMEA log and the host's protocol on the user-interface thread.
#include "QvLibC/Base/QvErrors.h"
#include "QvLibC/Base/QvMemoryStream.h"
#include "QvLibC/Base/QvRegistry.h"
#include "QvLibC/NavMsg/QvNavMsgSerialPort.h"
#include "QvLibC/NavMsg/QvNavMsgSerialSettings.h"
#include "tests/NavMsg/support/FakeNavMsgLink.h"
#include "tests/NavMsg/support/PseudoTerminal.h"
#include "tests/NavMsg/support/TestDevice.h"
#include "tests/support/ExceptionMessage.h"
#include "tests/support/ScopedLibrary.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

// Tests serial port settings and the port itself against the registry and a pseudo-terminal.
// Settings load from and save to one registry key, where texts stand for the flow control, parity
// and stop bit codes. The port keeps snapshots of its settings and restores them only while
// closed. Received bytes arrive through the message loop, so tests must pump messages until the
// log, the protocol or the event callback has seen them.
constexpr const char* kSerialSettingsKey = "Software\\Vaerlo\\Vaerlo 4R Mobile\\GPS";

// Stores one number under the test key, creating the key when needed. A failed ASSERT leaves only
// this helper: the calling test is marked as failed but goes on.
void WriteSettingDword(const char* name, uint32_t value)
{
    HKEY key = 0;
    int32_t error = -1;
    RegCreateKeyChecked(HKEY_CURRENT_USER, kSerialSettingsKey, true, key, error);
    ASSERT_EQ(error, ErrNone);
    RegSetValueChecked(key, name, &value, 4, REG_DWORD, error);
    // Closed before the result is checked, because a failing ASSERT returns at once and would
    // leave the key open.
    RegCloseKey(key);
    ASSERT_EQ(error, ErrNone);
}

void WriteSettingText(const char* name, const char* text)
{
    HKEY key = 0;
    int32_t error = -1;
    RegCreateKeyChecked(HKEY_CURRENT_USER, kSerialSettingsKey, true, key, error);
    ASSERT_EQ(error, ErrNone);
    RegWriteStringValue(name, text, error, key);
    ASSERT_EQ(error, ErrNone);
}

class CNavMsgSerialSettingsTest : public ::testing::Test {
protected:
    ScopedLibrary m_library;
};

TEST_F(CNavMsgSerialSettingsTest, OnlyABaudRateGivesTheDefaultsAndTheRegistryError)
{
    WriteSettingDword("BaudRate", 38400);
    CNavMsgSerialSettings settings;
    // These fields get values other than the defaults, so the checks below prove that Load resets
    // whatever the registry does not hold, and does not just leave the object alone.
    settings.DataBits = 5;
    settings.Parity = 2;
    settings.ErrorChar = 'x';
    int32_t error = -1;
    settings.Load(kSerialSettingsKey, error);
    EXPECT_EQ(error, ErrRegKeyNotFound);                   // "ParityErrorChar" is missing
    EXPECT_EQ(settings.BaudRate, 38400U);
    EXPECT_EQ(settings.DataBits, 8U);
    EXPECT_EQ(settings.FlowControl, 0);
    EXPECT_EQ(settings.Parity, 0);
    EXPECT_EQ(settings.StopBits, 0);
    EXPECT_EQ(settings.ErrorChar, 0);
    EXPECT_FALSE(settings.ReplaceOnParityError);
}

TEST_F(CNavMsgSerialSettingsTest, AMissingKeyGivesTheDefaultsAndTheKeyError)
{
    CNavMsgSerialSettings settings;
    // Differs from the default 4800, so the check shows the defaults are written even when the key
    // itself cannot be opened.
    settings.BaudRate = 9600;
    int32_t error = -1;
    settings.Load("Software\\Nobody", error);
    EXPECT_EQ(error, ErrRegKeyNotFound);
    EXPECT_EQ(settings.BaudRate, 4800U);
}

TEST_F(CNavMsgSerialSettingsTest, TextsLoadByTheirRules)
{
    struct Row {
        const char* name;
        const char* flow;
        const char* parity;
        const char* stop;
        int32_t flowCode, parityCode, stopCode;
    };
    // Texts are compared without regard to case but must otherwise match in full, and an unknown
    // or empty text gives code 0. Stop bit codes are not the number of bits: "1" is 0, "1.5" is 1
    // and "2" is 2. So "1.50" falls back to 0, which means one stop bit.
    const Row rows[] = {
        {"saved_off", "Off", "Off", "1", 0, 0, 0},
        {"other_case", "hARDWARE", "odd", "2", 1, 1, 2},
        {"software_mark", "Software", "MARK", "1.5", 2, 3, 1},
        {"space", "none", "Space", "1.50", 0, 4, 0},                // "1.50" is not "1.5"
        {"unknown_texts", "RTS", "parity", "one", 0, 0, 0},
        {"even", "", "EVEN", "", 0, 2, 0},
    };
    // Each row overwrites all three texts under the same key, so nothing of the row before is
    // left. The error is not compared: the rows are about the three codes.
    for (const Row& row : rows) {
        SCOPED_TRACE(row.name);
        WriteSettingText("FlowControl", row.flow);
        WriteSettingText("Parity", row.parity);
        WriteSettingText("StopBits", row.stop);
        CNavMsgSerialSettings settings;
        int32_t error = -1;
        settings.Load(kSerialSettingsKey, error);
        EXPECT_EQ(settings.FlowControl, row.flowCode);
        EXPECT_EQ(settings.Parity, row.parityCode);
        EXPECT_EQ(settings.StopBits, row.stopCode);
    }
}

TEST_F(CNavMsgSerialSettingsTest, SaveWritesTheTableAndLoadsBack)
{
    CNavMsgSerialSettings saved;
    saved.BaudRate = 115200;
    saved.DataBits = 7;
    saved.FlowControl = 0;
    saved.Parity = 0;
    saved.StopBits = 0;
    saved.ErrorChar = '?';
    saved.ReplaceOnParityError = true;
    int32_t error = -1;
    saved.Save(kSerialSettingsKey, error);
    ASSERT_EQ(error, ErrNone);
    // The fallback "-" is a text Save does not write here, so a value that was not stored cannot
    // pass as the right one.
    EXPECT_EQ(RegReadUserString(kSerialSettingsKey, "FlowControl", "-"), "Off");
    EXPECT_EQ(RegReadUserString(kSerialSettingsKey, "Parity", "-"), "Off");
    EXPECT_EQ(RegReadUserString(kSerialSettingsKey, "StopBits", "-"), "1");
    EXPECT_EQ(RegReadUserInteger(kSerialSettingsKey, "BaudRate", 0), 115200);
    EXPECT_TRUE(RegReadUserBool(kSerialSettingsKey, "ParityReplaceOnError", false));

    // A fresh object, so that equal values can only have come through the registry.
    CNavMsgSerialSettings loaded;
    loaded.Load(kSerialSettingsKey, error);
    EXPECT_EQ(error, ErrNone);
    EXPECT_EQ(loaded.BaudRate, 115200U);
    EXPECT_EQ(loaded.DataBits, 7U);
    EXPECT_EQ(loaded.ErrorChar, '?');
    EXPECT_TRUE(loaded.ReplaceOnParityError);

    // Stop bit codes run from 0 to 2. Load turns unknown texts into a default, but Save has no
    // text for an unknown code and throws.
    saved.StopBits = 3;
    EXPECT_EQ(ExceptionMessageOf([&] { saved.Save(kSerialSettingsKey, error); }), "unknown case");
}

// A snapshot of some other port kind.
class OtherSettings : public CNavMsgPortSettings {
public:
    // Answers for the simulator class alone, which is what makes a serial port refuse this
    // snapshot.
    bool IsPortClass(int32_t portClass) const override { return portClass == kNavMsgPortClassSimulator; }
    int32_t GetPortClass() const override { return kNavMsgPortClassSimulator; }
};

class CNavMsgSerialPortTest : public ::testing::Test {
protected:
    // The checks stand here and not in a constructor because ASSERT returns from the function,
    // which a constructor does not allow. The name has to be registered before a test opens the
    // port.
    void SetUp() override
    {
        ASSERT_TRUE(m_pty.Ok());
        m_pty.Register("COM1:");
    }

    ScopedLibrary m_library;
    PseudoTerminal m_pty;
    // Declared last and so destroyed first: the port is gone before the terminal it reads from. It
    // has no manager, so the tests attach hosts by hand.
    CNavMsgSerialPort m_port{nullptr, "COM1:", "COM1:", 1, true};
};

TEST_F(CNavMsgSerialPortTest, SnapshotsRestoreIntoAClosedPortOnly)
{
    m_port.SerialPort().BaudRate = 9600;
    // Puts a copy of the current settings on a stack; RestoreSettings takes it off again, which
    // brings 9600 back and leaves the count at 0.
    m_port.SaveSettings();
    m_port.SerialPort().BaudRate = 38400;
    int32_t error = -1;
    m_port.RestoreSettings(error);
    EXPECT_EQ(error, ErrNone);
    EXPECT_EQ(m_port.SerialPort().BaudRate, 9600U);
    EXPECT_EQ(m_port.SavedSettingsCount(), 0);

    ASSERT_TRUE(m_port.OpenForHost({}, nullptr));
    m_port.SaveSettings();
    m_port.SerialPort().BaudRate = 4800;
    // The port is open, so the saved 9600 is not applied and 4800 stays. The snapshot is used up
    // even so: a caller cannot close the port and try the same restore again.
    m_port.RestoreSettings(error);
    EXPECT_EQ(error, ErrNavPortOpened);
    EXPECT_EQ(m_port.SerialPort().BaudRate, 4800U);
    EXPECT_EQ(m_port.SavedSettingsCount(), 0);             // consumed all the same
    // Closed first, so that the refusal below is about the class of the settings and not about an
    // open port.
    m_port.CloseForHost();

    OtherSettings other;
    m_port.ApplySettings(other, error);
    EXPECT_EQ(error, ErrNavPortClassMismatch);
}

TEST_F(CNavMsgSerialPortTest, ReceivedBlocksReachTheLogAndTheHostProtocol)
{
    ScopedFakeProtocols protocols;
    auto log = std::make_unique<CMemoryStream>();
    CMemoryStream* logView = log.get();
    m_port.SetLogStream(std::move(log));
    // No device is attached to this host, so nothing else deletes it; the test does so itself at
    // the end.
    CNavMsgHost* host = new CNavMsgHost(nullptr, &m_port, kNavMsgProtocolNMEA0183);
    auto* protocol = static_cast<FakeProtocol*>(host->Protocol());
    ASSERT_TRUE(m_port.OpenForHost({}, host));

    std::string sent;
    for (int i = 0; i < 20; ++i) sent += "$GPGLL,5222.500,N,00453.250,E,123519,A,A*4D\r\n";
    m_pty.Send(sent);
    // Waits for the full length, because the text may arrive in several blocks, and the log is
    // read only after the last of them has come through.
    ASSERT_TRUE(PumpUntil([&] { return protocol->Receiving->received.size() >= sent.size(); }));
    EXPECT_EQ(protocol->Receiving->received, sent);

    // One record per block as read: 8-byte stamp, 4-byte length, at most 256 bytes.
    const uint8_t* record = logView->Memory();
    const uint8_t* end = record + logView->GetSize();
    std::string logged;
    int records = 0;
    // Walks the records by their own lengths. A header needs 12 whole bytes, and the check after
    // the loop shows that no partial record is left at the end.
    while (record + 12 <= end) {
        // The length is stored lowest byte first. The top byte is cast before the shift, since a
        // byte of 0x80 or more moved up by 24 would not fit a signed int.
        const uint32_t length = record[8] | record[9] << 8 | record[10] << 16 | static_cast<uint32_t>(record[11]) << 24;
        ASSERT_GT(length, 0U);
        ASSERT_LE(length, 256U);
        ASSERT_LE(record + 12 + length, end);
        logged.append(reinterpret_cast<const char*>(record + 12), length);
        record += 12 + length;
        ++records;
    }
    EXPECT_EQ(record, end);
    EXPECT_EQ(logged, sent);
    // Three records of 256 bytes hold 768 at most, less than the text sent, so at least four are
    // needed. The exact number depends on how the reads fall.
    EXPECT_GE(records, 4);                                 // 920 bytes

    // The protocol writes through the port.
    m_port.Write(reinterpret_cast<const uint8_t*>("$GPHDT,1.0,T\r\n"), 14);
    // 14 counts the twelve visible characters plus carriage return and line feed.
    EXPECT_EQ(m_pty.Receive(14), "$GPHDT,1.0,T\r\n");
    delete host;                                           // closes the port
    EXPECT_FALSE(m_port.IsOpen());
    EXPECT_EQ(m_port.SerialPort().OpenMode(), SerialPortMode::Closed);
}

TEST_F(CNavMsgSerialPortTest, AReadFailureClosesTheHostsDevicesAndReachesThePortEventCallback)
{
    ScopedFakeProtocols protocols;
    struct Events {
        std::vector<std::pair<int32_t, int>> seen;
        void Record(CNavMsgPort*, int32_t error, uint8_t openFailed, CException*) { seen.emplace_back(error, openFailed); }
    } events;
    TestDevice device(nullptr);
    // Attached by hand as there is no manager; the host then lives until its last device leaves.
    device.SetHost(new CNavMsgHost(nullptr, &m_port, kNavMsgProtocolNMEA0183));
    device.OpenRecorded();                                 // opens the port for the host
    ASSERT_TRUE(m_port.IsOpen());
    m_port.PortEventCallback = CNavMsgPortEventCallback::Bind<&Events::Record>(events);
    // With both ends of the terminal closed the port's next read fails, which starts the error
    // report.
    m_pty.CloseBoth();
    // The device closes inside the failure report, and with it the port.
    ASSERT_TRUE(PumpUntil([&] { return !events.seen.empty(); }));
    EXPECT_EQ(events.seen, (std::vector<std::pair<int32_t, int>>{{ErrDeviceRead, 0}}));
    // The device was open (state 2) and sees the general port error, while the port's own callback
    // above gets ErrDeviceRead.
    EXPECT_EQ(device.events, (std::vector<std::string>{"opened", "closed 2 " + std::to_string(ErrNavPortError)}));
    EXPECT_FALSE(m_port.IsOpen());
    EXPECT_EQ(m_port.SerialPort().OpenMode(), SerialPortMode::Closed);
    // Handles messages still waiting after the failure while the host exists, before the detach
    // below deletes it.
    PumpQueuedMessages();
    device.SetHost(nullptr);                               // the last device: the host goes
    EXPECT_EQ(m_port.Host(), nullptr);
}

} // namespace

// AtSeaFixture.h: the whole main window at sea on the headless display,
// its GPS on a pseudo-terminal ("COM1:") fed with a real receiver's log one
// sentence at a time; the log's position sentences and their companions
// read from tests/fixtures/nmea/ with the positions they state.
#pragma once

#include "handheld/common/Vaerlo4Settings.h"
#include "handheld/wnd/MainWindow.h"

#include "QvLibC/Nav/QvNavBoat.h"
#include "QvLibC/NavMsg/QvNavMsgDevice.h"
#include "QvLibC/NavMsg/QvNavMsgGPS.h"
#include "tests/NavMsg/support/PseudoTerminal.h"
#include "tests/handheld/ProgramWindow.h"
#include "tests/handheld/SerialFormsFixture.h"
#include "tests/support/NMEASentencePositions.h"

#include <gtest/gtest.h>

#include <charconv>
#include <cstdint>
#include <fstream>
#include <functional>
#include <optional>
#include <string>
#include <vector>

// A receiver's log as the GPS takes it: its position sentences and their
// companions, checksums right, each ended by CR LF; the positions the log
// states (decoded here from the texts, the outside truth a track is held to).
struct ReceiverLog {
    std::vector<std::string> sentences;
    std::vector<CGeoPos> positions;
};

// `name` below tests/fixtures/nmea/ ("receivers/...", "instruments/...").
inline ReceiverLog ReadReceiverLog(const char* name)
{
    std::ifstream file(std::string(QV_SOURCE_DIR) + "/tests/fixtures/nmea/" + name);
    ReceiverLog log;
    std::string line;
    while (std::getline(file, line)) {
        if (!line.empty() && line.back() == '\r') line.pop_back();
        if (line.size() < 10 || line[0] != '$' || line.find('*') == std::string::npos) continue;
        const std::string formatter = line.substr(3, 3);
        if (formatter != "RMC" && formatter != "GGA" && formatter != "GLL" && formatter != "VTG" &&
            formatter != "GSA")
            continue;
        uint8_t sum = 0;
        const std::size_t star = line.find('*');
        for (std::size_t i = 1; i < star; ++i) sum ^= static_cast<uint8_t>(line[i]);
        unsigned given = 0;
        if (star + 3 > line.size() || std::from_chars(line.data() + star + 1, line.data() + star + 3, given, 16).ec !=
                                          std::errc() ||
            given != sum)
            continue;
        if (const std::optional<CGeoPos> p = NMEASentencePosition(line)) log.positions.push_back(*p);
        log.sentences.push_back(line + "\r\n");
    }
    return log;
}

// "$<body>*<checksum>" and CR LF.
inline std::string AtSeaSentence(const std::string& body)
{
    uint8_t sum = 0;
    for (const char c : body) sum ^= static_cast<uint8_t>(c);
    static constexpr char kHex[] = "0123456789ABCDEF";
    return "$" + body + "*" + kHex[sum >> 4] + kHex[sum & 0xF] + "\r\n";
}

class AtSeaFixture : public SerialFormsFixture {
protected:
    AtSeaFixture() { SetSerialPorts({1}); }
    ~AtSeaFixture() override
    {
        if (m_window != nullptr && m_window->Boat().GPS() != nullptr) m_window->Boat().GPS()->OnPacket = {};
    }

    // The main window shown, with the stored settings given first (and any
    // more a test stores).
    CMainWindow& Show(int32_t port, bool open, bool simulator = false,
                      const std::function<void(CSettings&)>& moreSettings = {})
    {
        {
            CSettings stored(*m_registry);
            stored.SetPort(port);
            stored.SetBaudrate(4800);
            stored.SetOpen(open);
            stored.SetSimulatorOn(simulator);
            if (moreSettings) moreSettings(stored);
        }
        m_window = ProgramWindow(CStr(kProgramName));
        m_window->SetVisible(true);
        PumpQueuedMessages();
        return *m_window;
    }
    // Starts the GPS on COM1 and counts the sentences it handles.
    void StartGPS()
    {
        m_window->StartCommunication();
        ASSERT_TRUE(PumpUntil([&] { return m_window->Boat().GetState() == CNavBoat::Running; }, 5000));
        m_window->Boat().GPS()->OnPacket = CNavMsgDevice::PacketCallback::Bind<&AtSeaFixture::CountHandled>(*this);
    }
    void CountHandled(CNavMsgDevice*, const CNMEAPacket*) { ++m_handled; }
    // One sentence at a time, each handled before the next goes (so that
    // each arrives with its own stamp).
    void Send(const std::string& sentence)
    {
        const int before = m_handled;
        m_pty.Send(sentence);
        ASSERT_TRUE(PumpUntil([&] { return m_handled > before; }, 5000)) << sentence;
    }

    ProgramWindow m_window;
    int m_handled = 0;
};

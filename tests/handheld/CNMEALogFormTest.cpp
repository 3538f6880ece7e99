// The NMEA log form: received bytes made into lines (CR ends a line, the LF
// of a CR LF is dropped, other control characters and bytes from 128 up
// show as "?", 126 characters at most, 501 lines kept), saving the lines
// shown to "NMEA Log.txt" (replaced whole; a failed save says so and keeps
// the old log), and capture on the GPS port of a running main window fed
// with a real receiver's output (GPSD's logs, tests/fixtures/nmea) through a
// pseudo-terminal, ended when the form closes.
#include "handheld/wnd/NMEALogForm.h"

#include "handheld/wnd/GPSMenu.h"
#include "handheld/wnd/MainWindow.h"
#include "handheld/wnd/NavigationProgram.h"

#include "QvLibC/Base/QvErrors.h"
#include "QvLibC/Base/QvProgramInfo.h"
#include "QvLibC/Nav/QvNavBoat.h"
#include "QvLibC/NavMsg/QvNavMsgPort.h"
#include "QvLibC/NavMsg/QvNavMsgSerialPort.h"
#include "QvLibC/UI/QvButton.h"
#include "QvLibC/UI/QvMessageDialog.h"
#include "QvLibC/UI/QvTextList.h"
#include "platform/Files.h"
#include "tests/NavMsg/support/PseudoTerminal.h"
#include "tests/UI/DialogBench.h"
#include "tests/handheld/MainWindowFixture.h"

#include <gtest/gtest.h>

#include <array>
#include <filesystem>
#include <fstream>
#include <initializer_list>
#include <memory>
#include <sstream>
#include <string>
#include <string_view>
#include <vector>

namespace {

constexpr const char* kNMEALogTestFolder = "\\Program Files\\Vaerlo 4R Mobile\\";

// The pieces one after the other (appended: g++ 12 at -O3 warns falsely on
// chains of + with literals).
std::string NMEALogJoin(std::initializer_list<std::string_view> pieces)
{
    std::string joined;
    for (const std::string_view piece : pieces) joined.append(piece);
    return joined;
}

std::vector<std::string> NMEALogLines(const CNMEALogForm& form)
{
    std::vector<std::string> lines;
    for (int32_t i = 0; i < form.List()->LineCount(); ++i) lines.emplace_back(form.List()->Line(i).View());
    return lines;
}

void NMEALogFeed(CNMEALogForm& form, const std::string& bytes)
{
    form.Receive(nullptr, reinterpret_cast<const uint8_t*>(bytes.data()), static_cast<int32_t>(bytes.size()), 0);
}

// The sentences of the log's first second, comment lines skipped, without
// their line ends.
std::vector<std::string> NMEALogSentencesOf(const char* logName, std::size_t count)
{
    std::ifstream log(NMEALogJoin({QV_SOURCE_DIR, "/tests/fixtures/nmea/receivers/", logName}));
    std::vector<std::string> sentences;
    std::string line;
    while (sentences.size() < count && std::getline(log, line)) {
        if (line.empty() || line[0] == '#') continue;
        if (line.back() == '\r') line.pop_back();
        sentences.push_back(line);
    }
    return sentences;
}

// A toolkit with the program folder in the device root and the program
// information naming it.
class CNMEALogFormTest : public ::testing::Test {
protected:
    CNMEALogFormTest()
    {
        std::filesystem::create_directories(FolderHost());
        m_info = std::make_unique<CProgramInfo>("", CStr("Vaerlo 4R Mobile"), 0x04000700u, CStr(kNMEALogTestFolder),
                                                CStr("Vaerlo 4R Mobile"), 0.0);
        GlobalProgramInfo = m_info.get();
    }
    ~CNMEALogFormTest() override
    {
        platform::SetFileFaultHook(nullptr, nullptr);
        GlobalProgramInfo = nullptr;
    }

    std::string FolderHost() const { return m_bench.Toolkit().Device().Host("Program Files/Vaerlo 4R Mobile"); }
    std::string LogHost() const { return NMEALogJoin({FolderHost(), "/NMEA Log.txt"}); }
    std::string ReadLog() const
    {
        std::ifstream file(LogHost(), std::ios::binary);
        std::ostringstream text;
        text << file.rdbuf();
        return text.str();
    }
    std::vector<std::string> FolderEntries() const
    {
        std::vector<std::string> names;
        for (const auto& entry : std::filesystem::directory_iterator(FolderHost()))
            names.push_back(entry.path().filename().string());
        return names;
    }
    // Taps Save; a message that opens is answered with OK and its text kept.
    std::string SaveAndTakeMessage(CNMEALogForm& form)
    {
        std::string message;
        DialogScript script;
        script.Then([&] { m_bench.QueueTap(DialogBench::CentreOf(*form.SaveButton())); });
        script.Then([&] {
            if (auto* dialog = dynamic_cast<CMessageDialog*>(ActiveWindow)) {
                message = NMEALogJoin({dialog->Caption().View(), "|", dialog->Text().View()});
                dialog->ModalResult = kModalOK;
            }
        });
        script.Start();
        PumpQueuedMessages();
        return message;
    }

    DialogBench m_bench{ScreenShape{240, 320, 96}, GUIPictures::Missing};
    std::unique_ptr<CProgramInfo> m_info;
};

struct NMEALogRow {
    const char* name;
    std::vector<std::string> blocks;       // as the port hands them over
    std::vector<std::string> lines;
    std::string pending;
};

TEST_F(CNMEALogFormTest, ReceivedBytesBecomeLines)
{
    const std::string gga = "$GPGGA,093802,5213.1439,N,02100.6511,E,2,10,0.9,137.2,M,36.2,M,,*43";
    const NMEALogRow rows[] = {
        {"a sentence and CR LF: one line without them", {NMEALogJoin({gga, "\r\n"})}, {gga}, ""},
        {"CR LF split between two blocks", {"$GPGLL\r", "\n$GP"}, {"$GPGLL"}, "$GP"},
        {"a lone LF is a ?", {"AB\nC"}, {}, "AB?C"},
        {"LF before CR", {"\n\r"}, {"?"}, ""},
        {"tab and other controls", {"\t\x01\x1f "}, {}, "??? "},
        {"bytes from 128 up", {"A\x80\xA0\xFF" "B\r"}, {"A???B"}, ""},
        {"two CRs: an empty line", {"A\r\r"}, {"A", ""}, ""},
        {"300 printable bytes: 126, 126 and 48 pending",
         {std::string(300, 'x')},
         {std::string(126, 'x'), std::string(126, 'x')},
         std::string(48, 'x')},
        {"126 then CR: the full line, then an empty one", {NMEALogJoin({std::string(126, 'y'), "\r"})}, {std::string(126, 'y'), ""}, ""},
    };
    for (const NMEALogRow& row : rows) {
        SCOPED_TRACE(row.name);
        CNMEALogForm form(GetLanguageString(kNMEALogCaption), nullptr, nullptr, CNMEALogForm::NoModalLoop{});
        for (const std::string& block : row.blocks) NMEALogFeed(form, block);
        EXPECT_EQ(NMEALogLines(form), row.lines);
        EXPECT_EQ(std::string(form.CurrentLine().View()), row.pending);
    }
}

TEST_F(CNMEALogFormTest, SixHundredLinesKeepTheNewest501)
{
    CNMEALogForm form(GetLanguageString(kNMEALogCaption), nullptr, nullptr, CNMEALogForm::NoModalLoop{});
    for (int i = 0; i < 600; ++i) NMEALogFeed(form, NMEALogJoin({"L", std::to_string(i), "\r\n"}));
    ASSERT_EQ(form.List()->LineCount(), 501);
    EXPECT_EQ(form.List()->Line(0), "L99");
    EXPECT_EQ(form.List()->Line(500), "L599");
}

// A cleared form is a form just built: no line, nothing pending, and an LF
// first after the clear is no longer the LF of the CR before it. The list
// keeps its place in the laid-out form.
TEST_F(CNMEALogFormTest, ClearLinesLeavesTheFormAsJustBuilt)
{
    CNMEALogForm form(GetLanguageString(kNMEALogCaption), nullptr, nullptr, CNMEALogForm::NoModalLoop{});
    form.SetVisible(true);
    PumpQueuedMessages();
    const CControl* panel = form.List()->GetParent();
    ASSERT_NE(panel, nullptr);
    const auto boundsOfList = [&form] {
        const CTextList& list = *form.List();
        return std::array<int32_t, 4>{list.Left(), list.Top(), list.Width(), list.Height()};
    };
    const std::array<int32_t, 4> bounds = boundsOfList();
    for (int i = 0; i < 600; ++i) NMEALogFeed(form, NMEALogJoin({"$GPGGA,", std::string(i % 120, 'x'), "\r\n"}));
    NMEALogFeed(form, "pending");

    form.ClearLines();
    EXPECT_EQ(form.List()->LineCount(), 0);
    EXPECT_EQ(form.List()->TextWidth(), 0);
    EXPECT_EQ(std::string(form.CurrentLine().View()), "");
    EXPECT_EQ(form.List()->GetParent(), panel);
    EXPECT_EQ(boundsOfList(), bounds);

    NMEALogFeed(form, "A\r");
    form.ClearLines();
    NMEALogFeed(form, "\nB\r");
    EXPECT_EQ(NMEALogLines(form), std::vector<std::string>{"?B"});
}

TEST_F(CNMEALogFormTest, SavingTwiceReplacesTheFileAndLeavesThePendingTextOut)
{
    CNMEALogForm form(GetLanguageString(kNMEALogCaption), nullptr, nullptr, CNMEALogForm::NoModalLoop{});
    form.SetVisible(true);
    PumpQueuedMessages();
    NMEALogFeed(form, "$GPRMC,1\r\n$GPGGA,2\r\n");
    // The message says where the log went.
    const std::string saved = NMEALogJoin({"Save log|The log was saved as ", kNMEALogTestFolder, "NMEA Log.txt"});
    EXPECT_EQ(SaveAndTakeMessage(form), saved);
    EXPECT_EQ(ReadLog(), "$GPRMC,1\r\n$GPGGA,2\r\n");

    NMEALogFeed(form, "\x85z\r\n$GPGS");
    EXPECT_EQ(SaveAndTakeMessage(form), saved);
    EXPECT_EQ(ReadLog(), "$GPRMC,1\r\n$GPGGA,2\r\n?z\r\n") << "the pending \"$GPGS\" is not written";
    EXPECT_EQ(FolderEntries(), std::vector<std::string>{"NMEA Log.txt"}) << "no temporary file left";
}

TEST_F(CNMEALogFormTest, AFailedSaveSaysSoAndKeepsThePreviousLog)
{
    CNMEALogForm form(GetLanguageString(kNMEALogCaption), nullptr, nullptr, CNMEALogForm::NoModalLoop{});
    form.SetVisible(true);
    PumpQueuedMessages();
    NMEALogFeed(form, "first\r\n");
    ASSERT_EQ(SaveAndTakeMessage(form).substr(0, 9), "Save log|");
    const std::string fileName = NMEALogJoin({kNMEALogTestFolder, "NMEA Log.txt"});

    // A write that fails half-way: the disk filled up.
    NMEALogFeed(form, NMEALogJoin({std::string(100, 'x'), "\r\n"}));
    platform::SetFileFaultHook(
        [](void*, platform::FileOperation operation, platform::FileHandle, uint32_t, platform::FileFault& fault) {
            if (operation != platform::FileOperation::Write) return false;
            fault.error = platform::kErrorDiskFull;
            fault.shortCount = 3;
            return true;
        },
        nullptr);
    const std::string writeMessage = SaveAndTakeMessage(form);
    platform::SetFileFaultHook(nullptr, nullptr);
    EXPECT_EQ(writeMessage.substr(0, 6), "Error|");
    EXPECT_NE(writeMessage.find(NMEALogJoin({": ", fileName})), std::string::npos) << writeMessage;
    EXPECT_EQ(ReadLog(), "first\r\n");
    EXPECT_EQ(FolderEntries(), std::vector<std::string>{"NMEA Log.txt"});

    // The file cannot be made at all: a folder has its name.
    std::filesystem::remove(LogHost());
    std::filesystem::create_directory(LogHost());
    const std::string createMessage = SaveAndTakeMessage(form);
    EXPECT_EQ(createMessage.substr(0, 6), "Error|");
    EXPECT_NE(createMessage.find(NMEALogJoin({": ", fileName})), std::string::npos) << createMessage;
    EXPECT_TRUE(std::filesystem::is_directory(LogHost()));
    EXPECT_EQ(form.List()->LineCount(), 2) << "the list is unchanged";
}

// The whole path: a receiver on a pty, the main window's communication
// open on it, the form hooked into the GPS port's receive monitor.
class CNMEALogCaptureTest : public MainWindowFixture {
protected:
    CNMEALogCaptureTest()
    {
        m_receiver.Register("COM3:");
        CSettings stored(*m_registry);
        stored.SetPort(3);
    }
    // Sends bytes and waits until the serial port has handed them on.
    void SendAndDeliver(CMainWindow& window, const std::string& bytes)
    {
        auto* port = dynamic_cast<CNavMsgSerialPort*>(window.Boat().GPS()->Port());
        ASSERT_NE(port, nullptr);
        const int64_t before = port->SerialPort().ReceivedRecords();
        m_receiver.Send(bytes);
        ASSERT_TRUE(PumpUntil([&] { return port->SerialPort().ReceivedRecords() > before; }, 5000));
        // The reader posts its data event just after counting the record.
        PumpUntil([] { return false; }, 100);
    }

    PseudoTerminal m_receiver;
};

TEST_F(CNMEALogCaptureTest, CaptureOnTheGPSPortEndsWithTheTapAndWithTheForm)
{
    ASSERT_TRUE(m_receiver.Ok());
    CNavigationProgram program{CStr(kProgramName)};
    CMainWindow& window = program.MainWindow();
    window.SetVisible(true);
    PumpQueuedMessages();
    window.StartCommunication();
    ASSERT_TRUE(PumpUntil([&] { return window.Boat().GetState() == CNavBoat::Running; }, 5000));
    const std::vector<std::string> sentences = NMEALogSentencesOf("garmin17n.log", 4);
    std::string second;
    for (const std::string& sentence : sentences) second.append(sentence).append("\r\n");
    {
        CNMEALogForm form(GetLanguageString(kNMEALogCaption), &window, &window.Boat(), CNMEALogForm::NoModalLoop{});
        form.SetVisible(true);
        PumpQueuedMessages();
        SendAndDeliver(window, "before capture\r\n");
        EXPECT_EQ(form.List()->LineCount(), 0) << "capture starts off";

        QueueTap(*form.CaptureButton());
        PumpQueuedMessages();
        ASSERT_EQ(form.CaptureButton()->State, 2);
        SendAndDeliver(window, second);
        ASSERT_TRUE(PumpUntil([&] { return form.List()->LineCount() >= 4; }, 5000));
        EXPECT_EQ(NMEALogLines(form), sentences);

        QueueTap(*form.CaptureButton());                // off
        PumpQueuedMessages();
        SendAndDeliver(window, second);
        EXPECT_EQ(form.List()->LineCount(), 4);

        QueueTap(*form.CaptureButton());                // on, and the form closes with it on
        PumpQueuedMessages();
        ASSERT_EQ(form.CaptureButton()->State, 2);
    }
    SendAndDeliver(window, second);                      // would reach the closed form if still hooked

    // From the GPS menu: a new form starts empty with capture off, and the
    // menu closes with it.
    bool checked = false;
    DialogScript script;
    script.Then([&] {
        auto* menu = dynamic_cast<CGPSMenu*>(ActiveWindow);
        ASSERT_NE(menu, nullptr);
        ASSERT_TRUE(menu->ItemButton(CGPSMenu::NMEALog)->Enabled);
        QueueTap(*menu->ItemButton(CGPSMenu::NMEALog));
    });
    script.Then([&] {
        auto* form = dynamic_cast<CNMEALogForm*>(ActiveWindow);
        ASSERT_NE(form, nullptr);
        EXPECT_EQ(form->Caption(), "NMEA log");
        EXPECT_EQ(form->List()->LineCount(), 0);
        EXPECT_EQ(form->CaptureButton()->State, 1);
        EXPECT_EQ(form->CaptureButton()->Caption(), "Start logging");
        checked = true;
        QueueTap(*form->CloseButton());
    });
    script.Start();
    CGPSMenu menu(GetLanguageString(kGPSMenuCaption), &window, window);
    EXPECT_TRUE(checked);
    EXPECT_EQ(menu.ModalResult, kModalOK);
    window.StopCommunication(false);
}

}  // namespace

// The GPS settings form: the port button's text red by what the device
// offers, "Default" (4800 baud, WGS 1984, the port kept), the filter switch,
// the four values stored only on OK (all of them, also unchanged), a
// cancelled port settings form or autodetect dialog changing nothing and an
// accepted one handing its port and rate over, the GPS menu's item opening the form, and a golden
// picture of the form.
#include "handheld/wnd/GPSSettingsForm.h"

#include "handheld/wnd/GPSAutodetectForm.h"
#include "handheld/wnd/GPSMenu.h"
#include "handheld/wnd/MainWindow.h"
#include "handheld/wnd/NavigationProgram.h"
#include "handheld/wnd/PortPicker.h"
#include "handheld/wnd/PortSettingsForm.h"

#include "QvLibC/Geodesy/QvDatum.h"
#include "QvLibC/Geodesy/QvDatumTable.h"
#include "QvLibC/Graphics/QvBmp32.h"
#include "QvLibC/UI/QvButton.h"
#include "QvLibC/UI/QvCheckBox.h"
#include "QvLibC/UI/QvLabel.h"
#include "platform/Registry.h"
#include "tests/UI/DialogBench.h"
#include "tests/handheld/SerialFormsFixture.h"
#include "tests/support/GoldenPicture.h"

#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <cstring>
#include <string>
#include <thread>

namespace {

// Adds two views of the registry to the serial forms fixture. One tells whether a value exists at
// all, the other what the settings read as. They differ where a value is missing, since CSettings
// can be built on a registry that holds none.
class CGPSSettingsFormTest : public SerialFormsFixture {
protected:
    // A section key that cannot be opened counts as "not present", so the function also works
    // before anything has been saved. Once the key is open it is closed again before the return.
    static bool StoredValuePresent(const std::u16string& section, const std::u16string& name)
    {
        platform::RegistryKey key = 0;
        if (platform::RegistryOpenKey(platform::kRegistryUserRoot, u"Software\\Quorvane\\Vaerlo\\4R Mobile\\" + section,
                                      platform::kKeyRead, key) != platform::kErrorNone)
            return false;
        uint32_t type = 0, size = 0;
        // No data buffer is passed: the result code alone tells whether the value exists, and its
        // type and size are not looked at.
        const bool present = platform::RegistryQueryValue(key, name, &type, nullptr, size) == platform::kErrorNone;
        platform::RegistryCloseKey(key);
        return present;
    }
    // Builds a new object on each call, so that a test sees what was saved and not what a form or
    // its own settings object still holds in memory.
    CSettings Reread() const { return CSettings(*m_registry); }
};

// The colours are judged from the pixels on the screen, one form per row, and not from a property
// of the button.
TEST_F(CGPSSettingsFormTest, PortTextIsRedWhereTheDeviceDoesNotOfferTheValue)
{
    // BaudOnly means a text in two colours: the port in the standard colour and the rate in red.
    enum class Red { None, BaudOnly, All };
    struct Row {
        const char* name;
        std::vector<int32_t> ports;
        int32_t port, baudRate;
        Red red;
    };
    // The port is decisive. If it is absent, the whole text is red, although 4800 is a rate that
    // the first row accepts. With the port present the rate alone is judged: COM3 is listed but
    // cannot be opened, so it offers no rates and even 4800 is red there, while on COM1 it is not.
    const Row rows[] = {
        {"port and rate offered", {1, 3}, 1, 4800, Red::None},
        {"port 7 absent", {1, 3}, 7, 4800, Red::All},
        {"no serial port at all", {}, 7, 4800, Red::All},
        {"rate a terminal cannot take", {1}, 1, 7200, Red::BaudOnly},
        {"port present, 4800 not settable", {1, 3}, 3, 4800, Red::BaudOnly},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.name);
        SetSerialPorts(row.ports);
        CGPSSettingsForm form(GetLanguageString(kGPSSettingsCaption), nullptr, StoredSettings(row.port, row.baudRate),
                              CGPSSettingsForm::NoModalLoop{});
        form.SetVisible(true);
        PumpQueuedMessages();
        // The ink is counted in what has been drawn, so the form must be visible and its paint
        // messages handled before this line.
        const TextInk ink = InkOf(*form.PortButton());
        switch (row.red) {
        case Red::None:
            EXPECT_EQ(ink.red, 0);
            EXPECT_GT(ink.dark, 0);
            break;
        case Red::All:
            EXPECT_GT(ink.red, 0);
            EXPECT_EQ(ink.dark, 0);
            break;
        case Red::BaudOnly:
            EXPECT_GT(ink.red, 0);
            EXPECT_GT(ink.dark, 0);
            // Having both colours is not enough. The rightmost dark column must lie left of the
            // first red one, so a red port followed by a dark rate would fail.
            EXPECT_LT(ink.darkRight, ink.redLeft) << "\"COMn, \" standard, then the rate red";
            break;
        }
        form.SetVisible(false);
    }
}

// Starts from COM3, 38400 baud and the RD datum, so both values that "Default" changes differ from
// their defaults. The closing pass comes first because it must leave the record untouched. After
// an OK the record would already hold the defaults, and a wrongly stored "Default" could no longer
// be told from a correct one.
TEST_F(CGPSSettingsFormTest, DefaultKeepsThePortAndIsStoredOnlyOnOK)
{
    SetSerialPorts({1});
    CSettings& settings = StoredSettings(3, 38400);
    // Checked first because the next line dereferences the pointer.
    ASSERT_NE(RDOldDatum, nullptr);
    settings.SetGPSDatum(*RDOldDatum);
    for (const int32_t ending : {kModalCancel, kModalOK}) {
        SCOPED_TRACE(ending == kModalOK ? "OK" : "close");
        DialogScript script;
        script.Then([&] {
            auto* form = dynamic_cast<CGPSSettingsForm*>(ActiveWindow);
            ASSERT_NE(form, nullptr);
            QueueTap(*form->DefaultButton());
        });
        // The values are read in a step of their own: QueueTap just queues the tap, so "Default"
        // has not yet acted when the first step returns.
        script.Then([&] {
            auto* form = dynamic_cast<CGPSSettingsForm*>(ActiveWindow);
            ASSERT_NE(form, nullptr);
            EXPECT_EQ(form->Port(), 3);
            EXPECT_EQ(form->BaudRate(), 4800);
            EXPECT_EQ(form->Datum(), WGS84Datum);
            // With the close button the form has shown the same 3, 4800 and WGS 1984 as with OK,
            // so a difference in the stored values comes from the ending alone.
            QueueTap(ending == kModalOK ? *form->OKButton() : *form->CloseButton());
        });
        script.Start();
        // The constructor runs the form to its end, and ModalResult is final when it returns.
        CGPSSettingsForm form(GetLanguageString(kGPSSettingsCaption), nullptr, settings);
        EXPECT_EQ(form.ModalResult, ending);
        const CSettings stored = Reread();
        EXPECT_EQ(stored.Port, 3);
        EXPECT_EQ(stored.Baudrate, ending == kModalOK ? 4800 : 38400);
        EXPECT_STREQ(stored.GPSDatum->code, ending == kModalOK ? WGS84Datum->code : RDOldDatum->code);
    }
}

// The script edits nothing and taps OK. None of the four values exists beforehand, so their
// presence afterwards shows that they were written. Code that skipped values equal to the current
// ones would fail here.
TEST_F(CGPSSettingsFormTest, OKWritesAllFourValuesEvenUnchanged)
{
    SetSerialPorts({1});
    CSettings settings(*m_registry);
    const std::pair<const char16_t*, const char16_t*> values[] = {
        {u"COM", u"Port"}, {u"COM", u"Baudrate"}, {u"GPS", u"GPS datum"}, {u"GPS", u"GPS filter"}};
    // Without this check a value left in the registry by the setup would look as if OK had written
    // it.
    for (const auto& [section, name] : values) ASSERT_FALSE(StoredValuePresent(section, name));
    DialogScript script;
    // The cast to a reference throws std::bad_cast if another kind of window is active, so no
    // separate null check is needed in this short step.
    script.Then([&] { QueueTap(*dynamic_cast<CDialogForm&>(*ActiveWindow).OKButton()); });
    script.Start();
    CGPSSettingsForm form(GetLanguageString(kGPSSettingsCaption), nullptr, settings);
    ASSERT_EQ(form.ModalResult, kModalOK);
    for (const auto& [section, name] : values)
        EXPECT_TRUE(StoredValuePresent(section, name)) << std::string(name, name + std::char_traits<char16_t>::length(name));
}

TEST_F(CGPSSettingsFormTest, TheFilterBoxFollowsTheStoredFilterAndEachTapTogglesIt)
{
    SetSerialPorts({1});
    struct Row {
        bool stored;
        int32_t taps;
        bool expected;
    };
    // An odd number of taps turns the stored value round and an even number restores it: false
    // with 1 tap ends as true, true with 2 taps is true again. The first row shows that OK without
    // a tap keeps the value.
    const Row rows[] = {{true, 0, true}, {false, 1, true}, {true, 2, true}, {false, 2, false}};
    for (const Row& row : rows) {
        SCOPED_TRACE(testing::Message() << "stored " << row.stored << ", taps " << row.taps);
        CSettings& settings = StoredSettings(1, 4800);
        settings.SetGPSFilter(row.stored);
        DialogScript script;
        script.Then([&] {
            auto* form = dynamic_cast<CGPSSettingsForm*>(ActiveWindow);
            ASSERT_NE(form, nullptr);
            EXPECT_EQ(form->FilterBox()->Value, row.stored ? 1 : 0);
            // On the box picture: a tap on the caption changes nothing.
            for (int32_t i = 0; i < row.taps; ++i) QueueTapAt(*form->FilterBox(), 4, form->FilterBox()->Height() / 2);
        });
        script.Then([&] { QueueTap(*dynamic_cast<CDialogForm&>(*ActiveWindow).OKButton()); });
        script.Start();
        CGPSSettingsForm form(GetLanguageString(kGPSSettingsCaption), nullptr, settings);
        // Read from the registry after OK, so each row tests the whole way from the stored value
        // through the box and back.
        EXPECT_EQ(Reread().GPSFilter, row.expected);
    }
}

// Walks through three windows: the GPS form, the port settings form and the port picker. COM1 is
// picked in both passes, and just the ending of the port settings form differs.
TEST_F(CGPSSettingsFormTest, APortSettingsFormChangesTheCopiesOnlyWhenItEndsWithOK)
{
    SetSerialPorts({1, 3});
    for (const int32_t ending : {kModalCancel, kModalOK}) {
        SCOPED_TRACE(ending == kModalOK ? "OK" : "close");
        // The form is built without its loop because its state is examined before and after the
        // run. ShowModal below then starts the loop by hand.
        CGPSSettingsForm form(GetLanguageString(kGPSSettingsCaption), nullptr, StoredSettings(3, 9600),
                              CGPSSettingsForm::NoModalLoop{});
        form.SetVisible(true);
        PumpQueuedMessages();
        // This makes the empty list usable as a marker: it stays empty for COM3 and fills when the
        // rates are read for COM1.
        ASSERT_TRUE(form.Choice().baudRates.empty()) << "COM3 cannot be opened";
        std::string caption;
        DialogScript script;
        script.Then([&] { QueueTap(*form.PortButton()); });
        script.Then([&] {
            auto* portSettings = dynamic_cast<CPortSettingsForm*>(ActiveWindow);
            ASSERT_NE(portSettings, nullptr);
            caption = portSettings->Caption().Text();
            QueueTap(*portSettings->PortButton());
        });
        script.Then([&] {
            auto* picker = dynamic_cast<CPortPicker*>(ActiveWindow);
            ASSERT_NE(picker, nullptr);
            ASSERT_EQ(picker->Items().Count(), 2);
            // The picker lists the ports in the order 1, 3, so its first item is COM1.
            QueueTap(*picker->Items()[0]);                                 // COM1
        });
        script.Then([&] {
            auto* portSettings = dynamic_cast<CPortSettingsForm*>(ActiveWindow);
            ASSERT_NE(portSettings, nullptr);
            EXPECT_EQ(portSettings->Port(), 1);
            QueueTap(ending == kModalOK ? *portSettings->OKButton() : *portSettings->CloseButton());
        });
        // Ends the GPS form itself, so that ShowModal returns. The result is cancel and not OK, so
        // the copies are not stored and can still be examined in the form.
        script.Then([&] { form.ModalResult = kModalCancel; });
        script.Start();
        form.ShowModal();
        EXPECT_EQ(caption, "Port settings");
        EXPECT_EQ(form.Port(), ending == kModalOK ? 1 : 3);
        // The rate is 9600 after both endings, since the script changes the port alone.
        EXPECT_EQ(form.BaudRate(), 9600);
        EXPECT_EQ(form.Choice().portsPresent, (std::vector<int32_t>{1, 3}));
        EXPECT_EQ(form.Choice().baudRates.empty(), ending != kModalOK) << "rates read again only for the new port";
        EXPECT_EQ(Reread().Port, 3) << "nothing stored";
    }
}

// A GPS receiver on COM1 (the pseudo-terminal) that talks all the time.
class GPSSettingsReceiver {
public:
    // The receiver talks from construction on, on its own thread, while the test's thread runs the
    // dialogs. The terminal is kept by reference and must outlive this object.
    explicit GPSSettingsReceiver(const PseudoTerminal& pty) : m_pty(pty), m_thread([this] { Talk(); }) {}
    // The flag has to be set before the join, or Talk would never leave its loop. The join may
    // wait for the current pause of 100 ms. Leaving it out would end the program, because
    // destroying a std::thread that is still joinable calls std::terminate.
    ~GPSSettingsReceiver()
    {
        m_stop = true;
        m_thread.join();
    }
    // Not copyable, as the thread works on this very object through its captured pointer.
    GPSSettingsReceiver(const GPSSettingsReceiver&) = delete;
    GPSSettingsReceiver& operator=(const GPSSettingsReceiver&) = delete;

private:
    void Talk()
    {
        // A fix logged from a real receiver (tests/fixtures/nmea).
        const std::string fix = "$GPGGA,213715.000,4111.59903,N,11156.54809,W,1,13,0.93,01482.5,M,-016.5,M,,*61\r\n";
        // The same sentence is repeated every 100 ms, so a listener that opens the port at any
        // moment soon gets a complete one.
        while (!m_stop) {
            m_pty.Send(fix);
            std::this_thread::sleep_for(std::chrono::milliseconds(100));
        }
    }

    const PseudoTerminal& m_pty;
    // Written by the destructor on the test's thread and read by Talk on the other, hence atomic.
    std::atomic<bool> m_stop{false};
    // Declared last on purpose: members are initialised in the order of declaration, and Talk uses
    // the terminal and the flag as soon as the thread starts.
    std::thread m_thread;
};

// The form starts with COM3 and 9600 while the receiver talks on COM1. Apply must therefore change
// both port and rate, to 1 and 4800, and Cancel must leave both as they were.
TEST_F(CGPSSettingsFormTest, AutodetectHandsOverTheFoundPortAndRateOnlyOnApply)
{
    SetSerialPorts({1, 3});
    // One receiver serves both passes. As a local of the test it is stopped and joined before the
    // fixture's terminal goes away.
    GPSSettingsReceiver receiver(m_pty);
    for (const bool apply : {false, true}) {
        SCOPED_TRACE(apply ? "Apply" : "Cancel");
        CGPSSettingsForm form(GetLanguageString(kGPSSettingsCaption), nullptr, StoredSettings(3, 9600),
                              CGPSSettingsForm::NoModalLoop{});
        form.SetVisible(true);
        PumpQueuedMessages();
        ASSERT_TRUE(form.Choice().baudRates.empty()) << "COM3 cannot be opened";
        std::string caption;
        DialogScript script;
        script.Then([&] { QueueTap(*form.AutodetectButton()); });
        script.Then([&] {
            auto* detect = dynamic_cast<CGPSAutodetectForm*>(ActiveWindow);
            ASSERT_NE(detect, nullptr);
            caption = detect->Caption().Text();
            if (apply) {
                // Apply is enabled once a receiver has been found, which takes time, so messages
                // are pumped inside the step until then. Cancel needs no such wait and is tapped
                // at once.
                ASSERT_TRUE(PumpUntil([&] { return detect->ApplyButton()->Enabled; }, 20000));
            }
            QueueTap(apply ? *detect->ApplyButton() : *detect->CancelButton());
        });
        script.Then([&] { form.ModalResult = kModalCancel; });
        script.Start();
        form.ShowModal();
        EXPECT_EQ(caption, "Detect GPS");
        EXPECT_EQ(form.Port(), apply ? 1 : 3);
        EXPECT_EQ(form.BaudRate(), apply ? 4800 : 9600);
        EXPECT_EQ(form.Choice().baudRates.empty(), !apply) << "the rates read again for the found port";
        EXPECT_EQ(Reread().Port, 3) << "nothing stored";
    }
}

// The whole path from the menu to the registry: the item opens the form on the window's own
// settings, OK stores them, and the end of the form ends the menu too.
TEST_F(CGPSSettingsFormTest, TheGPSMenuItemOpensTheFormAndClosingItClosesTheMenu)
{
    SetSerialPorts({1});
    CNavigationProgram program{CStr(kProgramName)};
    CMainWindow& window = program.MainWindow();
    window.SetVisible(true);
    PumpQueuedMessages();
    std::string caption;
    DialogScript script;
    script.Then([&] {
        auto* menu = dynamic_cast<CGPSMenu*>(ActiveWindow);
        ASSERT_NE(menu, nullptr);
        QueueTap(*menu->ItemButton(CGPSMenu::Settings));
    });
    script.Then([&] {
        auto* form = dynamic_cast<CGPSSettingsForm*>(ActiveWindow);
        ASSERT_NE(form, nullptr);
        caption = form->Caption().Text();
        QueueTap(*form->DefaultButton());
        // Both taps are queued in one step and handled in that order, so OK stores what "Default"
        // has just set.
        QueueTap(*form->OKButton());
    });
    // 19200 differs from the default rate, so the 4800 read back at the end can come only from the
    // form.
    window.Settings().SetBaudrate(19200);
    script.Start();
    CGPSMenu menu(GetLanguageString(kGPSMenuCaption), &window, window);
    EXPECT_EQ(caption, "GPS settings");
    EXPECT_EQ(menu.ModalResult, kModalOK);
    EXPECT_EQ(Reread().Baudrate, 4800) << "the main window's settings record was edited";
}

TEST_F(CGPSSettingsFormTest, GoldenPictureWithTheBaudRateInRed)
{
    SetSerialPorts({1});
    // COM1 is offered but 7200 is not a rate it can take, which gives the text in two colours, the
    // port standard and the rate red.
    CSettings& settings = StoredSettings(1, 7200);
    settings.SetGPSFilter(true);
    CGPSSettingsForm form(GetLanguageString(kGPSSettingsCaption), nullptr, settings, CGPSSettingsForm::NoModalLoop{});
    form.SetVisible(true);
    PumpQueuedMessages();
    const platform::Surface& screen = platform::ScreenSurface();
    CBmp32 picture(screen.Width(), screen.Height());
    // Copied row by row, so that neither side needs to store its rows without gaps. A row is its
    // width times 4 bytes.
    for (int32_t y = 0; y < screen.Height(); ++y)
        std::memcpy(picture.Row(y), screen.Row(y), static_cast<size_t>(screen.Width()) * 4);
    // Every caption is drawn by the system's font rasteriser.
    auto areaOf = [&](const CControl& control) {
        // The origin is the control's place on the screen, as the picture covers the whole screen.
        // The area is drawn in by 2 pixels on each side, which leaves the control's edge outside
        // the text area: a control at 10, 20 with a size of 100 by 30 gives 12, 22 to 108, 48.
        const platform::PixelPoint o = control.GetOrigin();
        return GoldenTextArea{CRectI{o.x + 2, o.y + 2, o.x + control.Width() - 2, o.y + control.Height() - 2}};
    };
    // A control whose text is drawn on the form needs an entry here, or differences between font
    // rasterisers are compared like any other pixel.
    const GoldenTextArea text[] = {areaOf(*form.CaptionLabel()), areaOf(*form.DefaultButton()),
                                   areaOf(*form.AutodetectButton()), areaOf(*form.PortLabel()),
                                   areaOf(*form.PortButton()), areaOf(*form.FilterBox())};
    EXPECT_TRUE(MatchesGoldenPicture(picture, std::string(QV_SOURCE_DIR) + "/tests/fixtures/handheld/gps-settings.png",
                                     text, "gps-settings.actual.png"));
}

}  // namespace

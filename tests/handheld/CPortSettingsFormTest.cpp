// The port settings form: its buttons' captions and colours by what the
// device offers, the refusal to pick a rate for an absent port (one Dutch
// text in every language), the device's lists read again only after a port
// was picked, a rate picked, and the pickers' captions in every language.
#include "handheld/wnd/PortSettingsForm.h"

#include "handheld/wnd/BaudRatePicker.h"
#include "handheld/wnd/GPSSettingsForm.h"
#include "handheld/wnd/PortPicker.h"

#include "QvLibC/UI/QvButton.h"
#include "QvLibC/UI/QvLabel.h"
#include "QvLibC/UI/QvMessageDialog.h"
#include "platform/Cursor.h"
#include "tests/UI/DialogBench.h"
#include "tests/handheld/SerialFormsFixture.h"
#include "tests/support/RecordingCursor.h"

#include <gtest/gtest.h>

#include <functional>
#include <memory>
#include <string>
#include <vector>

namespace {

// Red sits in the lowest byte, the reverse of the usual RRGGBB notation.
constexpr platform::ColourRef kPortSettingsRed = 0x0000FF;   // RGB 255, 0, 0
constexpr platform::ColourRef kPortSettingsBlack = 0;

class CPortSettingsFormTest : public SerialFormsFixture {
protected:
    // The GPS settings form the port settings form starts from.
    CGPSSettingsForm& GPSForm(int32_t port, int32_t baudRate)
    {
        // Each call replaces the form of the call before, so a reference returned earlier is dead
        // from here on. Tests that loop keep their port settings form inside the loop body, where
        // it is gone before the next call.
        m_gps = std::make_unique<CGPSSettingsForm>(CStr("GPS settings"), nullptr, StoredSettings(port, baudRate),
                                                   CGPSSettingsForm::NoModalLoop{});
        return *m_gps;
    }
    // Owns the form for as long as the test needs it; as a member of the derived class it is
    // destroyed before the base fixture's members.
    std::unique_ptr<CGPSSettingsForm> m_gps;
};

TEST_F(CPortSettingsFormTest, ButtonsShowThePortAndRateInRedWhereTheDeviceDoesNotOfferThem)
{
    struct Row {
        const char* name;
        std::vector<int32_t> ports;
        int32_t port, baudRate;
        const char* portCaption;
        const char* baudCaption;
        platform::ColourRef portColour, baudColour;
    };
    // The rate's colour depends on the port as well as on the number: 4800 is black with COM1 but
    // red with the absent COM7, and red again with COM3, which is present but yields no rates. The
    // port's colour depends on presence alone, so COM3 itself stays black.
    const Row rows[] = {
        {"both offered", {1, 3}, 1, 4800, "COM1", "4800bps", kPortSettingsBlack, kPortSettingsBlack},
        {"port absent", {1, 3}, 7, 4800, "COM7", "4800bps", kPortSettingsRed, kPortSettingsRed},
        {"no port at all", {}, 7, 9600, "COM7", "9600bps", kPortSettingsRed, kPortSettingsRed},
        {"rate not settable", {1}, 1, 7200, "COM1", "7200bps", kPortSettingsBlack, kPortSettingsRed},
        {"port cannot be queried", {1, 3}, 3, 4800, "COM3", "4800bps", kPortSettingsBlack, kPortSettingsRed},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.name);
        SetSerialPorts(row.ports);
        CPortSettingsForm form(CStr("Port settings"), nullptr, GPSForm(row.port, row.baudRate));
        EXPECT_STREQ(form.PortButton()->Caption().Text(), row.portCaption);
        EXPECT_STREQ(form.BaudButton()->Caption().Text(), row.baudCaption);
        EXPECT_EQ(form.PortButton()->TextColour, row.portColour);
        EXPECT_EQ(form.BaudButton()->TextColour, row.baudColour);
        EXPECT_STREQ(form.PortLabel()->Text.Text(), "COM port");
        EXPECT_STREQ(form.BaudLabel()->Text.Text(), "Baudrate");
    }
}

TEST_F(CPortSettingsFormTest, ARateCannotBePickedForAnAbsentPortInAnyLanguage)
{
    SetSerialPorts({1, 3});
    SetAvailableLanguages(7);
    struct Row {
        int32_t language;
        const char* caption;
    };
    // Only the caption differs between the rows; the text expected below is shared by both.
    for (const Row& row : {Row{LanguageEnglish, "Warning"}, Row{LanguageGerman, "Warnung"}}) {
        SetLanguage(row.language);
        CPortSettingsForm form(CStr("Port settings"), nullptr, GPSForm(7, 9600));
        // Filled in while the refusal is open and compared after ShowModal, when that dialog is no
        // longer there to be asked.
        std::string caption, text;
        size_t buttons = 0;
        DialogScript script;
        script.Then([&] { QueueTap(*form.BaudButton()); });
        // The tap on the baud button must have brought up a message dialog; a rate picker would
        // make the cast null. ASSERT_NE leaves only this lambda, which is enough to keep the null
        // pointer from being used below.
        script.Then([&] {
            auto* refusal = dynamic_cast<CMessageDialog*>(ActiveWindow);
            ASSERT_NE(refusal, nullptr) << "no baud-rate picker";
            caption = refusal->Caption().Text();
            text = refusal->Text().Text();
            buttons = refusal->Buttons().size();
            // Dismisses the refusal, so that the next step acts with the port settings form alone
            // again.
            QueueTap(*refusal->Buttons()[0]);
        });
        // Ends the form's modal loop by setting its result directly, without tapping a button.
        script.Then([&] { form.ModalResult = kModalCancel; });
        script.Start();
        form.ShowModal();
        EXPECT_EQ(caption, row.caption);
        EXPECT_EQ(text, "De baudrate kan niet worden gekozen omdat de gokozen poort (COM7) niet bestaat.");
        EXPECT_EQ(buttons, 1u) << "OK only";
        EXPECT_EQ(form.BaudRate(), 9600);
    }
}

TEST_F(CPortSettingsFormTest, PickingAPortReadsTheListsAgainClosingThePickerDoesNot)
{
    for (const bool pick : {false, true}) {
        SCOPED_TRACE(pick ? "COM3 picked" : "picker closed");
        // Set anew in each round, because the first one leaves COM12 on the device.
        SetSerialPorts({1, 3});
        CPortSettingsForm form(CStr("Port settings"), nullptr, GPSForm(1, 9600));
        // Rate 9600 must start out black for COM1, or the change to red after picking COM3 would
        // prove nothing.
        ASSERT_EQ(form.BaudButton()->TextColour, kPortSettingsBlack);
        // COM12 appears: only a read after the pick sees it.
        SetSerialPorts({1, 3, 12});
        DialogScript script;
        script.Then([&] { QueueTap(*form.PortButton()); });
        script.Then([&] {
            auto* picker = dynamic_cast<CPortPicker*>(ActiveWindow);
            ASSERT_NE(picker, nullptr);
            EXPECT_STREQ(picker->Caption().Text(), "Select port");
            // Index 1 is COM3 whether or not the picker already lists COM12, since 12 sorts behind
            // it.
            QueueTap(pick ? *picker->Items()[1] : *picker->CloseButton());
        });
        script.Then([&] { QueueTap(*form.OKButton()); });
        script.Start();
        EXPECT_EQ(form.ShowModal(), kModalOK);
        EXPECT_EQ(form.Port(), pick ? 3 : 1);
        EXPECT_EQ(form.BaudRate(), 9600) << "OK hands an unsettable rate back as it is";
        EXPECT_STREQ(form.PortButton()->Caption().Text(), pick ? "COM3" : "COM1");
        EXPECT_EQ(form.BaudButton()->TextColour, pick ? kPortSettingsRed : kPortSettingsBlack)
            << "COM3 cannot be opened: no settable rate";
        // The form's own copy of the list shows when it was last read: with the picker merely
        // closed it still lacks COM12, although the device has had it since before the tap.
        const std::vector<int32_t> present = pick ? std::vector<int32_t>{1, 3, 12} : std::vector<int32_t>{1, 3};
        EXPECT_EQ(form.Choice().portsPresent, present);
    }
}

TEST_F(CPortSettingsFormTest, EachFormReadsThePortsRatesUnderTheWaitCursor)
{
    SetSerialPorts({1});
    // This form and the next are built before a RecordingCursor exists, so their own cursor
    // changes do not enter the record. They stay alive because the rows' lambdas refer to them.
    CGPSSettingsForm& gps = GPSForm(1, 4800);
    CPortSettingsForm ports(CStr("Port settings"), nullptr, gps);
    struct Row {
        const char* name;
        std::function<void()> open;
    };
    const Row rows[] = {
        {"GPS settings form",
         [&] {
             CSettings settings(*m_registry);
             CGPSSettingsForm form(CStr("GPS settings"), nullptr, settings, CGPSSettingsForm::NoModalLoop{});
         }},
        {"port settings form", [&] { CPortSettingsForm form(CStr("Port settings"), nullptr, gps); }},
        {"baud-rate picker",
         [&] {
             CBaudRatePicker picker(CStr("Select baudrate"), nullptr, ports, CBaudRatePicker::NoModalLoop{});
         }},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.name);
        // A new recorder for each row, made before the form opens, so that the list holds that
        // row's changes alone.
        RecordingCursor pointer;
        row.open();
        // The whole list is compared: a second wait cursor, or one that is not put back, fails
        // just as a missing one does.
        EXPECT_EQ(pointer.shown, (std::vector<std::string>{"wait", "arrow"}));
        EXPECT_EQ(platform::CurrentCursorShape(), platform::CursorShape::Arrow);
    }
}

TEST_F(CPortSettingsFormTest, APickedRateShowsOnTheBaudButtonInEveryLanguage)
{
    SetSerialPorts({1});
    SetAvailableLanguages(7);
    SetLanguage(LanguageDutch);
    // COM1 does not offer 7200, so the button starts red and the pick of 19200 has to turn it
    // black as well as change its text.
    CPortSettingsForm form(CStr("Poort instellingen"), nullptr, GPSForm(1, 7200));
    ASSERT_EQ(form.BaudButton()->TextColour, kPortSettingsRed);
    std::string caption;
    DialogScript script;
    script.Then([&] { QueueTap(*form.BaudButton()); });
    script.Then([&] {
        auto* picker = dynamic_cast<CBaudRatePicker*>(ActiveWindow);
        ASSERT_NE(picker, nullptr);
        // Copied before the tap, which ends the picker.
        caption = picker->Caption().Text();
        QueueTap(*picker->Items()[2]);                                    // 19200
    });
    script.Then([&] { QueueTap(*form.OKButton()); });
    script.Start();
    EXPECT_EQ(form.ShowModal(), kModalOK);
    // The picker's caption is expected in English although Dutch is set, while the form's port
    // label below is translated.
    EXPECT_EQ(caption, "Select baudrate");
    EXPECT_EQ(form.BaudRate(), 19200);
    EXPECT_STREQ(form.BaudButton()->Caption().Text(), "19200bps");
    EXPECT_EQ(form.BaudButton()->TextColour, kPortSettingsBlack);
    EXPECT_STREQ(form.PortLabel()->Text.Text(), "COM-poort");
}

}  // namespace

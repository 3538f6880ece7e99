// The baud-rate picker: the rates settable on the port settings form's port
// from 4800 up (never 75 to 2400, though a terminal takes them), the form's
// rate marked, a tap setting it; a port that cannot be opened: no items.
#include "handheld/wnd/BaudRatePicker.h"

#include "handheld/wnd/GPSSettingsForm.h"
#include "handheld/wnd/PortSettingsForm.h"

#include "QvLibC/NavMsg/QvSerialPort.h"
#include "QvLibC/UI/QvButton.h"
#include "tests/UI/DialogBench.h"
#include "tests/handheld/SerialFormsFixture.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

using CBaudRatePickerTest = SerialFormsFixture;

// The list holds its items by a base type. The cast is unchecked and relies on the picker filling
// it with buttons only.
std::vector<std::string> BaudRatePickerCaptions(const CBaudRatePicker& picker)
{
    std::vector<std::string> captions;
    for (int32_t i = 0; i < picker.Items().Count(); ++i)
        captions.emplace_back(static_cast<const CButton&>(*picker.Items()[i]).Caption().Text());
    return captions;
}

TEST_F(CBaudRatePickerTest, OffersTheSettableRatesFrom4800UpWithTheCurrentOneMarked)
{
    SetSerialPorts({1, 3});
    std::vector<int32_t> settable;
    GetSettableBaudRates(1, settable);
    // Makes the test meaningful: if the port's own list began at 4800, the missing slow rates
    // would say nothing about the picker.
    ASSERT_EQ(settable.front(), 75) << "the terminal takes the slow rates too";
    struct Row {
        int32_t port, baudRate;
        std::vector<std::string> captions;
        // The position of the marked item, or -1 for none. 9600 is the second caption, so 1; 2400
        // is a rate the picker leaves out, so nothing is marked.
        int32_t marked;
    };
    const Row rows[] = {
        {1, 9600, {"4800", "9600", "19200", "38400", "57600", "115200"}, 1},
        {1, 2400, {"4800", "9600", "19200", "38400", "57600", "115200"}, -1},
        {3, 4800, {}, -1},                                                    // cannot be opened
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.port);
        // Each dialog refers to the one before it, so they are built in this order and destroyed
        // in reverse. NoModalLoop lets the constructors return at once, leaving the picker open to
        // inspection.
        CGPSSettingsForm gps(CStr("GPS settings"), nullptr, StoredSettings(row.port, row.baudRate),
                             CGPSSettingsForm::NoModalLoop{});
        CPortSettingsForm portSettings(CStr("Port settings"), nullptr, gps);
        CBaudRatePicker picker(CStr("Select baudrate"), nullptr, portSettings, CBaudRatePicker::NoModalLoop{});
        EXPECT_EQ(BaudRatePickerCaptions(picker), row.captions);
        for (int32_t i = 0; i < picker.Items().Count(); ++i) {
            const auto& item = static_cast<const CButton&>(*picker.Items()[i]);
            EXPECT_EQ(item.UserValue, std::stoi(row.captions[static_cast<size_t>(i)]));
            EXPECT_EQ(item.FillWhenNotPressed, i == row.marked);
        }
    }
}

TEST_F(CBaudRatePickerTest, ATapSetsTheFormsRateAndClosingKeepsIt)
{
    SetSerialPorts({1});
    CGPSSettingsForm gps(CStr("GPS settings"), nullptr, StoredSettings(1, 4800), CGPSSettingsForm::NoModalLoop{});
    CPortSettingsForm portSettings(CStr("Port settings"), nullptr, gps);
    // Closing comes first because both rounds share the form: it must leave 4800 in place, and
    // only then does the pick change the rate.
    for (const bool pick : {false, true}) {
        DialogScript script;
        script.Then([&] {
            auto* picker = dynamic_cast<CBaudRatePicker*>(ActiveWindow);
            ASSERT_NE(picker, nullptr);
            // Item 3 is the fourth rate from 4800 up: 4800, 9600, 19200, 38400.
            QueueTap(pick ? *picker->Items()[3] : *picker->CloseButton());
        });
        // Started before the picker exists, because the picker's constructor runs the modal loop
        // and returns only when the dialog is closed; the tap has to come from the script during
        // that time.
        script.Start();
        CBaudRatePicker picker(CStr("Select baudrate"), nullptr, portSettings);
        EXPECT_EQ(picker.ModalResult, pick ? kModalOK : kModalCancel);
        EXPECT_EQ(portSettings.BaudRate(), pick ? 38400 : 4800);
    }
}

}  // namespace

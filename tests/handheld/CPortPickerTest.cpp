// The port picker: one item per serial port present, ascending, the port
// settings form's port marked; a tap sets that form's port; no port: one
// item that says so and does nothing.
#include "handheld/wnd/PortPicker.h"

#include "handheld/wnd/GPSSettingsForm.h"
#include "handheld/wnd/PortSettingsForm.h"

#include "QvLibC/UI/QvButton.h"
#include "tests/UI/DialogBench.h"
#include "tests/handheld/SerialFormsFixture.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

using CPortPickerTest = SerialFormsFixture;

TEST_F(CPortPickerTest, OneItemPerPortAscendingWithTheCurrentPortMarked)
{
    struct Row {
        std::vector<int32_t> ports;
        int32_t current;
        std::vector<std::string> captions;
        int32_t marked;                       // index, -1 none
    };
    // The ports are given out of order. {12, 7, 3} must come back as 3, 7, 12, sorted by number,
    // since sorted as text "COM12" would precede "COM3". In the second row port 7 is not among the
    // ports, so no item may be marked.
    const Row rows[] = {
        {{12, 7, 3}, 7, {"COM3", "COM7", "COM12"}, 1},
        {{1, 3}, 7, {"COM1", "COM3"}, -1},
    };
    for (const Row& row : rows) {
        SetSerialPorts(row.ports);
        CGPSSettingsForm gps(CStr("GPS settings"), nullptr, StoredSettings(row.current, 4800),
                             CGPSSettingsForm::NoModalLoop{});
        CPortSettingsForm portSettings(CStr("Port settings"), nullptr, gps);
        CPortPicker picker(CStr("Select port"), nullptr, portSettings);
        // A wrong count has to stop the test here, because the loop uses the picker's index on
        // row.captions as well.
        ASSERT_EQ(picker.Items().Count(), static_cast<int32_t>(row.captions.size()));
        for (int32_t i = 0; i < picker.Items().Count(); ++i) {
            const auto& item = static_cast<const CButton&>(*picker.Items()[i]);
            EXPECT_EQ(item.Caption().Text(), row.captions[static_cast<size_t>(i)]);
            // Dropping the three letters "COM" leaves the number, so "COM12" requires a UserValue
            // of 12: the item carries the port itself, not its place in the list.
            EXPECT_EQ(item.UserValue, std::stoi(row.captions[static_cast<size_t>(i)].substr(3)));
            // With marked at -1 the comparison is false for every index, so each item must then be
            // unfilled.
            EXPECT_EQ(item.FillWhenNotPressed, i == row.marked) << item.Caption().Text();
        }
    }
}

TEST_F(CPortPickerTest, NoSerialPortsAtAllIsSaidInsteadOfAnEmptyList)
{
    SetSerialPorts({});
    CGPSSettingsForm gps(CStr("GPS settings"), nullptr, StoredSettings(7, 4800), CGPSSettingsForm::NoModalLoop{});
    CPortSettingsForm portSettings(CStr("Port settings"), nullptr, gps);
    CPortPicker picker(CStr("Select port"), nullptr, portSettings);
    // Fatal on purpose: the next line takes item 0 without checking that it exists.
    ASSERT_EQ(picker.Items().Count(), 1);
    const auto& item = static_cast<const CButton&>(*picker.Items()[0]);
    EXPECT_STREQ(item.Caption().Text(), "No serial ports");
    EXPECT_FALSE(item.Enabled) << "nothing to pick";
    EXPECT_EQ(item.OnClick, nullptr);
}

TEST_F(CPortPickerTest, ATapSetsTheFormsPortAndClosingKeepsIt)
{
    SetSerialPorts({1, 3, 7});
    CGPSSettingsForm gps(CStr("GPS settings"), nullptr, StoredSettings(7, 4800), CGPSSettingsForm::NoModalLoop{});
    CPortSettingsForm portSettings(CStr("Port settings"), nullptr, gps);
    {
        // This picker is closed without a choice and leaves scope before the second one is built,
        // which therefore starts from a form still at port 7.
        CPortPicker picker(CStr("Select port"), nullptr, portSettings);
        DialogScript script;
        // Steps are queued before ShowModal, because that call does not return until the picker
        // has ended.
        script.Then([&] { QueueTap(*picker.CloseButton()); });
        script.Start();
        EXPECT_EQ(picker.ShowModal(), kModalCancel);
        EXPECT_EQ(portSettings.Port(), 7);
    }
    CPortPicker picker(CStr("Select port"), nullptr, portSettings);
    DialogScript script;
    // Items are ascending, so of 1, 3 and 7 index 1 is COM3.
    script.Then([&] { QueueTap(*picker.Items()[1]); });
    script.Start();
    EXPECT_EQ(picker.ShowModal(), kModalOK);
    EXPECT_EQ(portSettings.Port(), 3);
    EXPECT_EQ(gps.Port(), 7) << "only the port settings form's copy";
}

}  // namespace

// The record the device's installer keeps beside the device root, and the
// lock that tells the desktop whether an installer is at work.
#include "platform/installer/InstallerRecord.h"

#include "tests/support/TempDeviceRoot.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <string>

namespace {

platform::InstallerRecord FailedRecord(const std::string& reason)
{
    platform::InstallerRecord record;
    record.installation = "4711-1766000000.5";
    record.registryKey = "SOFTWARE\\Quorvane\\Vaerlo\\4R Mobile";
    record.state = platform::InstallerState::Failed;
    record.reason = reason;
    return record;
}

} // namespace

TEST(InstallerRecord, ReadsBackWhatWasWritten)
{
    const platform::InstallerRecord written = FailedRecord("cannot copy GUI\\a.bmp to the device:\nNo space left on device");
    platform::InstallerRecord read;
    ASSERT_TRUE(platform::ParseInstallerRecord(platform::FormatInstallerRecord(written), read));
    EXPECT_EQ(read.installation, written.installation);
    EXPECT_EQ(read.registryKey, written.registryKey);
    EXPECT_EQ(read.state, platform::InstallerState::Failed);
    // The reason is one line: a line break inside it cannot end the record.
    EXPECT_EQ(read.reason, "cannot copy GUI\\a.bmp to the device: No space left on device");
}

TEST(InstallerRecord, RefusesWhatItDidNotWrite)
{
    const std::string whole = platform::FormatInstallerRecord(FailedRecord("no room"));
    const std::string cases[] = {
        "",
        whole.substr(0, whole.size() - 1),                      // cut short: the last line unfinished
        whole.substr(0, whole.find("Reason=")),                 // a line missing
        whole + "Extra=1\n",
        "VaerloInstallerRecord=2" + whole.substr(whole.find('\n')),
        std::string(whole).replace(whole.find("failed"), 6, "broken"),
        std::string(whole).replace(whole.find("Key="), 4, "Kee="),
        whole + std::string(platform::kMaxInstallerRecordBytes, ' '),
    };
    for (const std::string& text : cases) {
        platform::InstallerRecord read;
        EXPECT_FALSE(platform::ParseInstallerRecord(text, read)) << text;
    }
}

TEST(InstallerRecord, TheLockTellsWhileAnInstallerRuns)
{
    TempDeviceRoot device;
    const std::string root = device.Path();
    platform::InstallerRecord read;
    EXPECT_FALSE(platform::InstallerAtWork(root));           // no installer has run here
    EXPECT_FALSE(platform::ReadInstallerRecord(root, read));
    {
        const platform::InstallerPresence first(root);
        const platform::InstallerPresence second(root);      // two at once: neither waits
        EXPECT_NE(first.Installation(), second.Installation());
        EXPECT_TRUE(platform::InstallerAtWork(root));
        platform::InstallerRecord record = FailedRecord("");
        record.state = platform::InstallerState::Running;
        record.installation = first.Installation();
        ASSERT_TRUE(first.Write(record));
        ASSERT_TRUE(platform::ReadInstallerRecord(root, read));
        EXPECT_EQ(read.installation, first.Installation());
        EXPECT_EQ(read.state, platform::InstallerState::Running);
        EXPECT_TRUE(platform::InstallerAtWork(root));       // the look itself takes nothing away
    }
    EXPECT_FALSE(platform::InstallerAtWork(root));
    // The record stays: the last installation's, still "running", now of an
    // installer that is gone.
    ASSERT_TRUE(platform::ReadInstallerRecord(root, read));
    EXPECT_EQ(read.state, platform::InstallerState::Running);
    EXPECT_TRUE(std::filesystem::is_directory(root + ".installer"));
}

// The device profile: defaults, every item, lines that cannot be used.
#include "platform/DeviceProfile.h"

#include "tests/support/TempDeviceRoot.h"

#include <gtest/gtest.h>

using namespace platform;

// The fresh root holds no device-profile.txt, so nothing is parsed and the values checked here are
// the ones a maintainer changes when the default handheld changes.
TEST(DeviceProfile, MissingFileGivesTheHandheldDefaults)
{
    TempDeviceRoot root;
    const DeviceProfile profile = LoadDeviceProfile();
    EXPECT_EQ(profile.screenWidth, 480);
    EXPECT_EQ(profile.screenHeight, 640);
    EXPECT_EQ(profile.dotsPerInch, 192);
    EXPECT_EQ(profile.storageCards, std::vector<std::string>{"Storage Card"});
    EXPECT_TRUE(profile.serialPorts.empty());
}

// A profile is a few lines: a file past 64 KiB is no profile, even one that
// starts like one, and the handheld's defaults stand.
TEST(DeviceProfile, AnOversizedFileGivesTheDefaults)
{
    TempDeviceRoot root;
    // The text is 21 bytes of usable profile and 65536 bytes of '#', 65557 in all. The filler is
    // one long comment line, so only the size can keep the width at 480: parsed, the text would
    // give 800.
    root.MakeFile("device-profile.txt", "[Screen]\nWidth = 800\n" + std::string(64 * 1024, '#'));
    EXPECT_EQ(LoadDeviceProfile().screenWidth, 480);
    root.MakeFile("device-profile.txt", "[Screen]\nWidth = 800\n");
    EXPECT_EQ(LoadDeviceProfile().screenWidth, 800) << "the same item read from a file of normal size";
}

TEST(DeviceProfile, ReadsEveryItem)
{
    TempDeviceRoot root;
    // The spellings differ on purpose: section and key names are taken without regard to case,
    // blanks around '=' may be absent, a line may end in CR LF, and a ';' after a blank starts a
    // comment.
    root.MakeFile("device-profile.txt",
                  "# test device\n"
                  "[screen]\n"
                  "width = 240   ; QVGA\n"
                  "Height=320\r\n"
                  "DotsPerInch = 96\n"
                  "[Storage Cards]\n"
                  "Folder = SD-Karte \xC3\xA4\n"          // UTF-8 ä
                  "Folder = CF Card\n"
                  "[Serial ports]\n"
                  "COM1: = /dev/ttyUSB0\n"
                  "COM10: = /dev/pts/7\n");
    const DeviceProfile profile = LoadDeviceProfile();
    EXPECT_EQ(profile.screenWidth, 240);
    EXPECT_EQ(profile.screenHeight, 320);
    EXPECT_EQ(profile.dotsPerInch, 96);
    // The file is UTF-8 while the profile holds Windows-1252, so the bytes C3 A4 become the single
    // byte E4. The two Folder lines replace the default "Storage Card"; they are not added to it.
    EXPECT_EQ(profile.storageCards, (std::vector<std::string>{"SD-Karte \xE4", "CF Card"}));
    // The size is asserted, not just expected, because the next lines index element 1.
    ASSERT_EQ(profile.serialPorts.size(), 2u);
    EXPECT_EQ(profile.serialPorts[1].deviceName, "COM10:");
    EXPECT_EQ(profile.serialPorts[1].hostDevice, "/dev/pts/7");
}

TEST(DeviceProfile, UnusableLinesAreSkippedAndNamed)
{
    struct Row {
        const char* name;
        const char* line;
    };
    // Each of these lines stands third in the text, after the heading and a good Height line.
    // 99999 fits an int and fails on range alone, while the 20-digit number exceeds even 64 bits
    // and must not wrap round to a usable width.
    const Row rows[] = {
        {"not_a_number", "Width = wide"},
        {"zero", "Width = 0"},
        {"too_big", "Width = 99999"},
        {"trailing_garbage", "Width = 480px"},
        {"overflow", "Width = 99999999999999999999"},
        {"unknown_key", "Depth = 3"},
        {"no_equals", "Width 480"},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.name);
        std::vector<std::string> problems;
        const DeviceProfile profile =
            ParseDeviceProfile(std::string("[Screen]\nHeight = 100\n") + row.line + "\n", problems);
        EXPECT_EQ(profile.screenWidth, 480) << "the default stays";
        EXPECT_EQ(profile.screenHeight, 100) << "the other lines still count";
        ASSERT_EQ(problems.size(), 1u);
        // rfind with start 0 can match only at the beginning, so this is a prefix test. Lines are
        // counted from 1 and the section heading counts too.
        EXPECT_EQ(problems[0].rfind("line 3: ", 0), 0u) << problems[0];
    }
    std::vector<std::string> problems;
    // Seven of the nine lines are refused: an item before any section, a heading without its
    // bracket, an unknown section, a port name without a colon, a host device that is not an
    // absolute path, a card name with a backslash inside, and "..". The other two headings are
    // good.
    ParseDeviceProfile("Width = 1\n[Screen\n[Printer]\n[Serial ports]\nCOM1 = /dev/x\nCOM2: = tty\n"
                       "[Storage cards]\nFolder = a\\b\nFolder = ..\n",
                       problems);
    EXPECT_EQ(problems.size(), 7u);
}

TEST(DeviceProfile, SavedProfileReadsBackTheSame)
{
    TempDeviceRoot root;
    DeviceProfile profile;
    profile.screenWidth = 800;
    // A text without a storage card section reads as the default card, so the writer has to mark
    // an empty list in a way the reader can tell from a missing one.
    profile.storageCards = {};
    // COM3: stands before COM1: so that a writer or a search that sorts the ports would be
    // noticed.
    profile.serialPorts = {{"COM3:", "/dev/ttyS0"}, {"COM1:", "/dev/ttyUSB0"}};
    ASSERT_EQ(SaveDeviceProfile(profile), kErrorNone);
    const DeviceProfile back = LoadDeviceProfile();
    EXPECT_EQ(back.screenWidth, 800);
    EXPECT_TRUE(back.storageCards.empty()) << "an empty card list stays empty";
    ASSERT_EQ(back.serialPorts.size(), 2u);
    EXPECT_EQ(back.serialPorts[0].deviceName, "COM3:");
    // FindDevices is given no profile, only a pattern; the order of its answers follows from the
    // profile just saved.
    EXPECT_EQ(FindDevices("COM*:"), (std::vector<std::string>{"COM3:", "COM1:"})) << "profile order";
    EXPECT_EQ(FindDevices("COM1:"), std::vector<std::string>{"COM1:"});
}

TEST(DeviceProfile, SystemSectionDescribesTheHandheld)
{
    std::vector<std::string> problems;
    DeviceProfile profile = ParseDeviceProfile("", problems);
    EXPECT_EQ(profile.system.processorArchitecture, "ARMv4");
    EXPECT_EQ(profile.system.processorName, "ARMv4");
    EXPECT_EQ(profile.system.processorCount, 1u);
    EXPECT_EQ(profile.system.platformId, 3u);

    // 65535 and 4294967295 are the largest values of 16 and 32 bits and must be taken whole; the
    // rows further down go one past each of them.
    profile = ParseDeviceProfile("[System]\n"
                                 "ProcessorArchitecture = ARMv5TE\n"
                                 "processorname = PXA270 ; Intel\n"
                                 "ProcessorLevel = 5\n"
                                 "ProcessorRevision = 65535\n"
                                 "ProcessorCount = 2\n"
                                 "TotalPhysicalMemory = 4294967295\n"
                                 "PlatformId = 3\nMajorVersion = 5\nMinorVersion = 1\nBuildNumber = 1700\n",
                                 problems);
    EXPECT_TRUE(problems.empty());
    EXPECT_EQ(profile.system.processorArchitecture, "ARMv5TE");
    // The comment goes together with the blank before it, so no trailing blank stays in the name.
    EXPECT_EQ(profile.system.processorName, "PXA270");
    EXPECT_EQ(profile.system.processorLevel, 5u);
    EXPECT_EQ(profile.system.processorRevision, 65535u);
    EXPECT_EQ(profile.system.totalPhysicalMemory, 4294967295u);
    EXPECT_EQ(profile.system.buildNumber, 1700u);

    struct Row {
        const char* name;
        const char* line;
    };
    // An empty value is refused for numbers and texts alike, and an overlong name is refused as a
    // whole, not cut to fit.
    const Row rows[] = {
        {"level_beyond_16_bits", "ProcessorLevel = 65536"},
        {"memory_beyond_32_bits", "TotalPhysicalMemory = 4294967296"},
        {"negative", "BuildNumber = -1"},
        {"empty_number", "MajorVersion ="},
        {"empty_text", "ProcessorName ="},
        {"overlong_text", "ProcessorName = 0123456789012345678901234567890123456789012345678901234567890123"},
        {"unknown_key", "Battery = 100"},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.name);
        // The vector is shared by all rows, so it is emptied to let the count of one speak for
        // this row alone.
        problems.clear();
        profile = ParseDeviceProfile(std::string("[System]\n") + row.line + "\n", problems);
        EXPECT_EQ(problems.size(), 1u);
        EXPECT_EQ(profile.system.processorLevel, 4u) << "defaults stay";
        EXPECT_EQ(profile.system.processorName, "ARMv4");
    }

    // Parsing needs no device root; the root is made only here, where saving and loading begin.
    TempDeviceRoot root;
    DeviceProfile saved;
    // The byte E4 has to survive both conversions, out to the file's encoding and back.
    saved.system.processorName = "StrongARM \xE4";      // Windows-1252 ä
    saved.system.minorVersion = 1;
    ASSERT_EQ(SaveDeviceProfile(saved), kErrorNone);
    const DeviceProfile back = LoadDeviceProfile();
    EXPECT_EQ(back.system.processorName, "StrongARM \xE4");
    EXPECT_EQ(back.system.minorVersion, 1u);
    EXPECT_EQ(back.system.totalPhysicalMemory, saved.system.totalPhysicalMemory);
}

// What the reader takes from a text, the writer writes so that it reads back
// the same at the first round already: values that start with a comment
// marker keep it; a card name with a blank at either end (which the written
// text could not hold) is read without the blank.
TEST(DeviceProfile, WhatIsReadIsWrittenSoThatItReadsBackTheSame)
{
    struct Row {
        const char* name;
        const char* text;
        std::vector<std::string> cards;     // as read; empty: the default card
    };
    const Row rows[] = {
        {"card starting with '#'", "[Storage cards]\nFolder =#x\n", {"#x"}},
        {"processor name starting with ';'", "[System]\nProcessorName =;x\n", {}},
        {"host device with a '#' inside", "[Serial ports]\nCOM1: = /dev/pts#1\n", {}},
        {"card with a blank before its slash", "[Storage cards]\nFolder=K /\n", {"K"}},
        {"card with a blank after its leading slash", "[Storage cards]\nFolder = / K\n", {"K"}},
        {"card with blanks at both ends", "[Storage cards]\nFolder = \\  K L \\\n", {"K L"}},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.name);
        TempDeviceRoot root;
        DeviceProfile previous;
        // The width of 320 is already on file, so a save that reported success without writing
        // would show in the last comparison, where 480 is due.
        previous.screenWidth = 320;
        ASSERT_EQ(SaveDeviceProfile(previous), kErrorNone);

        std::vector<std::string> problems;
        const DeviceProfile read = ParseDeviceProfile(row.text, problems);
        // The streamed message is evaluated only when the assertion fails, so front() is not
        // called on an empty vector.
        ASSERT_TRUE(problems.empty()) << problems.front();
        EXPECT_EQ(read.storageCards, row.cards.empty() ? DeviceProfile{}.storageCards : row.cards);
        std::vector<std::string> again;
        // This round goes through text in memory; the save and load below repeat it through the
        // file.
        EXPECT_EQ(ParseDeviceProfile(FormatDeviceProfile(read), again), read);
        EXPECT_TRUE(again.empty());
        EXPECT_EQ(SaveDeviceProfile(read), kErrorNone);
        EXPECT_EQ(LoadDeviceProfile(), read);
    }
}

// A card name whose blanks, once cut, leave "." or ".." (the folder itself,
// the one above the device root) names no card: the line is refused as a
// problem, and what was read reads back the same.
TEST(DeviceProfile, ACardThatIsADotOnceItsBlanksAreCutIsRefused)
{
    // For example "/ ../" loses its slashes to give " ..", then its blank to give "..". A check
    // made before the cutting would let these values through.
    const char* const values[] = {". \\", "\\ .", " \\ . \\", ".. \\", "\\ ..", "/ ../"};
    for (const char* value : values) {
        SCOPED_TRACE(value);
        std::vector<std::string> problems;
        const DeviceProfile read =
            ParseDeviceProfile(std::string("[Storage cards]\nFolder = ") + value + "\n", problems);
        ASSERT_EQ(problems.size(), 1u);
        EXPECT_NE(problems[0].find("a storage card is one top-level folder name"), std::string::npos) << problems[0];
        // The heading alone takes the default card away, so a section whose one line is refused
        // leaves no card at all.
        EXPECT_TRUE(read.storageCards.empty()) << "the section names no card";
        std::vector<std::string> again;
        EXPECT_EQ(ParseDeviceProfile(FormatDeviceProfile(read), again), read);
        EXPECT_TRUE(again.empty());
    }
}

// A profile made in code whose text would not read back as it stands is not
// saved, and the profile saved before stays.
TEST(DeviceProfile, AProfileThatWouldNotReadBackIsNotSaved)
{
    TempDeviceRoot root;
    DeviceProfile previous;
    previous.screenWidth = 320;
    ASSERT_EQ(SaveDeviceProfile(previous), kErrorNone);
    // "K " and " K" would read back as "K", and "a ;b" as "a", because a blank and a ';' start a
    // comment.
    for (const char* card : {"K ", " K", "a ;b"}) {
        SCOPED_TRACE(card);
        DeviceProfile profile;
        profile.storageCards = {card};
        EXPECT_EQ(SaveDeviceProfile(profile), kErrorInvalidParameter);
        // The whole profile is compared, so a refused save may not leave even part of the new text
        // behind.
        EXPECT_EQ(LoadDeviceProfile(), previous);
    }
}

TEST(DeviceProfile, ValuesOutOfTheirRangeAreNotSaved)
{
    TempDeviceRoot root;
    DeviceProfile profile;
    profile.screenWidth = 0;
    EXPECT_EQ(SaveDeviceProfile(profile), kErrorInvalidParameter);
    // The profile is reset before each case so that the save is refused for one bad value at a
    // time.
    profile = DeviceProfile{};
    // A line break would split the value over two lines of the text.
    profile.system.processorName = "line\nbreak";
    EXPECT_EQ(SaveDeviceProfile(profile), kErrorInvalidParameter);
    profile = DeviceProfile{};
    profile.serialPorts = {{"COM1", "/dev/ttyS0"}};     // no colon: not a device name
    EXPECT_EQ(SaveDeviceProfile(profile), kErrorInvalidParameter);
}

/*
 * Checks the INI reader at two levels. QvIniFile parses text or opens a file, reports failures
 * through an error code and answers with the caller's default when a key is missing or its value
 * does not convert. The setup functions on top of it throw instead, both for a file that cannot be
 * opened and for a GUID or version text that is present but malformed. One sample description with
 * Windows-1252 bytes, repeated keys and a repeated section serves several tests.
 */
#include "desktop-installer/Installer/QvErrors.h"
#include "desktop-installer/Installer/QvIniFile.h"
#include "desktop-installer/QvLib/QvLibErrors.h"
#include "desktop-installer/QvLib/QvLibIniFile.h"

#include "tests/support/TempDeviceRoot.h"

#include <gtest/gtest.h>

using qvlib::QvIniFile;

namespace {

// A package description as the packaging tools on Windows write it:
// Windows-1252, CR LF.
const char kSetupIni[] =
    "; package description\r\n"
    "[Setup]\r\n"
    "Name = Vaerlo 4R Mobile\r\n"
    "GUID={3189E3E9-EA61-49E7-8E44-0B6E00520F1A}\r\n"
    "Version=4.0.7.0\r\n"
    "ReleaseDate=2009-03-17\r\n"
    "Maker=Gr\xFC" "n & S\xF6hne\r\n"
    "Beta=yes\r\n"
    "name=second one loses\r\n"
    "garbage line without equals\r\n"
    "[Other]\r\n"
    "Version=not a version\r\n"
    "[setup]\r\n"
    "Late=found in the repeated section\r\n";

} // namespace

TEST(QvIniFile, ReadsSectionsKeysAndTypes)
{
    const auto ini = QvIniFile::Parse(kSetupIni);
    // Section and key are found whatever their case, and the blanks around the equals sign are
    // dropped. Of the two name lines the first wins.
    EXPECT_EQ(ini->ReadString("SETUP", "name", "-"), "Vaerlo 4R Mobile");
    // The sample's single byte FC comes back as the UTF-8 pair C3 BC: text is converted on
    // reading.
    EXPECT_EQ(ini->ReadString("Setup", "Maker", "-"), "Gr\xC3\xBCn & S\xC3\xB6hne");
    // The second [setup] heading continues the first section instead of replacing it or being
    // ignored.
    EXPECT_EQ(ini->ReadString("Setup", "Late", "-"), "found in the repeated section");
    EXPECT_EQ(ini->ReadString("Setup", "Absent", "default"), "default");
    EXPECT_EQ(ini->ReadString("Missing", "Name", "default"), "default");
    EXPECT_TRUE(ini->ReadBool("Setup", "Beta", false));
    EXPECT_TRUE(ini->ReadBool("Setup", "Name", true));            // not a boolean: default
    // 2009-03-17 is day 39889 of the desktop's date-time (1899-12-30 = 0).
    EXPECT_DOUBLE_EQ(ini->ReadDateTime("Setup", "ReleaseDate", 0), 39889.0);
}

TEST(QvIniFile, DateTimes)
{
    // Day 61 follows from counting: 1900-01-01 is day 2, January has 31 days and February 1900 has
    // 28, as that year is no leap year. Noon adds half a day. The rows with -1.0 are refused: a
    // day or month that does not exist, a T between date and time, another field order, and hour
    // 24.
    const struct { const char* text; double days; } rows[] = {
        {"1899-12-30", 0.0}, {"1900-03-01", 61.0}, {"2000-02-29 12:00", 36585.5},
        {"2001-02-29", -1.0}, {"2009-13-01", -1.0}, {"2009-03-17T10:00", -1.0}, {"17.03.2009", -1.0},
        {"2009-03-17 24:00", -1.0},
    };
    for (const auto& row : rows) {
        SCOPED_TRACE(row.text);
        const auto ini = QvIniFile::Parse(std::string("[S]\nD=") + row.text + "\n");
        // The default is -1.0 because 0.0 is itself a valid result, for 1899-12-30.
        EXPECT_DOUBLE_EQ(ini->ReadDateTime("S", "D", -1.0), row.days);
    }
}

TEST(QvIniFile, Utf8WithByteOrderMarkAndBrokenBytes)
{
    // The byte order mark is removed, as otherwise the first line would not begin with the
    // section's bracket. The lone C3 is replaced by U+FFFD, and the text around it survives.
    const auto ini = QvIniFile::Parse("\xEF\xBB\xBF[S]\nA=Stra\xC3\x9F" "e\nB=bad \xC3 byte\n");
    EXPECT_EQ(ini->ReadString("S", "A", ""), "Stra\xC3\x9F" "e");
    EXPECT_EQ(ini->ReadString("S", "B", ""), "bad \xEF\xBF\xBD byte");
}

TEST(QvIniFile, OpenRefusesMissingAndOversizedFiles)
{
    TempDeviceRoot folder;
    uint32_t error = 0;
    EXPECT_EQ(QvIniFile::Open(folder.Host("none.ini"), error), nullptr);
    EXPECT_EQ(error, qvlib::kQvErrFileNotFound);
    // One byte above the limit, the smallest size that has to be refused.
    folder.MakeFile("big.ini", std::string(QvIniFile::kMaxIniFileBytes + 1, 'x'));
    EXPECT_EQ(QvIniFile::Open(folder.Host("big.ini"), error), nullptr);
    EXPECT_EQ(error, qvlib::kQvErrFileTooLarge);
    folder.MakeFile("setup.ini", kSetupIni);
    EXPECT_NE(QvIniFile::Open(folder.Host("setup.ini"), error), nullptr);
    // Success overwrites the error code left by the failed call before it.
    EXPECT_EQ(error, qvlib::kQvOk);
}

TEST(IniRead, GuidAndVersionTextsAreChecked)
{
    TempDeviceRoot folder;
    folder.MakeFile("setup.ini", kSetupIni);
    const setup::TIniFile ini = setup::OpenIniFile(QString::fromStdString(folder.Host("setup.ini")));
    EXPECT_EQ(setup::GUIDToStr(setup::IniReadGUID(ini, "Setup", "GUID", {})),
              "{3189E3E9-EA61-49E7-8E44-0B6E00520F1A}");
    // A missing key gives the default, here the null GUID.
    EXPECT_TRUE(setup::IniReadGUID(ini, "Setup", "None", {}).IsNull());
    EXPECT_EQ(setup::IniReadVersion(ini, "Setup", "Version", 0), 0x04000700u);
    EXPECT_EQ(setup::IniReadVersion(ini, "Setup", "None", 7), 7u);
    // The default covers a missing key, not a bad value: "not a version" throws although a default
    // was given.
    EXPECT_THROW(setup::IniReadVersion(ini, "Other", "Version", 0), setup::EConvertError);
    EXPECT_THROW(setup::IniReadGUID(ini, "Setup", "Name", {}), setup::EConvertError);
    EXPECT_EQ(setup::IniReadString(ini, "Setup", "Name", ""), "Vaerlo 4R Mobile");
    EXPECT_THROW(setup::OpenIniFile(QString::fromStdString(folder.Host("none.ini"))), setup::EQvError);
}

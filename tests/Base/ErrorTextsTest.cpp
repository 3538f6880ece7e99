// Error texts: every English message byte for byte, the shared "Unspecified"
// record for codes without one, the fall-back to English of untranslated
// languages, and which language slots each record fills.
#include "QvLibC/Base/QvErrors.h"

#include "platform/CodePage.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdio>
#include <set>
#include <string>

namespace {

// Fixture for tests that depend on the current language. The language is set through free
// functions, so a choice made in one test would still hold in the next; Speak makes the choice and
// TearDown undoes it.
class ErrorTexts : public ::testing::Test {
protected:
    // GoogleTest runs this after each test of the fixture, also when an expectation failed, so a
    // test that ends in Danish or Dutch does not change what a later test sees.
    void TearDown() override
    {
        SetAvailableLanguages(1);
        SetLanguage(LanguageEnglish);
    }

    // Chooses the language GetErrorText answers in. All languages are made available first, so an
    // English answer in a Danish test points to a record without Danish text and not to a language
    // left out of the available ones.
    static void Speak(int32_t language)
    {
        // 0xFF sets bits 0 to 7, one for each of the eight languages; TearDown goes back to 1,
        // which is bit 0 alone.
        SetAvailableLanguages(0xFF);
        SetLanguage(language);
    }
};

// Formats a code the way the tables below write it, so that a failure message can be searched for
// in them. The result is a std::string, because the buffer ends with the call.
std::string Hex(int32_t code)
{
    // The longest result is "0x" with eight digits, 10 characters and a terminator, so 16 bytes
    // hold any 32-bit code.
    char text[16];
    // %X expects an unsigned value. The cast also fixes how a negative code prints: -1 becomes
    // 0xFFFFFFFF.
    std::snprintf(text, sizeof text, "0x%X", static_cast<uint32_t>(code));
    return text;
}

// The language slots a record fills, as bits 1 << (language - 1).
enum SlotSet : uint32_t {
    // Bits 0, 1, 2, 6 and 7 are languages 1, 2, 3, 7 and 8. Bits 3 to 5 belong to French, Spanish
    // and Italian and are clear in all three patterns.
    kEnNlDeDkSe = 0b1100'0111,   // English, Dutch, German, Danish, Swedish
    // The pattern above without bit 2, so German falls back to English: code 0x3 has a Danish text
    // but shows "Operation timed out" in German.
    kEnNlDkSe = 0b1100'0011,     // English, Dutch, Danish, Swedish
    // Danish, Swedish and German fall back to English here, as 0x6 does with "Out of memory".
    kEnNl = 0b0000'0011,         // English and Dutch only
};

// One expected record. Three tests read the table: one compares the texts, one the set of codes,
// one the filled slots. A record added to the library therefore needs a row here with all three
// values right.
struct EnglishRow {
    // Signed, like the codes the library takes; the upper 16 bits act as the group and the lower
    // 16 as the number within it, so 0x10002 is number 2 of group 1.
    int32_t code;
    // These texts are plain ASCII, which has the same bytes in UTF-8 and Windows-1252, so they can
    // be compared with the library's bytes without conversion.
    const char* english;
    // The slots that must hold a text; the slots left out must be empty, which is checked as well.
    SlotSet slots;
};

// Every code with a message of its own, as users see it in English (spelling
// slips included). 0x32 and 0x33 show a UNC path: two leading backslashes.
const EnglishRow kEnglish[] = {
    {0x0, "No error", kEnNlDeDkSe},
    {0x1, "Unknown error", kEnNlDeDkSe},
    {0x2, "The operation was cancelled by the user", kEnNlDeDkSe},
    {0x3, "Operation timed out", kEnNlDkSe},
    {0x4, "A duplicate was added to a list that supports no duplicates", kEnNlDkSe},
    {0x5, "A conversion error occured", kEnNlDkSe},
    {0x6, "Out of memory", kEnNl},
    {0x7, "Resource not found", kEnNl},
    {0x8, "Error loading resource", kEnNl},
    {0xA, "Error during compression of data", kEnNlDkSe},
    {0xB, "Error during uncompression of data", kEnNlDkSe},
    {0x14, "The path is invalid (it contains syntax errors)", kEnNlDkSe},
    {0x15, "The system cannot find the path specified", kEnNlDkSe},
    {0x16, "Cannot get long name of path", kEnNlDkSe},
    {0x17, "Cannot get short name of path", kEnNlDkSe},
    {0x1E, "The directory is not empty", kEnNlDkSe},
    {0x1F, "The directory cannot be created", kEnNlDkSe},
    {0x20, "The disk is full", kEnNlDkSe},
    {0x28, "IO-operation is pending", kEnNlDkSe},
    {0x32, R"(The system cannot find the server specified (\\<server>\share\path))", kEnNlDkSe},
    {0x33, R"(The system cannot find the share on the server specified (\\server\<share>\path))", kEnNlDkSe},
    {0x3C, "Error reading a STD file", kEnNl},
    {0x3D, "Error writing to a STD file", kEnNl},
    {0x46, "The Dynamic Data Exchange (DDE) transaction failed.", kEnNl},
    {0x10000, "The file could not be found", kEnNlDeDkSe},
    {0x10001, "The file could not be created", kEnNlDeDkSe},
    {0x10002, "Cannot create a temporary file", kEnNlDkSe},
    {0x10003, "Access denied", kEnNlDkSe},
    {0x10004, "Read access denied", kEnNlDkSe},
    {0x10005, "Write access denied", kEnNlDkSe},
    {0x10006, "Media is write-protected", kEnNlDkSe},
    {0x10007, "A sharing violation occurred", kEnNl},
    {0x10008, "Cannot read from the specified file", kEnNlDkSe},
    {0x10009, "Not all requested bytes could be read", kEnNlDkSe},
    {0x1000A, "Cannot write to the specified file", kEnNlDkSe},
    {0x1000B, "Not all requested bytes could be written", kEnNlDkSe},
    {0x1000C, "Cannot move the file pointer of the specified file", kEnNlDkSe},
    {0x1000D, "Cannot delete the specified file", kEnNlDkSe},
    {0x1000E, "Cannot rename the specified file", kEnNlDkSe},
    {0x1000F, "Cannot get the file time of the specified file", kEnNlDkSe},
    {0x10010, "Cannot set the file time of the specified file", kEnNlDkSe},
    {0x10011, "Cannot get the file size of the specified file", kEnNlDkSe},
    {0x10012, "Cannot set the file size of the specified file", kEnNlDkSe},
    {0x10013, "Cannot get the file attributes of the specified file", kEnNlDkSe},
    {0x10014, "Cannot set the file attributes of the specified file", kEnNlDkSe},
    {0x10015, "Cannot flush file buffers", kEnNlDkSe},
    {0x10016, "Cannot close file", kEnNlDkSe},
    {0x10017, "Error durring finding of a file", kEnNlDkSe},
    {0x10018, "There is no application associated with the given file name extension", kEnNl},
    {0x10019, "One of the library files necessary to run the application can't be found.", kEnNl},
    {0x1001A, "File already exists.", kEnNl},
    {0x1001B, "Filename too long.", kEnNl},
    {0x1001E, "The file type is unknown", kEnNlDkSe},
    {0x1001F, "The format of the file is incorrect", kEnNlDkSe},
    {0x10020, "The file has an invalid header", kEnNlDkSe},
    {0x10021, "The file version is unknown", kEnNlDkSe},
    {0x10022, "The file version is newer than supported by this application", kEnNlDkSe},
    {0x10023, "The file version is not supported", kEnNlDkSe},
    {0x10024, "The actual file size differs from the file size stored in the file", kEnNlDkSe},
    {0x10025, "The actual file checksum differs from the file checksum stored in the file", kEnNlDkSe},
    {0x10026, "The file contains a syntax error", kEnNl},
    {0x10027, "The fileset is incomplete", kEnNl},
    {0x20000, "Registry error", kEnNlDkSe},
    {0x20001, "The registry key is invalid (invalid handle or syntax errors)", kEnNlDkSe},
    {0x20002, "The registry key or value could not be found", kEnNlDkSe},
    {0x20003, "Error during reading from the registry", kEnNlDkSe},
    {0x20004, "Error during writing to the registry", kEnNlDkSe},
    {0x20005, "The datatype of the registry value is invalid", kEnNlDkSe},
    {0x30000, "The device was not found", kEnNlDkSe},
    {0x30001, "The device is in use", kEnNlDkSe},
    {0x30002, "Cannot open the device", kEnNlDkSe},
    {0x30003, "Cannot read from the device", kEnNlDkSe},
    {0x30004, "Cannot write to the device", kEnNlDkSe},
    {0x30005, "Could not perform a synchronous write to the device because an asynchronous write operation is pending", kEnNlDkSe},
    {0x30006, "The device is not ready", kEnNlDkSe},
    {0x30007, "The device is not functioning", kEnNlDkSe},
    {0x3000A, "Cannot get the properties of the COM port", kEnNlDkSe},
    {0x3000B, "Cannot get the state of the COM port", kEnNlDkSe},
    {0x3000C, "Cannot set the mask of the COM port", kEnNlDkSe},
    {0x3000D, "Cannot set the state of the COM port", kEnNlDkSe},
    {0x3000E, "Cannot set the timeout values of the COM port", kEnNlDkSe},
    {0x3000F, "Cannot setup the COM port", kEnNlDkSe},
    {0x50000, "A recipient matched more than one of the recipient descriptor structures and MAPI_DIALOG was not set. No message was sent.", kEnNl},
    {0x50001, "The specified attachment was not found. No message was sent.", kEnNl},
    {0x50002, "The specified attachment could not be opened. No message was sent.", kEnNl},
    {0x50003, "The type of a recipient was not MAPI_TO, MAPI_CC, or MAPI_BCC. No message was sent.", kEnNl},
    {0x50004, "One or more unspecified errors occurred. No message was sent.", kEnNl},
    {0x50006, "One or more recipients were invalid or did not resolve to any address.", kEnNl},
    {0x50007, "There was no default logon, and the user failed to log on successfully when the logon dialog box was displayed. No message was sent.", kEnNl},
    {0x50008, "There were too many file attachments. No message was sent.", kEnNl},
    {0x50009, "There were too many recipients. No message was sent.", kEnNl},
    {0x5000A, "A recipient did not appear in the address list. No message was sent.", kEnNl},
    {0x5000B, "The text in the message was too large to sent. The message was not sent.", kEnNl},
    {0x60000, "Version resource not found", kEnNlDkSe},
    {0x60001, "Value 'ProductName' not found in version resource", kEnNlDkSe},
    {0x60002, "Value 'FileVersion' not found in version resource", kEnNlDkSe},
    {0x70001, "Unsupported pixel format", kEnNlDkSe},
    {0x70002, "Unknown pixel format", kEnNlDkSe},
    {0x70003, "Unsupported bit count", kEnNlDkSe},
    {0x70004, "Compression method not supported", kEnNlDkSe},
    {0x70005, "Compression method unknown", kEnNlDkSe},
    {0x70006, "The plane count is not supported", kEnNlDkSe},
    {0x70007, "Right to left pixel order is not supported", kEnNlDkSe},
    {0x7000A, "Image size mismatch", kEnNlDkSe},
    {0x7000B, "Image size too large", kEnNlDkSe},
    {0x80000, "Invalid coordinate system", kEnNlDkSe},
    {0x80001, "Latitude out of range", kEnNl},
    {0x80002, "Longitude out of range", kEnNl},
    {0x8000A, "Unknown ellipsoid", kEnNlDkSe},
    {0x8000B, "Invalid ellipsoid", kEnNlDkSe},
    {0x80014, "Unknown chart datum", kEnNlDkSe},
    {0x80015, "Invalid chart datum", kEnNlDkSe},
    {0x8001E, "Unknown projection", kEnNlDkSe},
    {0x8001F, "Invalid projection", kEnNlDkSe},
    {0x80020, "Calibration parameter k0 is invalid", kEnNlDkSe},
    {0x80021, "Calibration parameter Lat0 is invalid", kEnNlDkSe},
    {0x80022, "Calibration parameter Long0 is invalid", kEnNlDkSe},
    {0x80023, "Calibration parameter Lat1 is invalid", kEnNlDkSe},
    {0x80024, "Calibration parameter Lat2 is invalid", kEnNlDkSe},
    {0x80028, "The calibration hasn't been initialized", kEnNlDkSe},
    {0x80029, "The width of the calibration is invalid", kEnNlDkSe},
    {0x8002A, "The height of the calibration is invalid", kEnNlDkSe},
    {0x8002B, "The number of calibration points is invalid", kEnNlDkSe},
    {0x8002C, "The calibration points are too close", kEnNlDkSe},
    {0x8002D, "Two calibration point's pixel coordinates have the same value", kEnNlDkSe},
    {0x8002E, "Two calibration point's projection coordinates have the same value", kEnNlDkSe},
    {0x8002F, "The calibration is upside-down", kEnNlDkSe},
    {0x80030, "The calibration is mirrored from left to right", kEnNlDkSe},
    {0xA0000, "Operation not supported on this version of a MXJ2-file", kEnNlDkSe},
    {0xA0001, "Error during renaming of a MXJ2-file", kEnNlDkSe},
    {0xA0002, "Width of the chart is invalid", kEnNlDkSe},
    {0xA0003, "Height of the chart is invalid", kEnNlDkSe},
    {0xA0004, "Mipmap count of the chart is invalid", kEnNlDkSe},
    {0xA0005, "Number of bounds points is invalid", kEnNlDkSe},
    {0xA0006, "Chart datum type is unknown", kEnNlDkSe},
    {0xA0007, "Source format code is unknown", kEnNlDkSe},
    {0xA0008, "Link type code is unknown", kEnNlDkSe},
    {0xA0009, "The updated bitmap and the original chart have different sizes", kEnNlDkSe},
    {0xA000A, "No update available for this tile", kEnNlDkSe},
    {0xB0000, "Cannot modify or delete a read-only item", kEnNlDkSe},
    {0xB0001, "Cannot add a temporary waypoint to a group", kEnNl},
    {0xB0002, "Item is not exportable", kEnNlDkSe},
    {0xB0003, "Item is not importable", kEnNlDkSe},
    {0xB000A, "Maximum number of groups in this database is reached", kEnNlDkSe},
    {0xB000C, "Maximum number of links of the waypoint is reached", kEnNlDkSe},
    {0xB000D, "Maximum number of routes in this database is reached", kEnNlDkSe},
    {0xB000E, "Maximum number of route points of the route is reached", kEnNlDkSe},
    {0xB000F, "Maximum number of waypoint types in this database is reached", kEnNlDkSe},
    {0xB0010, "Maximum number of waypoints in this database is reached", kEnNlDkSe},
    {0xB0014, "Icon image is too small", kEnNlDkSe},
    {0xB0015, "Icon image is too large", kEnNlDkSe},
    {0xB0016, "Icon origin is outside icon", kEnNlDkSe},
    {0xB001E, "Font size too small", kEnNlDkSe},
    {0xB001F, "Font size too large", kEnNlDkSe},
    {0xB0028, "Light characteristic is too long.", kEnNl},
    {0xB0029, "Name of item is too long", kEnNlDkSe},
    {0xB002A, "Primary key is too long.", kEnNl},
    {0xB0032, "Cannot set the position of a route point when a waypoint is attached to it", kEnNlDkSe},
    {0xB0033, "Waypoint not found", kEnNlDkSe},
    {0xB003C, "The database type differs from the expected type.", kEnNl},
    {0xB003D, "The database GUID differs from the expected GUID.", kEnNl},
    {0xC0000, "Operation not supported", kEnNlDkSe},
    {0xC0001, "Invalid data", kEnNlDkSe},
    {0xC0002, "Too many points in route", kEnNlDkSe},
    {0xC0003, "Sent data was rejected by the device", kEnNlDkSe},
    {0xC000A, "Unknown device brand", kEnNlDkSe},
    {0xC000B, "Device class unknown", kEnNlDkSe},
    {0xC000C, "Device classes do not match", kEnNlDkSe},
    {0xC000D, "Cannot perform this operation on an opened device", kEnNlDkSe},
    {0xC000E, "Cannot perform this operation on a device that is not opened", kEnNlDkSe},
    {0xC000F, "The device is not attached to a port", kEnNlDkSe},
    {0xC0010, "The device was closed due to a port error", kEnNlDkSe},
    {0xC0011, "The device path is invalid", kEnNlDkSe},
    {0xC0012, "The device paths do not match", kEnNlDkSe},
    {0xC0014, "Port class unknown", kEnNlDkSe},
    {0xC0015, "Port classes don't match", kEnNlDkSe},
    {0xC0016, "The specified port is already attached to a device", kEnNlDkSe},
    {0xC0017, "The specified port could not be found", kEnNlDkSe},
    {0xC0018, "The specified port is opened", kEnNlDkSe},
    {0xC001E, "Protocol is busy", kEnNlDkSe},
    {0xC001F, "The specified protocol is not supported", kEnNlDkSe},
    {0xC0020, "The specified protocol differs from the protocol already attached to the port", kEnNlDkSe},
    {0xC0021, "The specified protocol is unknown", kEnNlDkSe},
    {0x110001, "The track contains less than 2 points", kEnNlDkSe},
    {0x110002, "The track is not in logging mode", kEnNlDkSe},
    {0x1A0000, "Not supported", kEnNl},
};

// EXPECT_STREQ compares the characters and not the pointers. A single changed letter, or a lost
// full stop as at the end of 0x46, fails until table and library agree again.
TEST_F(ErrorTexts, EnglishTextsByteForByte)
{
    // Set explicitly, because the first test to run has no TearDown before it that would have
    // chosen English.
    Speak(LanguageEnglish);
    for (const EnglishRow& row : kEnglish) {
        // The expectations do not stop the loop, so several rows can fail in one run; the trace
        // tells which code each failure belongs to.
        SCOPED_TRACE(Hex(row.code));
        EXPECT_STREQ(GetErrorText(row.code), row.english);
    }
}

// Compares the codes in both directions: a record without a row is reported inside the loop, a row
// without a record by the comparison of the two sets at the end.
TEST_F(ErrorTexts, RecordsAreExactlyTheKnownCodes)
{
    std::set<int32_t> known;
    for (const EnglishRow& row : kEnglish) known.insert(row.code);
    std::set<int32_t> recorded;
    for (const ErrorTextRecord& record : ErrorTextRecords()) {
        SCOPED_TRACE(Hex(record.code));
        // Reports a stray record under its own code, which is easier to read than the difference
        // between two long sets.
        EXPECT_TRUE(known.contains(record.code));
        // insert returns false in second when the code is already there. The set drops the repeat,
        // so the final comparison could not show a code that is recorded twice.
        EXPECT_TRUE(recorded.insert(record.code).second) << "code twice";
    }
    // After the loop has ruled out stray codes, a difference here means that a code of the table
    // has no record.
    EXPECT_EQ(recorded, known);
}

// Strictly ascending order: each code must be greater than the one before it. An empty list or a
// single record passes, since there is no pair to compare.
TEST_F(ErrorTexts, RecordsAscendByCode)
{
    // Held in a variable so that begin() and end() belong to the same object; two separate calls
    // would not promise that.
    const auto records = ErrorTextRecords();
    // adjacent_find returns the first element of the first pair for which the predicate is true.
    // The predicate describes a wrong pair, so reaching the end means the order is right.
    const auto out = std::adjacent_find(records.begin(), records.end(),
                                        [](const ErrorTextRecord& a, const ErrorTextRecord& b) {
                                            // >= and not >, so equal neighbours count as wrong
                                            // too: 0x8 then 0xA passes, 0xA then 0xA or 0xA then
                                            // 0x8 is found.
                                            return a.code >= b.code;
                                        });
    // out points to the first record of the pair, so the one that breaks the order is the record
    // after the code printed.
    if (out != records.end()) ADD_FAILURE() << "out of order after " << Hex(out->code);
}

// A code without a record and a name for the reason it was picked; the name appears in the failure
// trace.
struct UnknownRow {
    const char* name;
    int32_t code;
};

// "Unspecified" as each language shows it: German, French, Spanish and
// Italian have no translation and show English.
const char* const kUnspecified[kLanguageCount] = {
    "Unspecified", "Niet gespecificeerd", "Unspecified", "Unspecified",
    "Unspecified", "Unspecified", "Uspeciferet", "Ospecificerad",
};

// Asks for each of the 15 codes in each of the eight languages. The expected text depends on the
// language alone, as these codes share one record.
TEST_F(ErrorTexts, CodesWithoutRecordGiveUnspecified)
{
    // The codes lie just beside known ones or at the ends of the range. 0x9 sits between 0x8 and
    // 0xA, and 0x1A0001 directly follows the last record. 0x20006 has a number that is known as
    // 0x6 and 0x10006 but not in group 2, so a lookup that dropped the group would answer "Out of
    // memory". The negative values and the two limits show that the whole signed range is
    // accepted.
    const UnknownRow rows[] = {
        {"gap_in_general_group", 0x9},
        {"gap_before_path_codes", 0xC},
        {"after_last_general_code", 0x47},
        {"after_last_file_code", 0x10028},
        {"gap_in_file_group", 0x1001C},
        {"gap_in_mail_group", 0x50005},
        {"pixel_group_starts_at_one", 0x70000},
        {"group_without_codes", 0x40000},
        {"gap_in_waypoint_group", 0xB000B},
        {"after_last_code", 0x1A0001},
        {"number_of_known_code_in_other_group", 0x20006},
        {"minus_one", -1},
        {"negated_known_code", -0x10000},
        {"int_min", INT32_MIN},
        {"int_max", INT32_MAX},
    };
    // Language numbers start at 1 and end at kLanguageCount itself, hence <= here and the - 1
    // wherever a number becomes an index.
    for (int32_t language = 1; language <= kLanguageCount; ++language) {
        Speak(language);
        for (const UnknownRow& row : rows) {
            // The first part is made a std::string because two character pointers cannot be added.
            // The language is named as well, since the same row runs once per language.
            SCOPED_TRACE(std::string(row.name) + " in language " + std::to_string(language));
            // Danish is language 7 and reads kUnspecified[6], "Uspeciferet"; German is 3 and reads
            // index 2, the English word.
            EXPECT_STREQ(GetErrorText(row.code), kUnspecified[language - 1]);
        }
    }
}

// One lookup with its own language, unlike the tables above, which run in English or in all
// languages.
struct LanguageRow {
    const char* name;
    int32_t language;
    int32_t code;
    const char* utf8;   // expected text, compared after conversion to UTF-8
};

// Covers both outcomes of GetErrorText: the slot of the current language where it is filled, and
// the English text where it is empty. Rows for the same code in several languages show that the
// choice is made per record and per language.
TEST_F(ErrorTexts, CurrentLanguageOrEnglish)
{
    // Code 0x3 shows the difference within one record: its slots are kEnNlDkSe, so Danish gets its
    // own sentence and German the English one. 0x1A0000 is kEnNl, so Dutch is translated and
    // Swedish is not.
    const LanguageRow rows[] = {
        {"success_in_english", LanguageEnglish, 0x0, "No error"},
        {"cancelled_dutch", LanguageDutch, 0x2, "De bewerking is geannuleerd door de gebruiker"},
        // The German and Danish of this record are the system's own wording.
        {"cancelled_german", LanguageGerman, 0x2, "Die Bearbeitung is beended durch die Benutzer"},
        {"cancelled_danish", LanguageDanish, 0x2, "Operationen blev afbruft af brugeren"},
        {"cancelled_swedish", LanguageSwedish, 0x2, "Operationen avbröts av användaren"},
        {"cancelled_french_is_english", LanguageFrench, 0x2, "The operation was cancelled by the user"},
        {"cancelled_italian_is_english", LanguageItalian, 0x2, "The operation was cancelled by the user"},
        {"danish_without_translation_is_english", LanguageDanish, 0x6, "Out of memory"},
        {"danish_timeout", LanguageDanish, 0x3, "Tidsfristen for operationen udløb"},
        {"german_file_not_found", LanguageGerman, 0x10000, "Die Datei wurde nicht gefunden"},
        {"german_without_translation_is_english", LanguageGerman, 0x20000, "Registry error"},
        {"german_timeout_is_english", LanguageGerman, 0x3, "Operation timed out"},
        {"swedish_dutch_only_record_is_english", LanguageSwedish, 0x1A0000, "Not supported"},
        {"dutch_dutch_only_record", LanguageDutch, 0x1A0000, "Niet ondersteund"},
        {"swedish_letters", LanguageSwedish, 0x10022, "Filversionen är nyare än vad detta program stöder"},
        {"dutch_diaeresis", LanguageDutch, 0x80028, "De kalibratie is niet geïnitialiseerd"},
        {"dutch_unc_path", LanguageDutch, 0x32,
         R"(Het systeem kan de opgegeven server niet vinden (\\<server>\share\path))"},
        {"unc_path_english", LanguageEnglish, 0x33,
         R"(The system cannot find the share on the server specified (\\server\<share>\path))"},
    };
    for (const LanguageRow& row : rows) {
        SCOPED_TRACE(row.name);
        // Called for each row because neighbouring rows differ in language; the setting of the row
        // before would otherwise decide the answer.
        Speak(row.language);
        // The library's bytes are Windows-1252 and this source is UTF-8: "ö" is the byte 0xF6
        // there and the two bytes 0xC3 0xB6 here. Converting the library's side keeps failure
        // messages readable too.
        EXPECT_EQ(platform::Cp1252ToUtf8(GetErrorText(row.code)), row.utf8);
    }
}

// Which slots hold a text: the pattern of each record's marker, and for
// "Unspecified" English, Dutch, Danish and Swedish.
TEST_F(ErrorTexts, FilledSlotsFollowTheRecordsMarker)
{
    // Reads the slots of the record itself. GetErrorText would not do, because it replaces an
    // empty slot by English and so hides what is tested; for the same reason no language has to be
    // chosen first.
    const auto check = [](const CLanguageText& texts, uint32_t slots) {
        for (int32_t language = 1; language <= kLanguageCount; ++language) {
            SCOPED_TRACE("language " + std::to_string(language));
            // An empty string, not a null pointer, stands for a missing translation, so the first
            // character can be read without a check.
            const bool filled = texts.texts[language - 1][0] != '\0';
            // Fails for a missing text and for an unexpected one. With kEnNlDkSe, 0xC3, language 3
            // gives 0xC3 >> 2 = 0x30 with bit 0 clear, so German must be empty; language 7 gives
            // 0xC3 >> 6 = 3 with bit 0 set, so Danish must be filled.
            EXPECT_EQ(filled, (slots >> (language - 1) & 1u) != 0);
        }
    };
    for (const EnglishRow& row : kEnglish) {
        SCOPED_TRACE(Hex(row.code));
        check(ErrorTextOf(row.code), row.slots);
    }
    // The traces inside the loop ended with their iterations; this one holds until the end of the
    // test and marks the last check.
    SCOPED_TRACE("Unspecified");
    // -1 has no record and so yields the shared one. Its slots agree with kUnspecified, where
    // Dutch, Danish and Swedish have a word of their own and German shows English.
    check(ErrorTextOf(-1), kEnNlDkSe);
}

// A translation typed as UTF-8 into the source would show as two Latin-1
// characters per letter ("Ã¶" for "ö"); every byte above ASCII must be a
// letter of the five languages, and no text holds control characters.
TEST_F(ErrorTexts, TextsAreWindows1252Letters)
{
    // Seventeen letters, two bytes each in UTF-8. A translation that needs another letter above
    // ASCII needs that letter added here.
    const std::string letters = "äöüßÄÖÜåæøÅÆØéëïÉ";
    // Converted so that one letter is one byte. A search for single bytes in the UTF-8 form would
    // also match halves of letters and accept the very mistake this test looks for.
    const std::string allowed = platform::Utf8ToCp1252(letters);
    const auto check = [&allowed](const char* text) {
        for (const char* p = text; *p != '\0'; ++p) {
            // char may be signed, in which case 0xF6 would be -10: it would fail the test against
            // 0x20 and not reach the branch for bytes from 0x80.
            const auto byte = static_cast<unsigned char>(*p);
            // Rejects tabs and line breaks among others, as they lie below 0x20; the space, 0x20
            // itself, passes.
            EXPECT_GE(byte, 0x20) << "in \"" << platform::Cp1252ToUtf8(text) << '"';
            if (byte >= 0x80) {
                // An "ö" left in UTF-8 is 0xC3 0xB6. 0xC3 is "Ã" in Windows-1252 and not in the
                // list, so the first of the two bytes already fails.
                EXPECT_NE(allowed.find(*p), std::string::npos)
                    << "byte " << Hex(byte) << " in \"" << platform::Cp1252ToUtf8(text) << '"';
            }
        }
    };
    for (const ErrorTextRecord& record : ErrorTextRecords()) {
        SCOPED_TRACE(Hex(record.code));
        // Runs over all eight slots. An empty slot ends the character loop at once, so missing
        // translations need no special case.
        for (const char* text : record.texts.texts) check(text);
    }
    // The "Unspecified" record is not part of ErrorTextRecords(), so the loop above does not reach
    // it.
    for (const char* text : ErrorTextOf(-1).texts) check(text);
}

// Here the pointers themselves are compared: EXPECT_EQ on two const char* looks at addresses,
// where EXPECT_STREQ would look at the text. Equal addresses mean that no copy is made per call.
TEST_F(ErrorTexts, PointsIntoConstantRecords)
{
    // Dutch, so that the last expectation looks at a slot other than the first; code 0x2 has a
    // Dutch text, so no fall-back takes part.
    Speak(LanguageDutch);
    // The same record, the same bytes: callers keep the pointer, never free it.
    EXPECT_EQ(GetErrorText(0x2), GetErrorText(0x2));
    // Two different codes without a record lead to the same bytes, which shows that one record
    // serves them both.
    EXPECT_EQ(GetErrorText(0x9), GetErrorText(-1));
    EXPECT_EQ(GetErrorText(0x2), ErrorTextOf(0x2).texts[LanguageDutch - 1]);
}

} // namespace

// The crash hand-over: the report file's name, its newest-first content and
// line limit, its atomic replacement (a failed or killed writer leaves the
// old reports whole), the hand-over file's bytes, and the message the
// restarted instance shows from it. The restart itself, across processes,
// is in CrashRestartTest.cpp.
#include "QvLibC/Base/QvExceptionLog.h"

#include "QvLibC/Base/QvApplication.h"
#include "QvLibC/Base/QvErrors.h"
#include "QvLibC/Base/QvLanguageText.h"
#include "platform/AtomicFile.h"
#include "platform/MessageBox.h"
#include "tests/support/ScopedFileFaults.h"
#include "tests/support/ScopedLibrary.h"

#include <gtest/gtest.h>

#include <csignal>
#include <string>
#include <vector>

namespace {

// "<prefix> <n>" lines 1..count, each ended by `end`.
std::string Lines(const std::string& prefix, int count, const std::string& end = "\r\n")
{
    // Lines("old", 2) gives "old 1\r\nold 2\r\n". The numbers show which lines survived a cut, and
    // a count of 0 gives an empty string.
    std::string text;
    for (int i = 1; i <= count; ++i) text += prefix + " " + std::to_string(i) + end;
    return text;
}

// The host path below the device root of a device path ("\\Temp\\a" -> "Temp/a").
std::string HostRelative(std::string_view devicePath)
{
    // Searching backwards from position 0 can only match at the very start, so this asks whether
    // the path begins with a backslash. Just that one is dropped; a path without it is kept whole.
    std::string relative(devicePath.substr(devicePath.rfind('\\', 0) == 0 ? 1 : 0));
    for (char& c : relative)
        if (c == '\\') c = '/';
    return relative;
}

// Holds its own copies of the strings, because the presenter receives views that need not stay
// valid after the call.
struct ShownBox {
    std::string caption;
    std::string text;
    uint32_t style;
};

// Stands in for the real message box. The context is the fixture's m_boxes, and answering OK at
// once lets ShowReport go on without a user.
int32_t RecordBox(void* context, platform::WindowHandle, std::string_view text, std::string_view caption,
                  uint32_t style)
{
    static_cast<std::vector<ShownBox>*>(context)->push_back({std::string(caption), std::string(text), style});
    return platform::kMessageBoxAnswerOk;
}

// Gives each test a device root of its own, records message boxes instead of showing them, and
// puts the language settings back afterwards, since these are reached through free functions and
// would carry over into other tests.
class CExceptionLogTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        platform::SetMessageBoxPresenter(&RecordBox, &m_boxes);
        // Both values have to be read before the set of languages is changed below, or TearDown
        // would restore the test's own settings.
        m_languages = AvailableLanguages();
        m_language = CurrentLanguage();
        SetAvailableLanguages(0x7);                 // English, Dutch, German, as the program offers
    }
    void TearDown() override
    {
        // The presenter holds a pointer to m_boxes, which dies with the fixture, so it has to be
        // removed here.
        platform::SetMessageBoxPresenter(nullptr, nullptr);
        // The set of languages goes back before the current one, so that the saved language is
        // selected while the set it belonged to is in force.
        SetAvailableLanguages(m_languages);
        SetLanguage(m_language);
    }

    std::string Device(const std::string& relative) { return m_library.Device().ReadFile(relative); }

    // Declared first, so it is destroyed last, after the recorded boxes. CExceptionLog::Initialize
    // is handed over as the startup function of its slot; the tests read ReportFileName and
    // ReportAddress without calling it themselves first.
    ScopedLibrary m_library{{{StartupSlot::ExceptionLogInitialize, {&CExceptionLog::Initialize}}}};
    std::vector<ShownBox> m_boxes;
    uint32_t m_languages = 0;
    int32_t m_language = 0;
};

TEST_F(CExceptionLogTest, ReportFileIsNamedAfterTheExecutableInTheTemporaryFolder)
{
    ASSERT_NE(CExceptionLog::ReportFileName, nullptr);
    ASSERT_NE(CExceptionLog::ReportAddress, nullptr);
    EXPECT_FALSE(CExceptionLog::ReportAddress->IsEmpty());
    struct Row {
        const char* name;
        const char* modulePath;
        const char* reportFile;
    };
    // The name is what follows the last separator, '\\' or '/', less its extension. A dot in a
    // folder is no extension: "\\Program Files\\v1.2\\Nav" gives "Nav.errlog". The folder is \Temp
    // whatever the program's own folder is.
    constexpr Row kRows[] = {
        {"device_path", "\\Program Files\\Vaerlo 4R Mobile\\Vaerlo 4R Mobile.exe", "\\Temp\\Vaerlo 4R Mobile.errlog"},
        {"no_extension", "\\Program Files\\Vaerlo", "\\Temp\\Vaerlo.errlog"},
        {"host_path_outside_the_device", "/home/user/build/QvBaseTests", "\\Temp\\QvBaseTests.errlog"},
        {"dotted_folder", "\\Program Files\\v1.2\\Nav", "\\Temp\\Nav.errlog"},
    };
    // The module path belongs to the global application object, so the loop's changes have to be
    // undone at the end.
    const CStr saved = *GlobalApplication->ModulePath;
    for (const Row& row : kRows) {
        SCOPED_TRACE(row.name);
        *GlobalApplication->ModulePath = row.modulePath;
        // The log is shut down and set up again for each row, because the report name is expected
        // to follow the module path at initialization.
        CExceptionLog::Finalize();
        CExceptionLog::Initialize();
        EXPECT_EQ(*CExceptionLog::ReportFileName, row.reportFile);
    }
    *GlobalApplication->ModulePath = saved;
}

TEST_F(CExceptionLogTest, LineCounting)
{
    struct Row {
        const char* name;
        const char* text;
        int32_t lines;
        int32_t lengthOfTwo;
    };
    // The last column is the byte length of the first two lines with their ends. CR LF is one end,
    // but LF CR is two: "a\n\rb" holds "a\n", "\r" and "b", so two lines take 3 bytes. A last line
    // without an end still counts, so "a\r\nb" has 2 lines and 4 bytes.
    constexpr Row kRows[] = {
        {"empty", "", 0, 0},
        {"crlf_ended", "a\r\nb\r\n", 2, 6},
        {"last_line_without_end", "a\r\nb", 2, 4},
        {"lone_lf_and_cr", "a\nb\rc", 3, 4},
        {"lf_cr_is_two_ends", "a\n\rb", 3, 3},
        {"empty_lines", "\r\n\r\n\r\n", 3, 4},
    };
    for (const Row& row : kRows) {
        SCOPED_TRACE(row.name);
        const auto length = static_cast<int32_t>(std::string_view(row.text).size());
        EXPECT_EQ(CExceptionLog::CountLines(row.text, length), row.lines);
        EXPECT_EQ(CExceptionLog::LengthOfLines(row.text, length, 2), row.lengthOfTwo);
    }
}

TEST_F(CExceptionLogTest, NewestReportFirstWithinTheLineLimit)
{
    struct Row {
        const char* name;
        std::string old;              // null: no file yet
        bool exists;
        std::string report;
        std::string expected;
    };
    const std::string old6000 = Lines("old", 6000);
    // The limit of 5000 covers new and old lines together: 90 new ones leave room for 4910 old
    // ones, and 10 leave 4990 of 4995. A new report of 6000 lines is not cut but pushes out all
    // old content. No line end is added between the two, so "a\r\nb" runs straight into "old 1",
    // and old LF ends are not converted.
    const Row kRows[] = {
        {"first_report_creates_the_file", "", false, Lines("new", 90), Lines("new", 90)},
        {"old_content_cut_at_5000_lines", old6000, true, Lines("new", 90), Lines("new", 90) + Lines("old", 4910)},
        {"long_report_stays_whole", old6000, true, Lines("new", 6000), Lines("new", 6000)},
        {"report_without_last_line_end", Lines("old", 10), true, "a\r\nb", "a\r\nb" + Lines("old", 10)},
        {"lf_lines_of_old_content", Lines("old", 4995, "\n"), true, Lines("new", 10),
         Lines("new", 10) + Lines("old", 4990, "\n")},
    };
    for (const Row& row : kRows) {
        SCOPED_TRACE(row.name);
        // The rows share one path, so each has to set its starting state; a file left by another
        // row would count as old reports.
        if (row.exists) m_library.Device().MakeFile("Temp/Report.errlog", row.old);
        else platform::DeleteFile("\\Temp\\Report.errlog");
        // Starts at a value other than the expected result, so the check below shows that the call
        // itself reports success.
        int32_t error = -1;
        CExceptionLog::AddReportToFile(CStr("\\Temp\\Report.errlog"), CStr(std::string_view(row.report)), error);
        EXPECT_EQ(error, ErrNone);
        EXPECT_EQ(Device("Temp/Report.errlog"), row.expected);
    }
}

TEST_F(CExceptionLogTest, OfAHugeReportFileOnlyTheWholeLinesOfItsHeadAreKept)
{
    // Three lines, then one line without an end that runs past the part read.
    const std::string head = Lines("old", 3);
    // Makes the file 10 bytes longer than the part that is read: the head has 3 * 7 = 21 bytes and
    // the run has the maximum less 11. The read therefore ends inside the run of x.
    const auto runBytes = static_cast<std::size_t>(CExceptionLog::kMaxReportFileBytes) - head.size() + 10;
    m_library.Device().MakeFile("Temp/Report.errlog", head + std::string(runBytes, 'x'));
    int32_t error = -1;
    CExceptionLog::AddReportToFile(CStr("\\Temp\\Report.errlog"), CStr("new\r\n"), error);
    EXPECT_EQ(error, ErrNone);
    // The cut-off run of x is dropped as an incomplete line, while the three lines before it stay.
    EXPECT_EQ(Device("Temp/Report.errlog"), "new\r\n" + head);
}

TEST_F(CExceptionLogTest, FailedReadOrWriteKeepsTheOldReports)
{
    const std::string old = Lines("old", 20);
    struct Row {
        const char* name;
        platform::FileOperation operation;
        // A negative value makes the operation fail with an error; otherwise it is the count of
        // bytes the operation is limited to.
        int64_t shortCount;
        int32_t error;
    };
    // A short write has an error of its own, apart from a failed one. A failing close counts as a
    // failed write too, since the data may not have reached the disk, and the old file must not be
    // replaced then.
    const Row kRows[] = {
        {"unreadable", platform::FileOperation::Read, -1, ErrFileRead},
        {"disk_full_while_writing", platform::FileOperation::Write, -1, ErrDiskFull},
        {"short_write", platform::FileOperation::Write, 7, ErrWriteShort},
        {"close_fails", platform::FileOperation::Close, -1, ErrDiskFull},
    };
    for (const Row& row : kRows) {
        SCOPED_TRACE(row.name);
        m_library.Device().MakeFile("Temp/Report.errlog", old);
        // Installed after MakeFile, so the setup is not disturbed, and removed at the end of each
        // pass. Returning false leaves the other operations as they are, so only the row's
        // operation fails.
        ScopedFileFaults faults([&](platform::FileOperation operation, uint32_t, int, platform::FileFault& fault) {
            if (operation != row.operation) return false;
            if (row.shortCount >= 0) fault.shortCount = row.shortCount;
            else fault.error = row.operation == platform::FileOperation::Read ? platform::kErrorReadFault
                                                                               : platform::kErrorDiskFull;
            return true;
        });
        // Starts as success, so the call has to set the failure itself.
        int32_t error = ErrNone;
        CExceptionLog::AddReportToFile(CStr("\\Temp\\Report.errlog"), CStr("new\r\n"), error);
        EXPECT_EQ(error, row.error);
        EXPECT_EQ(Device("Temp/Report.errlog"), old);
    }
}

// Kills the process when the new report file has been synced but not yet
// renamed over the old one.
void KillBeforeRename(void*, platform::ReplaceStage stage, const std::string&)
{
    // SIGKILL cannot be caught, so no destructor or cleanup code gets to run and the temporary
    // file stays behind.
    if (stage == platform::ReplaceStage::TempSynced) std::raise(SIGKILL);
}

// Ends the process at its first write, an earlier point than KillBeforeRename. Returning false
// lets the operations before it, such as reading the old reports, run unchanged.
bool KillAtWrite(void*, platform::FileOperation operation, platform::FileHandle, uint32_t, platform::FileFault&)
{
    if (operation == platform::FileOperation::Write) std::raise(SIGKILL);
    return false;
}

TEST_F(CExceptionLogTest, KilledWriterLeavesTheOldReportFileWhole)
{
    const std::string old = Lines("old", 300);
    m_library.Device().MakeFile("Temp/Report.errlog", old);
    // The writer runs in a forked copy of this process ("fast" death tests
    // fork without starting again, so it sees this device root).
    GTEST_FLAG_SET(death_test_style, "fast");
    // The hook is set inside the statement, so it exists only in the child, and the parent can go
    // on writing without removing it. Files are shared by both, which is why the parent can check
    // what the child left.
    EXPECT_EXIT(
        {
            platform::SetReplaceStageHook(&KillBeforeRename, nullptr);
            int32_t error = ErrNone;
            CExceptionLog::AddReportToFile(CStr("\\Temp\\Report.errlog"), CStr(std::string_view(Lines("new", 50))), error);
        },
        testing::KilledBySignal(SIGKILL), "");
    EXPECT_EXIT(
        {
            platform::SetFileFaultHook(&KillAtWrite, nullptr);
            int32_t error = ErrNone;
            CExceptionLog::AddReportToFile(CStr("\\Temp\\Report.errlog"), CStr(std::string_view(Lines("new", 50))), error);
        },
        testing::KilledBySignal(SIGKILL), "");
    GTEST_FLAG_SET(death_test_style, "threadsafe");
    EXPECT_EQ(Device("Temp/Report.errlog"), old);
    // And a writer that is not killed replaces it.
    int32_t error = -1;
    // Whatever the killed writers left in the folder must not hinder a later one.
    CExceptionLog::AddReportToFile(CStr("\\Temp\\Report.errlog"), CStr("new\r\n"), error);
    EXPECT_EQ(error, ErrNone);
    EXPECT_EQ(Device("Temp/Report.errlog"), "new\r\n" + old);
}

TEST_F(CExceptionLogTest, HandOverFileBytes)
{
    // The file records the language current at the time of writing; Dutch appears as the 2 in the
    // first four bytes.
    SetLanguage(LanguageDutch);
    const CException exception(CStr("m'"));
    const CStr file = CExceptionLog::WriteHandOverFile(exception, CStr("R\r\n"), CStr("\\Temp\\x.errlog"), 1);
    ASSERT_FALSE(file.IsEmpty());
    // Nine characters cover the folder and the "rtl" prefix. ShowReport deletes only files named
    // this way, so the two have to agree.
    EXPECT_EQ(file.View().substr(0, 9), "\\Temp\\rtl");
    const std::string address(CExceptionLog::ReportAddress->View());
    // Numbers are 32-bit, lowest byte first. Each string is its length followed by its bytes,
    // without a terminator: "\\Temp\\x.errlog" has 14 characters, hence 0x0E. The flag is a single
    // byte at the end. The explicit count of 4 is needed because a string built from a plain
    // literal would stop at the first zero byte. The address length is written as one byte and
    // three zeros, so this holds for addresses below 256 bytes.
    const std::string expected = std::string("\x02\x00\x00\x00", 4) +                          // Language 2
                                 std::string("\x0A\x00\x00\x00", 4) + "CException" +            // ClassName
                                 std::string("\x02\x00\x00\x00", 4) + "m'" +                    // Message
                                 std::string("\x03\x00\x00\x00", 4) + "R\r\n" +                 // Report
                                 std::string("\x0E\x00\x00\x00", 4) + "\\Temp\\x.errlog" +      // ReportPath
                                 std::string(1, static_cast<char>(address.size())) + std::string(3, '\0') +
                                 address +                                                       // Address
                                 std::string("\x01", 1);                                         // ReportFlag
    EXPECT_EQ(Device(HostRelative(file.View())), expected);

    // An empty path is the length alone.
    const CStr second = CExceptionLog::WriteHandOverFile(exception, CStr(), CStr(), 0);
    const std::string bytes = Device(HostRelative(second.View()));
    // The terms follow the file: language 4, class name 4 + 10, message 4 + 2, empty report 4,
    // empty path 4, address 4 plus its bytes, flag 1.
    EXPECT_EQ(bytes.size(), 4 + 4 + 10 + 4 + 2 + 4 + 4 + 4 + address.size() + 1);
    EXPECT_EQ(bytes.back(), '\0');
}

TEST_F(CExceptionLogTest, ShowsTheMessageInTheStoredLanguageThenDeletesTheFile)
{
    // The long message depends on this file existing; the row that names Gone.errlog gets the
    // short one.
    m_library.Device().MakeFile("Temp/QvBaseTests.errlog", "report\r\n");
    const CException exception(CStr("boom"));
    struct Row {
        const char* name;
        int32_t language;
        const char* reportPath;
        const char* text;
    };
    // A report path whose file exists adds the sentences about the file and the address. With an
    // empty path or a missing file the message ends after the version.
    const Row kRows[] = {
        {"english", LanguageEnglish, "\\Temp\\QvBaseTests.errlog",
         "An error occured in Vaerlo 4R Mobile 4.0.7.0. The error report has been written to "
         "\"\\Temp\\QvBaseTests.errlog\"\r\n\r\nYou can help us to solve the problem by sending the error report to "
         "<address> by e-mail."},
        {"dutch", LanguageDutch, "\\Temp\\QvBaseTests.errlog",
         "Er is een fout opgetreden in Vaerlo 4R Mobile 4.0.7.0. Het foutrapport is opgeslagen in "
         "\"\\Temp\\QvBaseTests.errlog\"\r\n\r\nU kunt ons helpen de fout op te lossen door het foutrapport via "
         "e-mail naar <address> te sturen."},
        // German has no texts of its own here: the English ones.
        {"german_falls_back_to_english", LanguageGerman, "", "An error occured in Vaerlo 4R Mobile 4.0.7.0."},
        // Swedish is not offered: the first available language, English.
        {"unavailable_language", LanguageSwedish, "", "An error occured in Vaerlo 4R Mobile 4.0.7.0."},
        {"report_file_gone", LanguageEnglish, "\\Temp\\Gone.errlog", "An error occured in Vaerlo 4R Mobile 4.0.7.0."},
    };
    const std::string address(CExceptionLog::ReportAddress->View());
    for (const Row& row : kRows) {
        SCOPED_TRACE(row.name);
        SetLanguage(row.language);
        const CStr file = CExceptionLog::WriteHandOverFile(exception, CStr("report"), CStr(row.reportPath), 1);
        // Switching back to English before showing proves that the Dutch text comes from the
        // language stored in the file and not from the current one.
        SetLanguage(LanguageEnglish);
        m_boxes.clear();
        CExceptionLog::ShowReport(file, CStr("Vaerlo 4R Mobile"), 0x04000700);
        ASSERT_EQ(m_boxes.size(), 1u);
        std::string expected = row.text;
        // The placeholder is 9 characters long and is swapped for the program's real address; rows
        // with the short message have none and stay as they are.
        if (const std::size_t at = expected.find("<address>"); at != std::string::npos) expected.replace(at, 9, address);
        EXPECT_EQ(m_boxes[0].text, expected);
        EXPECT_EQ(m_boxes[0].caption, "Vaerlo 4R Mobile 4");
        EXPECT_EQ(m_boxes[0].style, 0x10u);
        EXPECT_FALSE(m_library.Device().Exists(HostRelative(file.View())));
    }
}

TEST_F(CExceptionLogTest, DamagedHandOverFilesShowNothing)
{
    const CException exception(CStr("boom"));
    const CStr file = CExceptionLog::WriteHandOverFile(exception, CStr("report"), CStr(), 1);
    const std::string relative = HostRelative(file.View());
    const std::string whole = Device(relative);
    // Counted from the end: the last byte is the flag, and the address stands right before it.
    const std::size_t addressStart = whole.size() - 1 - CExceptionLog::ReportAddress->View().size();
    struct Row {
        const char* name;
        std::string bytes;
    };
    std::string negative = whole;
    // Offset 4, just after the language, holds the length of the class name. Four 0xFF bytes make
    // it -1.
    negative.replace(4, 4, std::string("\xFF\xFF\xFF\xFF", 4));
    std::string beyond = whole;
    // With the lowest byte first this is 0x10000000, about 268 million bytes, far more than the
    // file holds.
    beyond.replace(4, 4, std::string("\x00\x00\x00\x10", 4));
    // Every field has to be complete and the flag has to be the very last byte, so one byte too
    // few or too many is enough to refuse the file.
    const Row kRows[] = {
        {"empty", ""},
        {"cut_inside_the_language", whole.substr(0, 3)},
        {"cut_inside_the_address", whole.substr(0, addressStart + 2)},
        {"flag_missing", whole.substr(0, whole.size() - 1)},
        {"trailing_byte", whole + "x"},
        {"negative_length", negative},
        {"length_beyond_the_file", beyond},
    };
    for (const Row& row : kRows) {
        SCOPED_TRACE(row.name);
        m_library.Device().MakeFile(relative, row.bytes);
        m_boxes.clear();
        CExceptionLog::ShowReport(file, CStr("Vaerlo 4R Mobile"), 0x04000700);
        EXPECT_TRUE(m_boxes.empty());
        // The name is that of a real hand-over file, so it is the damaged content that keeps it
        // from being deleted.
        EXPECT_EQ(Device(relative), row.bytes) << "kept";
    }
    m_boxes.clear();
    CExceptionLog::ShowReport(CStr("\\Temp\\Missing.tmp"), CStr("Vaerlo 4R Mobile"), 0x04000700);
    EXPECT_TRUE(m_boxes.empty());
}

TEST_F(CExceptionLogTest, OnlyOurHandOverFilesAreDeleted)
{
    // A complete hand-over file that some "-exception" names elsewhere is
    // shown but not deleted: the path comes from the command line.
    const CException exception(CStr("boom"));
    const CStr file = CExceptionLog::WriteHandOverFile(exception, CStr("report"), CStr(), 1);
    const std::string bytes = Device(HostRelative(file.View()));
    // Each copy misses the deletion rule in a different way: the right name in another folder, the
    // right folder without the "rtl" prefix, and the right name one folder too deep. The content
    // is complete in all three, so only the path can make the difference.
    m_library.Device().MakeFile("Storage Card/rtl1.tmp", bytes);
    m_library.Device().MakeFile("Temp/chart.tmp", bytes);
    m_library.Device().MakeFile("Temp/Sub/rtl1.tmp", bytes);
    // '/' separates device path parts as '\\' does: the last one lies in a
    // subfolder of the temporary folder.
    for (const char* path : {"\\Storage Card\\rtl1.tmp", "\\Temp\\chart.tmp", "\\Temp\\Sub/rtl1.tmp"}) {
        SCOPED_TRACE(path);
        m_boxes.clear();
        CExceptionLog::ShowReport(CStr(path), CStr("Vaerlo 4R Mobile"), 0x04000700);
        // The box still appears for each path; only the deletion is held back.
        EXPECT_EQ(m_boxes.size(), 1u);
        EXPECT_TRUE(m_library.Device().Exists(HostRelative(path)));
    }
}

} // namespace

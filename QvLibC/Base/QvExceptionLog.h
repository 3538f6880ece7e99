// QvExceptionLog.h: the crash report, its file, the hand-over to the next
// run and the restart.
//
// The shell's exception handler calls WriteReportAndRestart once per
// process with the failure nobody caught. It builds the report (nine
// sections of plain text, CR LF line ends, Windows-1252; the layout is in
// QvExceptionReport.cpp and docs/CrashReport.md), puts it in front of the
// report file (the temporary folder, named after the program with the
// extension ".errlog", newest report first, at most max(5000, lines of the
// newest report) lines), writes a hand-over file ("rtl" prefix, temporary
// folder) and starts the program again with exactly the arguments
// {"-exception", <hand-over file>}. The new instance sees "-exception"
// before anything else of the user interface starts, calls ShowReport, which
// tells the user where the report is and where to send it, and stops.
//
// Hand-over file, little-endian, written once, read once:
//   Language    uint32   the current language (1-based)
//   ClassName   string   the exception's class name
//   Message     string   its message
//   Report      string   the whole report
//   ReportPath  string   ReportFileName, or empty when writing it failed
//   Address     string   ReportAddress
//   ReportFlag  uint8    the caller's flag, 0 when writing the report failed
// A string is an int32 length n and n bytes, no terminator. Nothing follows.
//
// Mended against the device's behaviour:
//   - The report file is replaced atomically (a temporary file synced and
//     renamed over it, platform/Files.h): a failed or killed writer leaves the
//     previous reports whole instead of losing them all.
//   - ShowReport deletes the hand-over file once the message has been shown
//     (the device left one file behind per crash). It deletes only a complete
//     hand-over file (nothing after the flag) lying in the temporary folder
//     with the "rtl" prefix: the path comes from the command line.
//   - A hand-over file larger than kMaxHandOverBytes is not read.
//   - Of a report file larger than kMaxReportFileBytes only the head is read,
//     cut back to its last line end: the crash handler never reads a huge
//     file into memory whole.
#pragma once

#include "QvLibC/Base/QvException.h"
#include "QvLibC/Base/QvLanguageText.h"
#include "QvLibC/Base/QvStr.h"

#include <cstdint>

// Texts of the message after the restart (English and Dutch; the other
// languages show the English text).
extern const CLanguageText TextErrorOccurred;
extern const CLanguageText TextReportWritten;
extern const CLanguageText TextSendByEmail;

class CExceptionLog {
public:
    CExceptionLog() = delete;

    // The report file keeps at least this many lines (Data above).
    static constexpr int32_t kReportLineLimit = 5000;
    // Hand-over files above this size are not read (a report is a few KiB).
    static constexpr int64_t kMaxHandOverBytes = 16 * 1024 * 1024;
    // Of a larger report file only this much of its head, the newest reports,
    // is read (5000 lines of reports are a few hundred KiB).
    static constexpr int64_t kMaxReportFileBytes = 16 * 1024 * 1024;

    // Step 6 of LibraryInitialize: registers Finalize, then sets
    // ReportFileName (temporary folder + the module's file name with
    // ".errlog") and ReportAddress.
    static void Initialize();
    // Exit procedure: clears both.
    static void Finalize();
    // The application object's ModulePath; empty without one.
    static CStr ModulePath();

    // The complete report of `exception` (QvExceptionReport.cpp).
    static void BuildReport(const CException& exception, CStr& report);
    // Runs of the message in single quotes, bytes whose signed value is
    // below 31 as #<value>, quotes doubled: a CR LF b -> 'a'#13#10'b'.
    static CStr QuoteText(const CStr& text);

    // Report, report file, hand-over file, restart. Every failure is silent:
    // the report file's makes the hand-over carry an empty path and flag 0;
    // the hand-over file's means no restart.
    static void WriteReportAndRestart(const CException& exception, uint8_t reportFlag);
    // A new hand-over file (CreateTempFileName in the temporary folder, "rtl"
    // prefix) with the fields of Data above; its name, or empty when making,
    // writing or closing it failed (what was written stays).
    static CStr WriteHandOverFile(const CException& exception, const CStr& report, const CStr& reportPath,
                                  uint8_t reportFlag);
    // Starts the program's own executable with exactly {"-exception",
    // handOverFile}; not waited for. Its result is not looked at.
    static void Restart(const CStr& handOverFile);
    // Removes the empty hand-over files that a crash on a full card left in
    // the temporary folder (only while no other instance runs).
    static void RemoveEmptyHandOverFiles();
    // Puts the report in front of the file's old content (at most
    // kMaxReportFileBytes of it) and cuts the result to the line limit; the
    // file is replaced atomically. error: the file streams' codes; on failure
    // the old file is untouched.
    static void AddReportToFile(const CStr& fileName, const CStr& report, int32_t& error);
    // Reads the hand-over file and shows the message box; shows nothing for a
    // file that cannot be read whole. version: packed, for the caption.
    static void ShowReport(const CStr& handOverFile, const CStr& programName, uint32_t version);

    // The number of lines of a text: every CR, LF and CR LF ends one, and a
    // last line without an end counts too.
    static int32_t CountLines(const char* text, int32_t length);
    // The length of the first `lines` lines with their line ends (the whole
    // text when it has fewer).
    static int32_t LengthOfLines(const char* text, int32_t length, int32_t lines);

    static inline CStr* ReportFileName = nullptr;     // private heap; null outside Initialize..Finalize
    static inline CStr* ReportAddress = nullptr;
};

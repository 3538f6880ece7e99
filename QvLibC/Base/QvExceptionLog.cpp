// Sections: texts; start-up and teardown; line counting; the report file;
// the hand-over file and the restart; showing a previous crash.
#include "QvLibC/Base/QvExceptionLog.h"

#include "QvLibC/Base/QvApplication.h"
#include "QvLibC/Base/QvErrors.h"
#include "QvLibC/Base/QvFileMode.h"
#include "QvLibC/Base/QvFileStream.h"
#include "QvLibC/Base/QvFiles.h"
#include "QvLibC/Base/QvFormat.h"
#include "QvLibC/Base/QvLibrary.h"
#include "QvLibC/Base/QvPathNames.h"
#include "QvLibC/Base/QvStreamFunctions.h"
#include "QvLibC/Base/QvVersionText.h"
#include "platform/DeviceRoot.h"
#include "platform/Files.h"
#include "platform/MessageBox.h"
#include "platform/Processes.h"

#include <algorithm>
#include <string_view>

// ---- texts --------------------------------------------------------------------------

const CLanguageText TextErrorOccurred = {
    {"An error occured in %s.", "Er is een fout opgetreden in %s.", "", "", "", "", "", ""}};
const CLanguageText TextReportWritten = {
    {"The error report has been written to \"%s\"", "Het foutrapport is opgeslagen in \"%s\"", "", "", "", "", "",
     ""}};
const CLanguageText TextSendByEmail = {
    {"You can help us to solve the problem by sending the error report to %s by e-mail.",
     "U kunt ons helpen de fout op te lossen door het foutrapport via e-mail naar %s te sturen.", "", "", "", "", "",
     ""}};

namespace {

constexpr const char* kReportExtension = ".errlog";
constexpr const char* kHandOverPrefix = "rtl";
constexpr const char* kExceptionOption = "-exception";
// Where users send their reports (the maker's mailbox).
constexpr const char* kReportAddress = "errorreports@quorvane.example";

constexpr int32_t kAllVersionParts = 4;
constexpr int32_t kMajorVersionOnly = 1;

// After the last '\', ':' or '/': a program outside the device root has a
// host path with '/' (platform::ModuleFileName).
CStr FileNamePart(const CStr& path)
{
    int32_t start = 0;
    for (int32_t i = 0; i < path.Length(); ++i)
        if (path[i] == '\\' || path[i] == ':' || path[i] == '/') start = i + 1;
    return path.Mid(start, path.Length() - start);
}

// Length of the whole lines of a text: up to and including its last CR or LF.
int32_t LengthOfWholeLines(const CStr& text)
{
    const std::size_t lastEnd = text.View().find_last_of("\r\n");
    return lastEnd == std::string_view::npos ? 0 : static_cast<int32_t>(lastEnd + 1);
}

// The report file's content (mode 0x20). Of a file above kMaxReportFileBytes
// only the head is read, the newest reports, cut back to its last line end;
// false with the stream's error.
bool ReadReportFile(const CStr& fileName, CStr& content, int32_t& error)
{
    CFileStream stream(fileName, kFileModeReadShareRead, error);
    if (error != ErrNone) return false;
    const bool cut = stream.GetSize() > CExceptionLog::kMaxReportFileBytes;
    const int64_t length = cut ? CExceptionLog::kMaxReportFileBytes : stream.GetSize();
    content.SetLength(static_cast<int32_t>(length), CStr::Keep::No);
    if (!StreamReadBuffer(stream, content.Buffer(), content.Length(), error)) return false;
    if (cut) content.SetLength(LengthOfWholeLines(content), CStr::Keep::Yes);
    return true;
}

bool WriteHandOver(CStream& stream, const CException& exception, const CStr& report, const CStr& reportPath,
                   uint8_t flag, int32_t& error)
{
    return StreamWrite32(stream, static_cast<uint32_t>(CurrentLanguage()), error) &&
           StreamWriteString(stream, exception.ClassName(), error) &&
           StreamWriteString(stream, exception.Message(), error) && StreamWriteString(stream, report, error) &&
           StreamWriteString(stream, reportPath, error) &&
           StreamWriteString(stream, CExceptionLog::ReportAddress != nullptr ? *CExceptionLog::ReportAddress : CStr(),
                             error) &&
           StreamWrite8(stream, flag, error);
}

struct HandOver {
    uint32_t Language = 0;
    CStr ClassName;
    CStr Message;
    CStr Report;
    CStr ReportPath;
    CStr Address;
    uint8_t ReportFlag = 0;
};

// Every field, and nothing after the flag: anything else is not a hand-over
// file of ours.
bool ReadHandOver(CStream& stream, HandOver& handOver, int32_t& error)
{
    return StreamRead32(stream, handOver.Language, error) && StreamReadString(stream, handOver.ClassName, error) &&
           StreamReadString(stream, handOver.Message, error) && StreamReadString(stream, handOver.Report, error) &&
           StreamReadString(stream, handOver.ReportPath, error) && StreamReadString(stream, handOver.Address, error) &&
           StreamRead8(stream, handOver.ReportFlag, error) && stream.GetPosition() == stream.GetSize();
}

// A file ShowReport may delete: right in the temporary folder, named
// "rtl...". Device paths also take '/' between parts, so a name after the
// folder that holds one ("\Temp\Sub/rtl1.tmp") lies in a subfolder.
bool IsOurHandOverFile(const CStr& path)
{
    const CStr folder = ExtractFilePath(path);
    const std::string_view name = path.View().substr(static_cast<std::size_t>(folder.Length()));
    return platform::DeviceNamesEqual(folder.View(), GetTempFolder().View()) &&
           name.find('/') == std::string_view::npos &&
           platform::DeviceNamesEqual(name.substr(0, std::string_view(kHandOverPrefix).size()), kHandOverPrefix);
}

} // namespace

// ---- start-up and teardown ------------------------------------------------------------

CStr CExceptionLog::ModulePath()
{
    return GlobalApplication != nullptr && GlobalApplication->ModulePath != nullptr ? *GlobalApplication->ModulePath
                                                                                      : CStr();
}

void CExceptionLog::Initialize()
{
    RegisterExitProcedure(&Finalize);
    ReportFileName = new CStr(GetTempFolder() + ChangeFileExt(FileNamePart(ModulePath()), CStr(kReportExtension)));
    ReportAddress = new CStr(kReportAddress);
}

void CExceptionLog::Finalize()
{
    delete ReportFileName;
    ReportFileName = nullptr;
    delete ReportAddress;
    ReportAddress = nullptr;
}

// ---- line counting ---------------------------------------------------------------------

int32_t CExceptionLog::LengthOfLines(const char* text, int32_t length, int32_t lines)
{
    int32_t at = 0;
    for (int32_t line = 0; line < lines && at < length; ++line) {
        while (at < length && text[at] != '\r' && text[at] != '\n') ++at;
        if (at == length) break;                               // a last line without an end
        const bool carriageReturn = text[at] == '\r';
        ++at;
        if (carriageReturn && at < length && text[at] == '\n') ++at;   // CR LF is one line end
    }
    return at;
}

int32_t CExceptionLog::CountLines(const char* text, int32_t length)
{
    int32_t lines = 0;
    int32_t at = 0;
    while (at < length) {
        at = LengthOfLines(text + at, length - at, 1) + at;
        ++lines;
    }
    return lines;
}

// ---- the report file -------------------------------------------------------------------------

void CExceptionLog::AddReportToFile(const CStr& fileName, const CStr& report, int32_t& error)
{
    error = ErrNone;
    CStr old;
    if (FileExists(fileName) && !ReadReportFile(fileName, old, error)) return;
    const CStr text = report + old;
    const int32_t limit = std::max(kReportLineLimit, CountLines(report.Text(), report.Length()));
    const int32_t kept = LengthOfLines(text.Text(), text.Length(), limit);
    // The create mode writes a temporary file that replaces the old one only
    // when the stream closes: a failed or killed write keeps the old reports.
    CFileStream stream(fileName, kFileModeCreate, error);
    if (error != ErrNone) return;
    if (stream.Write(text.Text(), kept, error) != kept && error == ErrNone) error = ErrWriteShort;
    int32_t closeError = ErrNone;
    stream.Close(closeError);
    if (error == ErrNone) error = closeError;
}

// ---- the hand-over file and the restart ---------------------------------------------------

void CExceptionLog::WriteReportAndRestart(const CException& exception, uint8_t reportFlag)
{
    CStr report;
    BuildReport(exception, report);
    CStr reportPath = ReportFileName != nullptr ? *ReportFileName : CStr();
    int32_t error = ErrNone;
    AddReportToFile(reportPath, report, error);
    if (error != ErrNone) {
        reportPath.Clear();
        reportFlag = 0;
    }

    const CStr handOverFile = WriteHandOverFile(exception, report, reportPath, reportFlag);
    if (!handOverFile.IsEmpty()) Restart(handOverFile);
}

CStr CExceptionLog::WriteHandOverFile(const CException& exception, const CStr& report, const CStr& reportPath,
                                      uint8_t reportFlag)
{
    int32_t error = ErrNone;
    const CStr handOverFile = CreateTempFileName(GetTempFolder(), CStr(kHandOverPrefix), error);
    if (error != ErrNone) return CStr();
    bool complete = false;
    {
        CFileStream stream(handOverFile, kFileModeCreate, error);
        if (error == ErrNone) {
            const bool written = WriteHandOver(stream, exception, report, reportPath, reportFlag, error);
            int32_t closeError = ErrNone;
            complete = stream.Close(closeError) && written;
        }
    }
    // A file nobody will read (a full card): it does not stay behind.
    if (!complete) {
        platform::DeleteFile(handOverFile.View());
        return CStr();
    }
    return handOverFile;
}

void CExceptionLog::RemoveEmptyHandOverFiles()
{
    CStringList files;
    FindFiles(GetTempFolder(), CStr(kHandOverPrefix).ConcatText("*.tmp"), false, files);
    for (int32_t i = 0; i < files.Count(); ++i) {
        int64_t size = -1;
        {
            int32_t error = ErrNone;
            CFileStream stream(files.String(i), kFileModeReadShareRead, error);
            if (error == ErrNone) size = stream.GetSize();
        }
        if (size == 0) platform::DeleteFile(files.String(i).View());
    }
}

void CExceptionLog::Restart(const CStr& handOverFile)
{
    platform::ProcessStart start;
    start.arguments = {kExceptionOption, std::string(handOverFile.View())};
    platform::Process* process = nullptr;
    if (platform::StartDeviceProgram(ModulePath().View(), start, process) == platform::kErrorNone)
        platform::CloseProcess(process);      // not waited for: this instance ends now
}

// ---- showing a previous crash -------------------------------------------------------------------

void CExceptionLog::ShowReport(const CStr& handOverFile, const CStr& programName, uint32_t version)
{
    int32_t error = ErrNone;
    CFileStream stream(handOverFile, kFileModeReadShareRead, error);
    if (error != ErrNone || stream.GetSize() > kMaxHandOverBytes) return;
    HandOver handOver;
    if (!ReadHandOver(stream, handOver, error)) return;
    if (!handOver.ReportPath.IsEmpty() && !FileExists(handOver.ReportPath)) handOver.ReportPath.Clear();
    SetLanguage(static_cast<int32_t>(handOver.Language));

    CStr message = Format(GetLanguageText(TextErrorOccurred),
                          (programName + " " + FormatVersion(version, kAllVersionParts)).Text());
    if (!handOver.ReportPath.IsEmpty()) {
        message += " " + Format(GetLanguageText(TextReportWritten), handOver.ReportPath.Text());
        if (!handOver.Address.IsEmpty())
            message += "\r\n\r\n" + Format(GetLanguageText(TextSendByEmail), handOver.Address.Text());
    }
    const CStr caption = programName + " " + FormatVersion(version, kMajorVersionOnly);
    platform::ShowMessageBox(platform::WindowHandle::None, message.View(), caption.View(),
                             platform::kMessageBoxOk | platform::kMessageBoxIconError);
    // Shown: the file has served. The stream deletes it when it closes.
    stream.DeleteOnClose = IsOurHandOverFile(handOverFile);
}

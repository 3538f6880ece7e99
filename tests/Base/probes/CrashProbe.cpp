// The program of CrashRestartTest: a small stand-in for the handheld
// program's shell around the crash report.
//
//   CrashProbe fault | throw    brings the library up, installs the handler
//                               that writes the report and restarts, and fails
//                               (an access violation or a CException)
//   CrashProbe -exception <f>   the restarted instance: writes its arguments
//                               and the message box to standard output, as
//                               "ARG <argument>" lines and a "BOX" record,
//                               shows the report named by <f> and ends with
//                               the packed version 4.0.7.0
// The device root comes from VAERLO_DEVICE. Everything goes to standard
// output, which the restarted instance shares with the first one.
#include "QvLibC/Base/QvApplication.h"
#include "QvLibC/Base/QvException.h"
#include "QvLibC/Base/QvExceptionLog.h"
#include "QvLibC/Base/QvExceptionManager.h"
#include "QvLibC/Base/QvLibrary.h"
#include "platform/MessageBox.h"
#include "platform/Processes.h"

#include <cstdio>
#include <string_view>

namespace {

constexpr uint32_t kPackedVersion = 0x04000700;

void Print(std::string_view text)
{
    std::fwrite(text.data(), 1, text.size(), stdout);
    std::fflush(stdout);
}

int32_t PrintBox(void*, platform::WindowHandle, std::string_view text, std::string_view caption, uint32_t)
{
    Print("BOX ");
    Print(caption);
    Print("\n");
    Print(text);
    Print("\nENDBOX\n");
    return platform::kMessageBoxAnswerOk;
}

// The shell's handler: report and restart once, then end with code 0.
void ReportAndRestart(void*, CException* exception)
{
    static bool reported = false;
    if (!reported) {
        reported = true;
        CExceptionLog::WriteReportAndRestart(*exception, 1);
    }
    GlobalApplication->Terminate(0);
}

void Fail(bool fault)
{
    if (fault) {
        volatile uintptr_t address = 0x10;
        *reinterpret_cast<volatile int*>(address) = 1;
    }
    throw CException(CStr("probe failure"));
}

} // namespace

int main(int, char**)
{
    // No clock: its start-up waits for a second boundary of the real clock.
    SetStartupSlot(StartupSlot::HighResolutionClockInitialize, {});
    LibraryInitialize();
    CApplication& application = *GlobalApplication;
    int32_t exitCode = 0;
    const bool restarted = application.Count() == 2 && application.String(0).UpperCased() == "-EXCEPTION";
    if (restarted) {
        for (int32_t i = 0; i < application.Count(); ++i) {
            Print("ARG ");
            Print(application.String(i).View());
            Print("\n");
        }
        platform::SetMessageBoxPresenter(&PrintBox, nullptr);
        CExceptionLog::ShowReport(application.String(1), CStr("Vaerlo 4R Mobile"), kPackedVersion);
        exitCode = static_cast<int32_t>(kPackedVersion);
    } else {
        GlobalExceptionManager->SetHandler({&ReportAndRestart, nullptr});
        const bool fault = application.Count() == 1 && application.String(0) == "fault";
        Print("FAILING\n");
        CallGuarded([fault] { Fail(fault); });         // a fault ends the process inside
        exitCode = application.ExitCode;
        GlobalExceptionManager->SetHandler({});
    }
    LibraryFinalize();
    return platform::ReportExitCode(exitCode);
}

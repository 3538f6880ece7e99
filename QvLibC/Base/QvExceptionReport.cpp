// The crash report's text: CExceptionLog::BuildReport and QuoteText.
//
// Sections, in this order, each but the first opened by an empty line and
// its name with a colon; field lines are two spaces, a label padded so that
// the '=' of one section line up, and the value:
//   Header           the title lines, DumpVersion 2.0.0.0, Platform Windows CE
//   Exception        TimeUTC, ExceptAddr, Exception, Message, Thread,
//                    Executable, ProgName, ProgVersion
//   CPU              Architecture, Name, ProcessorLevel, ProcessorRevision,
//                    ProcessorCount (the emulated handheld's, device profile)
//   Memory           TotalPhysical (the handheld's)
//   OperatingSystem  Name, Version (the handheld's)
//   Registers        PC, CtxSize, and with a processor context its words
//   Modules          one block for the program's executable
//   Stack            Base, Size (never filled: 0 and 0)
//   Stackdump        the stack words (none)
// Addresses are 64-bit here: "$%08lx" prints at least 8 hexadecimal digits,
// more when the value needs them.
#include "QvLibC/Base/QvExceptionLog.h"

#include "QvLibC/Base/QvChecksums.h"
#include "QvLibC/Base/QvDateTime.h"
#include "QvLibC/Base/QvErrors.h"
#include "QvLibC/Base/QvFiles.h"
#include "QvLibC/Base/QvFormat.h"
#include "QvLibC/Base/QvModuleHeaderInfo.h"
#include "QvLibC/Base/QvOSVersionInfo.h"
#include "QvLibC/Base/QvThread.h"
#include "QvLibC/Base/QvVersionResource.h"
#include "platform/Module.h"
#include "platform/SystemInfo.h"
#include "platform/SystemTime.h"

namespace {

constexpr const char* kCrLf = "\r\n";
constexpr int32_t kWordsPerLine = 8;
constexpr int32_t kFilePathCapacity = 511;      // characters of a module file name
constexpr signed char kFirstPlainByte = 31;     // signed bytes below this are written as #<value>

// The device's file times count 100 ns from 1601-01-01; DateTime days from
// 1899-12-30, 109,205 days later.
constexpr uint64_t kFileTimeUnitsPerSecond = 10000000;
constexpr int64_t kSecondsPerDayWhole = 86400;
constexpr int64_t kDaysFrom1601To1899 = 109205;

class ReportWriter {
public:
    explicit ReportWriter(CStr& report) : m_report(report) { m_report.Clear(); }

    void Line(const CStr& text)
    {
        m_report += text;
        m_report += kCrLf;
    }
    void Section(const char* name)
    {
        Line(CStr());
        Line(CStr(name) + ":");
    }
    // n words, eight to a line: "  $%08lx $%08lx ...".
    template <typename Word>
    void Words(const Word* words, int32_t count)
    {
        for (int32_t start = 0; start < count; start += kWordsPerLine) {
            CStr line("  ");
            for (int32_t i = start; i < count && i < start + kWordsPerLine; ++i) {
                if (i > start) line += ' ';
                line += Hex(words[i]);
            }
            Line(line);
        }
    }

    static CStr Hex(uint64_t value) { return Format("$%08llx", static_cast<unsigned long long>(value)); }

private:
    CStr& m_report;
};

struct CalendarTime {
    uint16_t year = 0, month = 0, day = 0, hour = 0, minute = 0, second = 0;
};

CStr FormatCalendarTime(const CalendarTime& time)
{
    return Format("%04hu-%02hu-%02hu %02hu:%02hu:%02hu", time.year, time.month, time.day, time.hour, time.minute,
                  time.second);
}

CalendarTime FromFileTime(uint64_t fileTime)
{
    const auto seconds = static_cast<int64_t>(fileTime / kFileTimeUnitsPerSecond);
    const int64_t days = seconds / kSecondsPerDayWhole;
    const int64_t secondOfDay = seconds % kSecondsPerDayWhole;
    CalendarTime time;
    uint16_t dayOfWeek = 0;
    DecodeDate(static_cast<DateTime>(days - kDaysFrom1601To1899), time.year, time.month, time.day, dayOfWeek);
    time.hour = static_cast<uint16_t>(secondOfDay / 3600);
    time.minute = static_cast<uint16_t>(secondOfDay / 60 % 60);
    time.second = static_cast<uint16_t>(secondOfDay % 60);
    return time;
}

// The processor context as 32-bit words in memory order: which groups hold
// values, then each 64-bit register as its low and its high word (rax, rbx,
// rcx, rdx, rsi, rdi, r8..r15, rbp, rsp, rip, rflags, trap number, error
// code, fault address), then MXCSR, then the FPU control word with the FPU
// status word above it. 45 words, 180 bytes.
constexpr int32_t kContextWords = 45;

void ContextWords(const platform::ProcessorContext& context, uint32_t (&words)[kContextWords])
{
    const uint64_t registers[] = {context.rax, context.rbx, context.rcx, context.rdx, context.rsi,
                                  context.rdi, context.r8, context.r9, context.r10, context.r11,
                                  context.r12, context.r13, context.r14, context.r15, context.rbp,
                                  context.rsp, context.rip, context.rflags, context.trapNumber,
                                  context.errorCode, context.faultAddress};
    static_assert(1 + 2 * std::size(registers) + 2 == kContextWords, "the context dump's layout");
    int32_t at = 0;
    words[at++] = context.contents;
    for (const uint64_t value : registers) {
        words[at++] = static_cast<uint32_t>(value);
        words[at++] = static_cast<uint32_t>(value >> 32);
    }
    words[at++] = context.mxcsr;
    words[at++] = static_cast<uint32_t>(context.fpuControlWord) | static_cast<uint32_t>(context.fpuStatusWord) << 16;
}

void WriteHeader(ReportWriter& out)
{
    out.Line("// *****************************************************************************");
    out.Line("Quorvane Exception Log");
    out.Line("Header:");
    out.Line("  DumpVersion = 2.0.0.0");
    out.Line("  Platform    = Windows CE");
}

void WriteException(ReportWriter& out, const CException& exception)
{
    const platform::SystemTime now = platform::GetSystemTimeUtc();
    const bool fromSystem = (exception.Kind() & CException::KindFromSystem) != 0;
    CStr threadName;
    GetThreadName(exception.ThreadId(), threadName);
    const CStr modulePath = CExceptionLog::ModulePath();
    CStr productName;
    uint8_t version[4] = {};                    // build, release, minor, major; 0.0.0.0 when unreadable
    int32_t error = ErrNone;
    ReadVersionInfo(modulePath, productName, version, error);

    out.Section("Exception");
    out.Line("  TimeUTC     = " + FormatCalendarTime({now.year, now.month, now.day, now.hour, now.minute, now.second}));
    out.Line("  ExceptAddr  = " + (fromSystem ? ReportWriter::Hex(exception.ExceptionRecord().address) : CStr("$00000000")));
    out.Line("  Exception   = " + exception.ClassName());
    out.Line("  Message     = " + CExceptionLog::QuoteText(exception.Message()));
    out.Line("  Thread      = " + threadName);
    out.Line("  Executable  = " + modulePath);
    out.Line("  ProgName    = " + productName);
    out.Line("  ProgVersion = " + Format("%u.%u.%u.%u", version[3], version[2], version[1], version[0]));
}

void WriteSystem(ReportWriter& out)
{
    const platform::ProcessorInfo processor = platform::GetProcessorInfo();
    out.Section("CPU");
    out.Line("  Architecture      = " + CStr(std::string_view(processor.architecture)));
    out.Line("  Name              = " + CStr(std::string_view(processor.name)));
    out.Line(Format("  ProcessorLevel    = %u", processor.level));
    out.Line(Format("  ProcessorRevision = %u", processor.revision));
    out.Line(Format("  ProcessorCount    = %u", processor.count));

    out.Section("Memory");
    out.Line(Format("  TotalPhysical = %u", platform::GetTotalPhysicalMemory()));

    COSVersionInfo os;
    GetOSVersionInfo(os);
    out.Section("OperatingSystem");
    out.Line(CStr("  Name        = ") + os.Name);
    out.Line(Format("  Version     = %u.%u.%u.%u", os.PlatformId, os.MajorVersion, os.MinorVersion, os.BuildNumber));
}

void WriteRegisters(ReportWriter& out, const CException& exception)
{
    const bool hasContext = (exception.Kind() & CException::KindHasContext) != 0;
    out.Section("Registers");
    out.Line("  PC = " + ReportWriter::Hex(exception.Context().ProgramCounter()));
    out.Line(Format("  CtxSize = %d", hasContext ? kContextWords * 4 : 0));
    if (!hasContext) return;
    uint32_t words[kContextWords];
    ContextWords(exception.Context(), words);
    out.Section("Context");
    out.Words(words, kContextWords);
}

// The last three lines of a module block, when the open file gives its time,
// size and checksum; nothing otherwise.
void WriteModuleFile(ReportWriter& out, const CStr& path)
{
    int32_t error = ErrNone;
    const platform::FileHandle file =
        OpenModuleFile(path, platform::kFileShareRead | platform::kFileShareWrite, error);
    if (file == INVALID_FILE_HANDLE) return;
    uint64_t writeTime = 0;
    int64_t size = 0;
    const bool known = platform::FileGetWriteTime(file, writeTime) == platform::kErrorNone &&
                       platform::FileGetSize(file, size) == platform::kErrorNone;
    const uint64_t checksum = known ? FileXorChecksum(file, error) : 0;
    platform::FileClose(file);
    if (!known || error != ErrNone) return;
    out.Line(Format("  Checksum    = $%016llx", static_cast<unsigned long long>(checksum)));
    out.Line(Format("  FileSize    = %lld", static_cast<long long>(size)));
    out.Line("  FileTimeUTC = " + FormatCalendarTime(FromFileTime(writeTime)));
}

// The module list holds the program's own executable only.
void WriteModules(ReportWriter& out)
{
    const CStr path = CExceptionLog::ModulePath().Left(kFilePathCapacity);
    out.Section("Modules");
    uint64_t imageBase = 0, codeBase = 0, codeSize = 0;
    if (ReadModuleHeaderInfo(path, imageBase, codeBase, codeSize)) {
        // Where the loader put it, so that the PC above falls inside CodeBase
        // .. CodeBase + CodeSize.
        const uintptr_t bias = platform::ModuleLoadBias();
        imageBase += bias;
        codeBase += bias;
    }
    out.Line("  FilePath    = " + path);
    out.Line("  ModuleBase  = " + ReportWriter::Hex(imageBase));
    out.Line("  CodeBase    = " + ReportWriter::Hex(codeBase));
    out.Line(Format("  CodeSize    = %llu", static_cast<unsigned long long>(codeSize)));
    WriteModuleFile(out, path);
}

void WriteStack(ReportWriter& out, const CException& exception)
{
    out.Section("Stack");
    out.Line("  Base = " + ReportWriter::Hex(exception.StackBase()));
    out.Line(Format("  Size = %u", exception.StackWords()));
    out.Section("Stackdump");
    out.Words(exception.StackCopy(), static_cast<int32_t>(exception.StackWords()));
}

} // namespace

void CExceptionLog::BuildReport(const CException& exception, CStr& report)
{
    ReportWriter out(report);
    WriteHeader(out);
    WriteException(out, exception);
    WriteSystem(out);
    WriteRegisters(out, exception);
    WriteModules(out);
    WriteStack(out, exception);
}

CStr CExceptionLog::QuoteText(const CStr& text)
{
    CStr result;
    bool quoted = false;
    for (int32_t i = 0; i < text.Length(); ++i) {
        const auto value = static_cast<signed char>(text[i]);
        if (value < kFirstPlainByte) {
            if (quoted) result += '\'';
            quoted = false;
            result += Format("#%d", value);
            continue;
        }
        if (!quoted) result += '\'';
        quoted = true;
        if (value == '\'') result += '\'';
        result += static_cast<char>(value);
    }
    if (quoted) result += '\'';
    return result;
}

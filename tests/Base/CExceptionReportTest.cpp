// The crash report's text: whole reports compared with golden texts (the
// clock is a fake; the executable's path, addresses, size, checksum, file
// time and the project's version are normalised), the module values checked
// against the executable itself, QuoteText and the operating system's name.
#include "QvLibC/Base/QvExceptionLog.h"

#include "QvLibC/Base/QvApplication.h"
#include "QvLibC/Base/QvOSVersionInfo.h"
#include "platform/DeviceProfile.h"
#include "platform/Module.h"
#include "tests/support/FakeTimeSource.h"
#include "tests/support/ScopedFileFaults.h"
#include "tests/support/ScopedLibrary.h"

#include <gtest/gtest.h>

#include <charconv>
#include <chrono>
#include <ctime>
#include <filesystem>
#include <fstream>
#include <memory>
#include <string>
#include <thread>
#include <vector>

namespace {

// Lines whose values depend on the build or the machine, and what replaces them.
constexpr const char* kVariableLabels[] = {
    "  Executable  = ", "  ProgVersion = ", "  FilePath    = ", "  ModuleBase  = ", "  CodeBase    = ",
    "  CodeSize    = ", "  Checksum    = ", "  FileSize    = ", "  FileTimeUTC = ",
};

// Checks the line format as well as splitting: text after the last CR LF is reported as a failure
// and left out of the result. Empty text gives no lines, and two CR LF pairs in a row give an
// empty line, which keeps the blank lines between sections comparable.
std::vector<std::string> SplitCrLf(const std::string& text)
{
    std::vector<std::string> lines;
    std::size_t start = 0;
    while (start < text.size()) {
        const std::size_t end = text.find("\r\n", start);
        EXPECT_NE(end, std::string::npos) << "every line ends with CR LF";
        // The expectation above does not stop the function. Without this break, npos + 2 would
        // wrap round to 1 and the search would start over near the beginning of the text, without
        // end.
        if (end == std::string::npos) break;
        lines.push_back(text.substr(start, end - start));
        start = end + 2;
    }
    return lines;
}

// The report with the variable values replaced by "<...>", LF line ends.
std::string Normalised(const CStr& report, bool normalisePc)
{
    // Only the value is replaced, the label stays, so a golden text still proves that each
    // variable line is present and in its place. A label counts only at the very start of a line,
    // because rfind with position 0 can match nowhere else.
    std::string result;
    for (std::string line : SplitCrLf(std::string(report.View()))) {
        for (const char* label : kVariableLabels)
            if (line.rfind(label, 0) == 0) line = std::string(label) + "<...>";
        // The program counter is masked on request only: an exception made by the program records
        // an address that depends on the build, while a test that supplies its own context knows
        // the exact value and compares it.
        if (normalisePc && line.rfind("  PC = ", 0) == 0) line = "  PC = <...>";
        result += line + "\n";
    }
    return result;
}

// The value of the first line that starts with `label`.
std::string ValueOf(const CStr& report, const std::string& label)
{
    // The label must be given with its leading spaces and the " = " part, since everything after
    // its length is returned as the value. A missing line gives "(missing)", which shows up
    // readably in a failed comparison.
    for (const std::string& line : SplitCrLf(std::string(report.View())))
        if (line.rfind(label, 0) == 0) return line.substr(label.size());
    return "(missing)";
}

// Reads the report's hexadecimal form, for example "$556400001234" as 0x556400001234. The dollar
// sign has to be skipped because from_chars does not accept it. Text without digits, such as
// "(missing)", leaves the result at 0.
uint64_t HexValue(const std::string& text)
{
    uint64_t value = 0;
    const std::size_t start = text.rfind('$') == 0 ? 1 : 0;
    std::from_chars(text.data() + start, text.data() + text.size(), value, 16);
    return value;
}

// The fake clock's time: 2024-05-17 10:30:00.250.
const std::string kHeader = R"(// *****************************************************************************
Quorvane Exception Log
Header:
  DumpVersion = 2.0.0.0
  Platform    = Windows CE

Exception:
  TimeUTC     = 2024-05-17 10:30:00
)";

// What the report says for the device profile these tests leave unchanged. The literal opens with
// a line break, which is the blank line between this section and the one before it.
const char* const kSystemSections = R"(
CPU:
  Architecture      = ARMv4
  Name              = ARMv4
  ProcessorLevel    = 4
  ProcessorRevision = 0
  ProcessorCount    = 1

Memory:
  TotalPhysical = 67108864

OperatingSystem:
  Name        = Microsoft Windows CE 5.2 Build 1235
  Version     = 3.5.2.1235
)";

// The module part as it looks after Normalised, so it can only be compared with a normalised
// report. The exceptions here carry no stack copy, hence the zero base and size and a "Stackdump:"
// heading with nothing below it.
const char* const kModuleAndStack = R"(
Modules:
  FilePath    = <...>
  ModuleBase  = <...>
  CodeBase    = <...>
  CodeSize    = <...>
  Checksum    = <...>
  FileSize    = <...>
  FileTimeUTC = <...>

Stack:
  Base = $00000000
  Size = 0

Stackdump:
)";

class CExceptionReportTest : public ::testing::Test {
protected:
    // Members are constructed in the order they are declared, so the fake clock is in place before
    // the library starts and stays until the library has ended. The 250 milliseconds must not
    // appear in the report, which shows whole seconds only.
    FakeTimeSource m_clock{FakeTimeSource::UtcMs(2024, 5, 17, 10, 30, 0, 250)};
    ScopedLibrary m_library;
};

TEST_F(CExceptionReportTest, ProgramExceptionGolden)
{
    // One message covers three quoting rules: the apostrophe is doubled, double quotes stay as
    // they are, and CR LF follows the closing quote as #13#10. No system context is involved, so
    // the report says CtxSize = 0 and has no "Context:" section.
    const CException exception(CStr("it's a \"test\"\r\n"));
    CStr report;
    CExceptionLog::BuildReport(exception, report);
    const std::string expected = kHeader + std::string(R"(  ExceptAddr  = $00000000
  Exception   = CException
  Message     = 'it''s a "test"'#13#10
  Thread      = Main thread
  Executable  = <...>
  ProgName    = Vaerlo 4R Mobile
  ProgVersion = <...>
)") + kSystemSections + R"(
Registers:
  PC = <...>
  CtxSize = 0
)" + kModuleAndStack;
    EXPECT_EQ(Normalised(report, true), expected);
    // Normalised has masked both paths, so they are compared here with the path the application
    // itself holds.
    EXPECT_EQ(ValueOf(report, "  Executable  = "), std::string(GlobalApplication->ModulePath->View()));
    EXPECT_EQ(ValueOf(report, "  FilePath    = "), std::string(GlobalApplication->ModulePath->View()));
}

TEST_F(CExceptionReportTest, AccessViolationWithContextGolden)
{
    platform::SystemExceptionRecord record;
    record.code = platform::kExceptionAccessViolation;
    // This is the address of the faulting instruction and becomes ExceptAddr. The address in the
    // message is the second parameter, 0x10, which is padded to eight digits as $00000010; the
    // longer instruction address keeps its twelve digits.
    record.address = 0x0000556400001234;
    record.parameterCount = 2;
    record.parameters[0] = platform::kAccessWrite;
    record.parameters[1] = 0x10;
    platform::ProcessorContext context;
    context.contents = 0xF;
    // The order must be that of the dump. The 180 bytes are 45 words of 32 bits: one for contents,
    // 42 for these 21 registers, one for mxcsr and one for the two FPU words together.
    uint64_t* registers[] = {&context.rax, &context.rbx, &context.rcx, &context.rdx, &context.rsi, &context.rdi,
                             &context.r8, &context.r9, &context.r10, &context.r11, &context.r12, &context.r13,
                             &context.r14, &context.r15, &context.rbp, &context.rsp, &context.rip, &context.rflags,
                             &context.trapNumber, &context.errorCode, &context.faultAddress};
    // Neighbouring halves differ, so a swapped or skipped register shows in the dump. The low half
    // is printed first: rax holds 0x0101010102020202 and appears as $02020202 $01010101, then rbx
    // as $03030303 $02020202.
    uint64_t value = 0x0101010102020202;
    for (uint64_t* reg : registers) {
        *reg = value;
        value += 0x0101010101010101;
    }
    // Has to follow the loop, which would otherwise overwrite it. The same value appears twice in
    // the report: as the PC line, and in the dump as $00001234 $00005564.
    context.rip = 0x0000556400001234;
    context.mxcsr = 0x1F80;
    // The two 16-bit FPU words share the last word of the dump, with the status in the upper half:
    // 0x0020 and 0x037F give $0020037f.
    context.fpuControlWord = 0x037F;
    context.fpuStatusWord = 0x0020;
    // Made on a thread that is not in the thread-name list: no name.
    std::unique_ptr<CException> exception;
    // The join makes sure the exception exists before it is used. The report is then built on the
    // main thread and still shows an empty name, so the Thread line describes the thread that made
    // the exception, not the one that reports it.
    std::thread([&] { exception.reset(CException::FromSystemException(record, &context)); }).join();
    CStr report;
    CExceptionLog::BuildReport(*exception, report);
    const std::string expected = kHeader + std::string(R"(  ExceptAddr  = $556400001234
  Exception   = Access violation
  Message     = 'Access violation writing at $00000010'
  Thread      = 
  Executable  = <...>
  ProgName    = Vaerlo 4R Mobile
  ProgVersion = <...>
)") + kSystemSections + R"(
Registers:
  PC = $556400001234
  CtxSize = 180

Context:
  $0000000f $02020202 $01010101 $03030303 $02020202 $04040404 $03030303 $05050505
  $04040404 $06060606 $05050505 $07070707 $06060606 $08080808 $07070707 $09090909
  $08080808 $0a0a0a0a $09090909 $0b0b0b0b $0a0a0a0a $0c0c0c0c $0b0b0b0b $0d0d0d0d
  $0c0c0c0c $0e0e0e0e $0d0d0d0d $0f0f0f0f $0e0e0e0e $10101010 $0f0f0f0f $11111111
  $10101010 $00001234 $00005564 $13131313 $12121212 $14141414 $13131313 $15151515
  $14141414 $16161616 $15151515 $00001f80 $0020037f
)" + kModuleAndStack;
    EXPECT_EQ(Normalised(report, false), expected);
}

TEST_F(CExceptionReportTest, UnreadableModuleAndTheDevicesOwnSystemGolden)
{
    // Fields not set here keep their defaults, which is why the expected version is 3.5.1.1700:
    // only the minor version and the build number differ from the other golden texts.
    platform::DeviceProfile profile;
    profile.system.processorArchitecture = "ARMv5TE";
    profile.system.processorName = "PXA270";
    profile.system.processorLevel = 5;
    profile.system.processorRevision = 17;
    profile.system.totalPhysicalMemory = 134217728;
    profile.system.minorVersion = 1;
    profile.system.buildNumber = 1700;
    // The profile is saved before the faults below are installed, so the refused opens cannot get
    // in the way of the save.
    ASSERT_EQ(platform::SaveDeviceProfile(profile), platform::kErrorNone);
    // Returning true applies the fault and returning false lets the operation through. Every open
    // is refused, so the report has to be finished without reading the executable.
    ScopedFileFaults faults([](platform::FileOperation operation, uint32_t, int, platform::FileFault& fault) {
        if (operation != platform::FileOperation::Open) return false;
        fault.error = platform::kErrorAccessDenied;
        return true;
    });
    // An empty message gives an empty value, not a pair of quotes. The space after the equals sign
    // remains in the expected text.
    const CException exception(CStr(""));
    CStr report;
    CExceptionLog::BuildReport(exception, report);
    // With the file unreadable the module section ends after CodeSize: the Checksum, FileSize and
    // FileTimeUTC lines are left out altogether, not written as zeros.
    const std::string expected = kHeader + std::string(R"(  ExceptAddr  = $00000000
  Exception   = CException
  Message     = 
  Thread      = Main thread
  Executable  = <...>
  ProgName    = Vaerlo 4R Mobile
  ProgVersion = <...>

CPU:
  Architecture      = ARMv5TE
  Name              = PXA270
  ProcessorLevel    = 5
  ProcessorRevision = 17
  ProcessorCount    = 1

Memory:
  TotalPhysical = 134217728

OperatingSystem:
  Name        = Microsoft Windows CE 5.1 Build 1700
  Version     = 3.5.1.1700

Registers:
  PC = <...>
  CtxSize = 0

Modules:
  FilePath    = <...>
  ModuleBase  = <...>
  CodeBase    = <...>
  CodeSize    = <...>

Stack:
  Base = $00000000
  Size = 0

Stackdump:
)");
    EXPECT_EQ(Normalised(report, true), expected);
    // Headers that could not be read give zeros.
    EXPECT_EQ(ValueOf(report, "  ModuleBase  = "), "$00000000");
    // These values are masked in the golden comparison above, so the zeros have to be checked
    // separately.
    EXPECT_EQ(ValueOf(report, "  CodeBase    = "), "$00000000");
    EXPECT_EQ(ValueOf(report, "  CodeSize    = "), "0");
}

TEST_F(CExceptionReportTest, ModuleValuesDescribeTheRunningExecutable)
{
    const CException exception(CStr("x"));
    CStr report;
    CExceptionLog::BuildReport(exception, report);
    const uint64_t pc = HexValue(ValueOf(report, "  PC = "));
    const uint64_t moduleBase = HexValue(ValueOf(report, "  ModuleBase  = "));
    const uint64_t codeBase = HexValue(ValueOf(report, "  CodeBase    = "));
    // Unlike HexValue, stoull throws when the line is missing, which also fails the test. The size
    // is printed in decimal, the addresses in hexadecimal.
    const uint64_t codeSize = std::stoull(ValueOf(report, "  CodeSize    = "));
    // The program counter CaptureContext records is an address of our code,
    // in memory: the bases are where the loader put the module.
    EXPECT_LE(moduleBase, codeBase);
    EXPECT_LE(codeBase, pc);
    // The code range excludes its end: an address equal to codeBase + codeSize lies outside it.
    EXPECT_LT(pc, codeBase + codeSize);

    const std::string host = platform::ModuleHostFileName();
    EXPECT_EQ(ValueOf(report, "  FileSize    = "), std::to_string(std::filesystem::file_size(host)));
    // The checksum: the file as little-endian 64-bit words, XOR-ed.
    std::ifstream file(host, std::ios::binary);
    uint64_t expected = 0;
    uint8_t word[8];
    // A last read of fewer than 8 bytes counts as failed, but gcount still tells how many arrived,
    // so the tail is included. A file whose size is a multiple of 8 ends with a count of 0.
    while (file.read(reinterpret_cast<char*>(word), 8) || file.gcount() > 0) {
        uint64_t value = 0;
        // Goes from the last byte read down to the first, so the first ends up lowest. Only bytes
        // of this read are used, and a short tail has zeros above it: bytes 01 to 0A give
        // 0x0807060504030201 and 0x0A09, XOR-ed to 0x0807060504030808.
        for (std::streamsize i = file.gcount(); i-- > 0;) value = value << 8 | word[i];
        expected ^= value;
        if (file.gcount() < 8) break;
    }
    EXPECT_EQ(HexValue(ValueOf(report, "  Checksum    = ")), expected);
    // The last-write time in UTC, to the second.
    const auto written = std::chrono::file_clock::to_sys(std::filesystem::last_write_time(host));
    const std::time_t seconds = std::chrono::system_clock::to_time_t(
        std::chrono::time_point_cast<std::chrono::system_clock::duration>(written));
    std::tm utc{};
    gmtime_r(&seconds, &utc);
    char text[32];
    ASSERT_NE(std::strftime(text, sizeof text, "%Y-%m-%d %H:%M:%S", &utc), 0u);
    EXPECT_EQ(ValueOf(report, "  FileTimeUTC = "), text);
}

// A run of plain characters stands in quotes and each coded byte follows as # and its decimal
// number, outside the quotes. In "a\r\nb" the quotes therefore close before #13#10 and open again
// for b. Codes are signed: 0xE9 is 233 - 256 = -23.
TEST(CExceptionLog, QuoteText)
{
    struct Row {
        const char* name;
        // A std::string, because the "zero_byte" row holds a zero in the middle: its length of 3
        // is given explicitly, where a plain literal would end after the "a".
        std::string message;
        const char* quoted;
    };
    const Row kRows[] = {
        {"empty", "", ""},
        {"line_break_inside", "a\r\nb", "'a'#13#10'b'"},
        {"apostrophe", "it's", "'it''s'"},
        {"apostrophe_alone", "'", "''''"},
        {"single_cr", "\r", "#13"},
        {"double_quotes_are_plain", "say \"hi\"", "'say \"hi\"'"},
        {"byte_1f_is_plain", "\x1F", "'\x1F'"},
        {"byte_1e_is_a_code", "\x1E", "#30"},
        {"zero_byte", std::string("a\0b", 3), "'a'#0'b'"},
        {"high_bytes_are_negative", "caf\xE9!", "'caf'#-23'!'"},
        {"byte_ff", "\xFF", "#-1"},
    };
    for (const Row& row : kRows) {
        SCOPED_TRACE(row.name);
        const CStr message(std::string_view(row.message));
        EXPECT_EQ(std::string(CExceptionLog::QuoteText(message).View()), row.quoted);
    }
}

// Platform 3 is named Windows CE, while another platform is shown by its number. The row with the
// largest numbers proves that they print as unsigned, and that the longest text, 82 characters and
// its terminating zero, is not cut off.
TEST(CExceptionLog, OperatingSystemName)
{
    struct Row {
        const char* name;
        uint32_t platformId, major, minor, build;
        const char* text;
    };
    constexpr Row kRows[] = {
        {"windows_ce", 3, 5, 1, 1700, "Microsoft Windows CE 5.1 Build 1700"},
        {"other_platform", 2, 5, 1, 2600, "Microsoft Windows (PlatformID = 2) 5.1 Build 2600"},
        {"largest_numbers", 4294967295u, 4294967295u, 4294967295u, 4294967295u,
         "Microsoft Windows (PlatformID = 4294967295) 4294967295.4294967295 Build 4294967295"},
    };
    for (const Row& row : kRows) {
        SCOPED_TRACE(row.name);
        COSVersionInfo info;
        MakeOSVersionInfo(row.platformId, row.major, row.minor, row.build, info);
        EXPECT_STREQ(info.Name, row.text);
        EXPECT_EQ(info.BuildNumber, row.build);
    }
}

} // namespace

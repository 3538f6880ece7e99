// CException: the program's own exceptions, exceptions made from system
// records, registration with the manager, the code names and MakeErrorText.
#include "QvLibC/Base/QvErrors.h"
#include "QvLibC/Base/QvException.h"
#include "QvLibC/Base/QvExceptionManager.h"
#include "platform/Threads.h"
#include "tests/support/ScopedExceptionManager.h"

#include <gtest/gtest.h>

#include <string>

namespace {

// The parameter slots are checked one by one, because a parameterCount of 0 does not prove that
// the slots themselves were cleared.
bool IsAllZero(const platform::SystemExceptionRecord& record)
{
    for (const uintptr_t parameter : record.parameters)
        if (parameter != 0) return false;
    return record.code == 0 && record.flags == 0 && record.nestedRecord == nullptr && record.address == 0 &&
           record.parameterCount == 0;
}

TEST(CException, MadeByTheProgram)
{
    const CException a(CStr("first"));
    // The second exception is made at another place in the code only to show that both record the
    // same program counter: it does not depend on where an exception is made.
    const CException b(CStr("second"));
    EXPECT_EQ(a.ClassName(), "CException");
    EXPECT_EQ(a.Message(), "first");
    // Neither KindFromSystem nor KindHasContext is set, although the exception does hold a
    // captured context: the context bit is for one that was passed in.
    EXPECT_EQ(a.Kind(), 0u);
    EXPECT_EQ(a.ThreadId(), platform::CurrentThreadId());
    EXPECT_TRUE(IsAllZero(a.ExceptionRecord()));
    EXPECT_EQ(a.StackCopy(), nullptr);
    EXPECT_EQ(a.StackWords(), 0u);
    // The captured context holds one fixed program counter and nothing else.
    EXPECT_NE(a.Context().ProgramCounter(), 0u);
    EXPECT_EQ(a.Context().ProgramCounter(), b.Context().ProgramCounter());
    EXPECT_EQ(a.Context().StackPointer(), 0u);
    EXPECT_EQ(a.Context().rax, 0u);
}

// Registration belongs to the object that was constructed with a message. A copy carries the same
// message and class name but is not entered, and its destruction must not remove the original's
// entry.
TEST(CException, RegisteredWhileItLivesCopiesNever)
{
    ScopedExceptionManager manager;
    // Made on the heap so that its life can be ended in the middle of the test, while the manager
    // still exists to be asked.
    auto* original = new CException(CStr("x"));
    EXPECT_TRUE(manager->IsRegistered(original));
    {
        const CException copy(*original);
        EXPECT_FALSE(manager->IsRegistered(&copy));
        EXPECT_EQ(copy.Message(), "x");
        EXPECT_EQ(copy.ClassName(), "CException");
    }
    EXPECT_TRUE(manager->IsRegistered(original));      // the copy's end changed nothing
    delete original;
    EXPECT_FALSE(manager->IsRegistered(original));
}

// Exceptions can be made before the manager exists. The assertion guards the precondition: a
// manager left behind by another test would make this one prove nothing.
TEST(CException, WithoutManagerNothingIsRegistered)
{
    ASSERT_EQ(GlobalExceptionManager, nullptr);
    const CException early(CStr("before start-up"));
    EXPECT_EQ(early.Message(), "before start-up");
}

// The first parameter is the kind of access, the second the address that was accessed. The
// record's own address is a different value, 0x401000, so a message built from the wrong field
// would fail the comparison.
platform::SystemExceptionRecord AccessViolation(uintptr_t access, uintptr_t address)
{
    platform::SystemExceptionRecord record;
    record.code = platform::kExceptionAccessViolation;
    record.address = 0x401000;
    record.parameterCount = 2;
    record.parameters[0] = access;
    record.parameters[1] = address;
    return record;
}

// A record with nothing but a code, for exceptions whose message is just the name of that code.
platform::SystemExceptionRecord Record(uint32_t code)
{
    platform::SystemExceptionRecord record;
    record.code = code;
    return record;
}

struct SystemRow {
    const char* name;
    platform::SystemExceptionRecord record;
    const char* className;
    const char* message;
};

// The record functions above run when this table is initialised, so it cannot be constexpr. For an
// access violation the message adds the direction and the address to the class name; in the other
// rows the two texts are equal.
const SystemRow kSystemRows[] = {
    {"write_at_0x10", AccessViolation(1, 0x10), "Access violation", "Access violation writing at $00000010"},
    {"read_at_0x10", AccessViolation(0, 0x10), "Access violation", "Access violation reading at $00000010"},
    // Any non-zero access kind counts as a write, as on the device.
    {"kind_8_writes", AccessViolation(8, 0xdeadbeef), "Access violation", "Access violation writing at $deadbeef"},
    // A host address above 32 bits keeps all its digits.
    {"wide_address", AccessViolation(0, 0x7ffd12345678), "Access violation",
     "Access violation reading at $7ffd12345678"},
    {"integer_divide", Record(0xC0000094), "Integer divide by zero", "Integer divide by zero"},
    {"stack_overflow", Record(0xC00000FD), "Stack overflow", "Stack overflow"},
    {"not_in_table", Record(0xC0000001), "Unknown hardware exception", "Unknown hardware exception"},
    {"zero_code", Record(0), "Unknown hardware exception", "Unknown hardware exception"},
};

TEST(CException, FromSystemRecords)
{
    // One context serves all rows. Its stack pointer is a recognisable value, which shows below
    // that the exception holds the context it was given and not one captured on the spot.
    platform::ProcessorContext faulting;
    faulting.contents = platform::kContextControl;
    faulting.rip = 0x401000;
    faulting.rsp = 0x7ffc0000;
    for (const SystemRow& row : kSystemRows) {
        SCOPED_TRACE(row.name);
        // The caller owns the returned exception and has to delete it, as each half of this loop
        // does.
        CException* withContext = CException::FromSystemException(row.record, &faulting);
        EXPECT_EQ(withContext->ClassName(), row.className);
        EXPECT_EQ(withContext->Message(), row.message);
        // Kind is a set of bits: the first says that the exception came from a system record, the
        // second that a context was supplied with it.
        EXPECT_EQ(withContext->Kind(), CException::KindFromSystem | CException::KindHasContext);
        EXPECT_EQ(withContext->Context().StackPointer(), 0x7ffc0000u);
        EXPECT_EQ(withContext->ExceptionRecord().code, row.record.code);
        EXPECT_EQ(withContext->ThreadId(), platform::CurrentThreadId());
        delete withContext;

        // A null context is allowed. The context bit is then missing, while the message is the
        // same as before, because it is built from the record alone.
        CException* withoutContext = CException::FromSystemException(row.record, nullptr);
        EXPECT_EQ(withoutContext->Kind(), CException::KindFromSystem);
        EXPECT_EQ(withoutContext->Message(), row.message);
        delete withoutContext;
    }
}

struct CodeNameRow {
    uint32_t code;
    const char* name;
};

// The last two rows are codes without a name of their own. 0xC0000007 lies between two known
// codes, so a lookup that settles for the nearest entry would be caught.
constexpr CodeNameRow kCodeNames[] = {
    {0x80000001, "Guard page"},
    {0x80000002, "Datatype misalignment"},
    {0x80000003, "Breakpoint"},
    {0x80000004, "Single step"},
    {0xC0000005, "Access violation"},
    {0xC0000006, "In page error"},
    {0xC0000008, "Invalid handle"},
    {0xC0000017, "Out of memory"},
    {0xC000001D, "Illegal instruction"},
    {0xC0000025, "Noncontinuable exception"},
    {0xC0000026, "Invalid disposition"},
    {0xC000008C, "Array bounds exceeded"},
    {0xC000008D, "Floating point denormal operand"},
    {0xC000008E, "Floating point divide by zero"},
    {0xC000008F, "Floating point inexact result"},
    {0xC0000090, "Floating point invalid operation"},
    {0xC0000091, "Floating point overflow"},
    {0xC0000092, "Floating point stack check"},
    {0xC0000093, "Floating point underflow"},
    {0xC0000094, "Integer divide by zero"},
    {0xC0000095, "Integer overflow"},
    {0xC0000096, "Privileged instruction"},
    {0xC00000FD, "Stack overflow"},
    {0xC0000007, "Unknown hardware exception"},
    {0xFFFFFFFF, "Unknown hardware exception"},
};

TEST(GetExceptionCodeName, EveryCode)
{
    for (const CodeNameRow& row : kCodeNames) {
        SCOPED_TRACE(row.code);
        EXPECT_STREQ(GetExceptionCodeName(row.code), row.name);
    }
    // The two names of our own choice are fixed, distinct and not "unknown".
    const std::string language = GetExceptionCodeName(0xE06D7363);
    const std::string foreign = GetExceptionCodeName(0x0EEDFADE);
    EXPECT_NE(language, foreign);
    EXPECT_NE(language, "Unknown hardware exception");
    EXPECT_NE(foreign, "Unknown hardware exception");
}

// The expected text is built as file(line): description, followed by the detail in parentheses. An
// empty detail leaves out the parentheses and the space before them.
struct ErrorTextRow {
    const char* name;
    int32_t code;
    const char* detail;
    const char* sourceFile;
    int32_t line;
    const char* expected;
};

// The file name is what follows the last separator, backslash or slash, so
// "\\Src\\QvLibC\\Base\\QvFile.cpp" becomes "QvFile.cpp". The line number is printed as given,
// even 0 or -1, and a code without a text reads "Unspecified".
const ErrorTextRow kErrorTextRows[] = {
    {"device_path_with_detail", ErrFileNotFound, "Track.trk", "\\Src\\QvLibC\\Base\\QvFile.cpp", 123,
     "QvFile.cpp(123): The file could not be found (Track.trk)"},
    {"empty_detail_no_parentheses", ErrFileNotFound, "", "\\Src\\QvFile.cpp", 7,
     "QvFile.cpp(7): The file could not be found"},
    {"no_separator_used_whole", ErrCancelled, "", "QvStream.cpp", 0,
     "QvStream.cpp(0): The operation was cancelled by the user"},
    // The build's own paths use slashes: the host folders stay out of messages.
    {"host_path", ErrFileNotFound, "", "/home/build/QvLibC/Base/QvFile.cpp", 12,
     "QvFile.cpp(12): The file could not be found"},
    {"negative_line", ErrFileNotFound, "", "a.cpp", -1, "a.cpp(-1): The file could not be found"},
    {"unknown_code", 0x7FFF1234, "d", "a.cpp", 1, "a.cpp(1): Unspecified (d)"},
};

TEST(MakeErrorText, Forms)
{
    for (const ErrorTextRow& row : kErrorTextRows) {
        SCOPED_TRACE(row.name);
        const CStr text = MakeErrorText(row.code, CStr(row.detail), row.sourceFile, row.line);
        EXPECT_EQ(std::string(text.View()), row.expected);
    }
}

// With the last two arguments left out, the text names the place of the call, and the file appears
// without its folders.
TEST(MakeErrorText, CallersOwnFileAndLine)
{
    // The call must stay on the line directly below this one. Anything put between them, even a
    // comment or a blank line, makes the expected number wrong.
    const int32_t line = __LINE__ + 1;
    const CStr text = MakeErrorText(ErrFileNotFound, CStr("x"));
    const std::string expected =
        "CExceptionTest.cpp(" + std::to_string(line) + "): The file could not be found (x)";
    EXPECT_EQ(std::string(text.View()), expected);
}

} // namespace

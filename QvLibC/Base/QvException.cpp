/*
 * Builds the program's exception objects and the texts they carry. A thrown exception enters its
 * own address in the global exception manager and leaves it again in its destructor, while one
 * built from a system record, like any copy, stays outside that list. System exceptions get class
 * name and message from the code table, with the access and address added for an access violation.
 * MakeErrorText works apart from this: it formats source position, error text and detail into a
 * string that a caller can pass to the CException constructor.
 */
#include "QvLibC/Base/QvException.h"

#include "QvLibC/Base/QvErrors.h"
#include "QvLibC/Base/QvExceptionManager.h"
#include "platform/Threads.h"

#include <charconv>
#include <cstring>
#include <string_view>

namespace {

struct CodeNameRow {
    uint32_t code;
    const char* name;
};

// Searched from the top by GetExceptionCodeName, so the order of rows carries no meaning. The
// names are literals, and pointers to them stay valid for the whole run.
constexpr CodeNameRow kCodeNames[] = {
    {platform::kExceptionForeignRuntime, "Foreign runtime exception"},
    {platform::kExceptionGuardPage, "Guard page"},
    {platform::kExceptionDatatypeMisalignment, "Datatype misalignment"},
    {platform::kExceptionBreakpoint, "Breakpoint"},
    {platform::kExceptionSingleStep, "Single step"},
    {platform::kExceptionAccessViolation, "Access violation"},
    {platform::kExceptionInPageError, "In page error"},
    {platform::kExceptionInvalidHandle, "Invalid handle"},
    {platform::kExceptionNoMemory, "Out of memory"},
    {platform::kExceptionIllegalInstruction, "Illegal instruction"},
    {platform::kExceptionNoncontinuable, "Noncontinuable exception"},
    {platform::kExceptionInvalidDisposition, "Invalid disposition"},
    {platform::kExceptionArrayBoundsExceeded, "Array bounds exceeded"},
    {platform::kExceptionFloatDenormalOperand, "Floating point denormal operand"},
    {platform::kExceptionFloatDivideByZero, "Floating point divide by zero"},
    {platform::kExceptionFloatInexactResult, "Floating point inexact result"},
    {platform::kExceptionFloatInvalidOperation, "Floating point invalid operation"},
    {platform::kExceptionFloatOverflow, "Floating point overflow"},
    {platform::kExceptionFloatStackCheck, "Floating point stack check"},
    {platform::kExceptionFloatUnderflow, "Floating point underflow"},
    {platform::kExceptionIntegerDivideByZero, "Integer divide by zero"},
    {platform::kExceptionIntegerOverflow, "Integer overflow"},
    {platform::kExceptionPrivilegedInstruction, "Privileged instruction"},
    {platform::kExceptionStackOverflow, "Stack overflow"},
    {platform::kExceptionLanguage, "C++ exception"},
};

constexpr const char* kUnknownCodeName = "Unknown hardware exception";

// "$" and the address in lower-case hexadecimal, at least 8 digits (the
// device's "$%08lx"; a 64-bit address may need more).
CStr AddressText(uintptr_t address)
{
    // Two hexadecimal digits per byte hold the largest address, so the conversion cannot run out
    // of room. It writes no terminating zero, which is why the length is passed on below.
    char digits[2 * sizeof(uintptr_t)];
    const auto result = std::to_chars(digits, digits + sizeof digits, address, 16);
    const auto length = static_cast<int32_t>(result.ptr - digits);
    CStr text("$");
    // Zeros go in before the digits: 0x1a2b gives 4 digits, so 4 zeros are added and the text is
    // "$00001a2b". With 8 digits or more the loop does nothing.
    for (int32_t i = length; i < 8; ++i) text.AppendChar('0');
    text.Append(CStr(digits, length));
    return text;
}

CStr SystemMessage(const platform::SystemExceptionRecord& record)
{
    if (record.code != platform::kExceptionAccessViolation) return CStr(GetExceptionCodeName(record.code));
    // For an access violation, parameters[0] tells the kind of access and parameters[1] holds the
    // address that was accessed.
    const char* access = record.parameters[0] != platform::kAccessRead ? "Access violation writing at "
                                                                       : "Access violation reading at ";
    return CStr(access) + AddressText(record.parameters[1]);
}

// The count is in words, not bytes: 4 words of 8 bytes copy 32 bytes. No words give null;
// otherwise the caller owns the new block, which ~CException releases with MemFree.
uintptr_t* CopyStackWords(const uintptr_t* words, uint32_t count)
{
    if (words == nullptr || count == 0) return nullptr;
    const auto bytes = static_cast<int32_t>(count * sizeof(uintptr_t));
    auto* copy = static_cast<uintptr_t*>(AllocOrThrow(bytes));
    std::memcpy(copy, words, static_cast<std::size_t>(bytes));
    return copy;
}

// The result is a view into the given path, so it is valid only as long as that text.
std::string_view FileNamePart(std::string_view path)
{
    const std::size_t separator = path.find_last_of("\\/");
    return separator == std::string_view::npos ? path : path.substr(separator + 1);
}

} // namespace

CException::CException(const CStr& message)
    : m_className("CException"), m_message(message), m_threadId(platform::CurrentThreadId())
{
    CaptureContext(m_context);
    // Without a manager m_registered stays false, and the destructor then leaves alone a manager
    // created later.
    if (GlobalExceptionManager != nullptr) {
        GlobalExceptionManager->Register(this);
        m_registered = true;
    }
}

// The message is made from the parameter, not from m_record: members are initialised in
// declaration order, and m_record comes after m_message.
CException::CException(FromSystemTag, const platform::SystemExceptionRecord& record,
                       const platform::ProcessorContext* context)
    : m_className(GetExceptionCodeName(record.code)), m_message(SystemMessage(record)), m_record(record),
      m_kind(KindFromSystem), m_threadId(platform::CurrentThreadId())
{
    if (context != nullptr) {
        m_context = *context;
        m_kind |= KindHasContext;
    } else {
        CaptureContext(m_context);
    }
}

// The object comes from new and no pointer to it is kept here, so the receiver has to delete it.
CException* CException::FromSystemException(const platform::SystemExceptionRecord& record,
                                            const platform::ProcessorContext* context)
{
    return new CException(FromSystemTag{}, record, context);
}

// m_registered is left out on purpose of the list and keeps its default false, so destroying a
// copy does not unregister anything. The stack words get their own block because each destructor
// frees its own.
CException::CException(const CException& other)
    : CObject(other), m_context(other.m_context), m_className(other.m_className), m_message(other.m_message),
      m_record(other.m_record), m_kind(other.m_kind),
      m_stackCopy(CopyStackWords(other.m_stackCopy, other.m_stackWords)), m_stackBase(other.m_stackBase),
      m_stackWords(other.m_stackWords), m_threadId(other.m_threadId)
{
}

CException::~CException()
{
    // The manager is tested again because it may have gone since the constructor registered this
    // object.
    if (m_registered && GlobalExceptionManager != nullptr) GlobalExceptionManager->Unregister(this);
    MemFree(m_stackCopy);
}

void CaptureContext(platform::ProcessorContext& context)
{
    context = platform::ProcessorContext{};
    context.rip = reinterpret_cast<uintptr_t>(&CaptureContext);
}

const char* GetExceptionCodeName(uint32_t code)
{
    for (const CodeNameRow& row : kCodeNames)
        if (row.code == code) return row.name;
    return kUnknownCodeName;
}

CStr MakeErrorText(int32_t errorCode, const CStr& detail, const char* sourceFile, int32_t line)
{
    // The longest int32_t, -2147483648, takes 11 characters.
    char number[12];
    const auto end = std::to_chars(number, number + sizeof number, line).ptr;
    // A null source file counts as empty, so the text then starts with "(".
    const std::string_view file = FileNamePart(sourceFile != nullptr ? sourceFile : "");
    CStr text(file);
    text.AppendChar('(');
    text.Append(CStr(number, static_cast<int32_t>(end - number)));
    text.AppendText("): ");
    text.AppendText(GetErrorText(errorCode));
    if (!detail.IsEmpty()) {
        text.AppendText(" (");
        text.Append(detail);
        text.AppendChar(')');
    }
    return text;
}

// The position is the caller's because the default argument in the declaration is evaluated at the
// call; a wrapper that relies on it reports its own line.
CStr MakeErrorText(int32_t errorCode, const CStr& detail, std::source_location where)
{
    return MakeErrorText(errorCode, detail, where.file_name(), static_cast<int32_t>(where.line()));
}

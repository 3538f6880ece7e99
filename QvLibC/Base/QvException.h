// QvException.h: the one exception type of the program.
//
// Conditions that should not occur throw CException by value:
//     throw CException("CTimer::UpdateTimer: unable to create timer");
//     throw CException(MakeErrorText(ErrFileNotFound, name, __FILE__, __LINE__));
// It is caught only at guarded entry points (QvExceptionManager.h), which
// turn every failure that escapes (a CException, any other language
// exception, a processor fault) into the pending exception of the failing
// thread and show it.
//
// An exception made by the program registers itself with the exception
// manager while it lives, so that the manager can recognise the thrown object
// by its address; copies are not registered. Before the manager exists
// (library start-up, tests of single units) nothing is registered.
//
// Texts (class name, message) are Windows-1252 bytes.
#pragma once

#include "QvLibC/Base/QvObject.h"
#include "QvLibC/Base/QvStr.h"
#include "platform/Faults.h"

#include <cstdint>
#include <source_location>

class CException : public CObject {
public:
    // Bits of Kind().
    static constexpr uint32_t KindHasContext = 1;   // Context() is the processor state at a fault
    static constexpr uint32_t KindFromSystem = 2;   // built from a system exception record

    // Made by the program: class name "CException", Kind 0, the calling
    // thread, an all-zero record and the captured context (CaptureContext).
    explicit CException(const CStr& message);
    // Made by the exception filter from a system exception: Kind 2, or 3 with
    // a context (copied); class name and message from the record's code (an
    // access violation names the access and its address).
    static CException* FromSystemException(const platform::SystemExceptionRecord& record,
                                           const platform::ProcessorContext* context);
    // Copies every field (the stack copy into a new block); not registered.
    CException(const CException& other);
    CException& operator=(const CException&) = delete;
    ~CException() override;

    const platform::ProcessorContext& Context() const { return m_context; }
    const CStr& ClassName() const { return m_className; }
    const CStr& Message() const { return m_message; }
    const platform::SystemExceptionRecord& ExceptionRecord() const { return m_record; }
    uint32_t Kind() const { return m_kind; }
    // A copy of stack words for the crash report; the library never fills it,
    // so these are null and 0 in every exception.
    const uintptr_t* StackCopy() const { return m_stackCopy; }
    uintptr_t StackBase() const { return m_stackBase; }
    uint32_t StackWords() const { return m_stackWords; }
    uint32_t ThreadId() const { return m_threadId; }

private:
    struct FromSystemTag {};
    CException(FromSystemTag, const platform::SystemExceptionRecord& record,
               const platform::ProcessorContext* context);

    platform::ProcessorContext m_context;
    CStr m_className;
    CStr m_message;
    platform::SystemExceptionRecord m_record;
    uint32_t m_kind = 0;
    uintptr_t* m_stackCopy = nullptr;           // private heap, m_stackWords words
    uintptr_t m_stackBase = 0;
    uint32_t m_stackWords = 0;
    uint32_t m_threadId = 0;
    bool m_registered = false;
};

// Clears the context and sets only its program counter, to a fixed code
// address of this function: every exception made by the program carries the
// same program counter.
void CaptureContext(platform::ProcessorContext& context);

// The name of a system exception code ("Access violation", "Integer divide
// by zero", ...); "Unknown hardware exception" for a code not in the table.
const char* GetExceptionCodeName(uint32_t code);

// "<file>(<line>): <error text>" and, when detail is not empty,
// " (<detail>)". <file> is sourceFile after its last '\' or '/' (the whole
// text when it has neither); the error text is GetErrorText(errorCode) in the
// current language.
CStr MakeErrorText(int32_t errorCode, const CStr& detail, const char* sourceFile, int32_t line);
// The same with the caller's own source file and line.
CStr MakeErrorText(int32_t errorCode, const CStr& detail,
                   std::source_location where = std::source_location::current());

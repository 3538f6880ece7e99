// QvExceptionManager.h: the process-wide exception manager and the guarded
// entry points.
//
// Guarded entry points are the program's main function, the window procedures
// (toolkit, main event queue, CTimer) and every thread procedure. Each runs
// its body through CallFiltered, which turns any failure that escapes the body
// into the pending exception of the calling thread:
//   - a CException: a copy of the registered thrown object (its class name,
//     message and captured context, Kind 0);
//   - any other language exception: the class name and message of code
//     kExceptionLanguage;
//   - a processor fault (signal): the access-violation or other record with
//     the faulting context, Kind 3.
// The entry point then asks the manager to show it (CallGuarded does both):
// the installed handler gets it (the shell's handler writes the crash report
// and restarts the program), or, without one, a message box "Exception" shows
// its message. At most one exception is pending per thread: a newer failure
// replaces an older one.
//
// A processor fault is never resumed: its body was abandoned mid-way (see
// platform/Faults.h), so after a fault has been shown the process ends with
// the application's exit code (EndProcessAfterFault).
#pragma once

#include "QvLibC/Base/QvCriticalSection.h"
#include "QvLibC/Base/QvException.h"
#include "QvLibC/Base/QvObject.h"
#include "QvLibC/Base/QvPtrList.h"

#include <atomic>
#include <cstdint>
#include <memory>
#include <type_traits>

class CExceptionManager : public CObject {
public:
    // Called with the context and the exception; the exception is deleted
    // right after the call, so the function copies what it keeps.
    struct ExceptionHandler {
        void (*Function)(void* context, CException* exception) = nullptr;
        void* Context = nullptr;
    };

    // The value every filter returns: run the entry point's handler.
    static constexpr int32_t ExecuteHandler = 1;

    CExceptionManager();
    ~CExceptionManager() override;

    // The filter of every guarded entry point: records the failure as the
    // pending exception of the calling thread and returns ExecuteHandler.
    int32_t FilterException(const platform::SystemExceptionRecord& record,
                            const platform::ProcessorContext* context);
    void AddPendingException(const platform::SystemExceptionRecord& record,
                             const platform::ProcessorContext* context);

    // The newest pending exception of the thread, or null; it stays pending.
    CException* FindPendingException(uint32_t threadId);
    // Removes it from the pending list (when there) and deletes it.
    void DeletePendingException(CException* exception);
    // Deletes the thread's pending exception, if any.
    void DiscardPendingException(uint32_t threadId);
    // Gives the thread's pending exception to the handler (or the message
    // box) and deletes it; nothing when there is none, or while another
    // ShowPendingException runs. After an exception that carries a processor
    // fault the process ends.
    void ShowPendingException(uint32_t threadId);

    // The shell installs its handler at start-up and clears it at teardown.
    ExceptionHandler Handler() const { return m_handler; }
    void SetHandler(ExceptionHandler handler) { m_handler = handler; }

    // Called by CException only.
    void Register(CException* exception);
    void Unregister(CException* exception);
    bool IsRegistered(const CException* exception);

    int32_t PendingCount();

private:
    CException* TakePendingException(uint32_t threadId);
    CException* CopyOfRegistered(uintptr_t address);
    int32_t FindLastPendingOf(uint32_t threadId) const;       // caller holds m_lock

    CPtrList<CException> m_pending{ListOrder::Unsorted, nullptr, 1, ListOwnership::Borrows,
                                   ListDuplicates::Allow};
    CPtrList<CException> m_registered{ListOrder::Unsorted, nullptr, 1, ListOwnership::Borrows,
                                      ListDuplicates::Allow};
    // Set while ShowPendingException runs. Usually the user-interface thread
    // shows, but a thread's completion runs on its owner, which may be a
    // worker (a child thread's Parent): the flag is read across threads.
    std::atomic<bool> m_showing{false};
    CCriticalSection m_lock;                 // guards both lists
    ExceptionHandler m_handler;
};

// The process-wide manager: made by the application object, deleted with it.
extern CExceptionManager* GlobalExceptionManager;

// Runs body(argument) as a guarded entry point's body. Returns true when a
// failure escaped it; the failure is then the calling thread's pending
// exception. Without a manager (before library start-up) the body runs
// unguarded and failures pass on.
bool CallFiltered(void (*body)(void* argument), void* argument);
// CallFiltered, then ShowPendingException for the calling thread when a
// failure escaped. Returns true when one did.
bool CallGuarded(void (*body)(void* argument), void* argument);

// The same for any callable: CallGuarded([&] { ... }).
template <typename Body>
bool CallFiltered(Body&& body)
{
    using Callable = std::remove_reference_t<Body>;
    return CallFiltered([](void* argument) { (*static_cast<Callable*>(argument))(); },
                        const_cast<void*>(static_cast<const void*>(std::addressof(body))));
}

template <typename Body>
bool CallGuarded(Body&& body)
{
    using Callable = std::remove_reference_t<Body>;
    return CallGuarded([](void* argument) { (*static_cast<Callable*>(argument))(); },
                       const_cast<void*>(static_cast<const void*>(std::addressof(body))));
}

// QvThread.h: the program's worker threads, and the thread support that
// LibraryInitialize brings up (main event queue, thread names).
//
// A CThread is a named system thread, created suspended and owned by another
// thread: its Parent, or without one the user-interface thread. It reports to
// its owner only through events (QueueToOwner), which the owner runs on its
// own thread. Use:
//     1. construct the derived thread (parent or null, name);
//     2. set OnTerminate if the completion callback is wanted;
//     3. Resume();
//     4. Execute polls Terminated and reports with QueueToOwner;
//     5. TerminateAndWait(kWaitForever), then delete the object.
// Execute runs inside a guarded entry point: an exception or a fault that
// escapes it becomes the thread's pending exception and Error becomes 1; the
// thread may handle it (HandleException), then the owner's completion
// callback may; otherwise it is shown on the owner thread.
//
// Names are Windows-1252 texts ("Tile manager", "Read(COM1:").
#pragma once

#include "QvLibC/Base/QvCallback.h"
#include "QvLibC/Base/QvException.h"
#include "QvLibC/Base/QvObject.h"
#include "QvLibC/Base/QvStr.h"
#include "QvLibC/Base/QvThreadEventQueue.h"
#include "platform/Threads.h"

#include <atomic>
#include <cstdint>
#include <memory>

class CMainThreadEventQueue;
class CThreadNameList;

class CThread : public CObject {
public:
    // Called on the owner thread when the thread has ended with an error or
    // when one is set: (thread, Error, the pending exception or null, handled
    // in/out: true when there is no exception). Setting handled deletes the
    // exception instead of showing it.
    using CompletionCallback =
        CCallback<void(CThread* thread, int32_t error, CException* exception, bool& handled)>;

    CThread(CThread* parent, const char* name);
    // Does not stop the thread: owners call TerminateAndWait first.
    ~CThread() override;

    // The thread's work; returns when done or when Terminated is set, with
    // its result code in `error` (0 = success).
    virtual void Execute(int32_t& error) = 0;
    // On the worker, after Execute failed with a pending exception of this
    // thread; set deleteException to discard it. The base keeps it pending.
    virtual void HandleException(int32_t& error, CException* exception, bool& deleteException);
    // Asks the thread to stop: sets Terminated.
    virtual void Terminate();

    // The owner lets the suspended thread run.
    void Resume();
    // On the owner thread: runs event.Function(this) at once.
    // Elsewhere: posts it, with this thread as sender, to the Parent's queue
    // or, without a Parent, to the main queue.
    void QueueToOwner(const CThreadEvent& event);
    // Terminate; resume a never-resumed thread so it can see Terminated;
    // wait up to timeoutMs (platform::kWaitForever: no limit) for the thread
    // to end; drain the owner's queue on the calling thread, then discard
    // what this thread still has queued there. Returns Finished.
    bool TerminateAndWait(int32_t timeoutMs);

    // The completion event that Run posts to the owner.
    void CompletionEvent(CThread* sender);

    // Read and written directly by owners and derived classes.
    int32_t Error = 0;                             // Execute's result; 1 after an exception
    std::unique_ptr<CThreadEventQueue> EventQueue;  // children post to it
    std::atomic<bool> Finished{false};             // the body ended, or creating the thread failed
    CompletionCallback OnTerminate;
    CThread* Parent = nullptr;
    std::atomic<bool> Suspended{true};
    platform::ThreadHandle Handle;
    uint32_t ThreadId = 0;
    uint32_t OwnerThreadId = 0;                    // Parent's ThreadId, else the main thread's
    std::atomic<bool> Terminated{false};           // polled by Execute

private:
    static void ThreadProc(void* parameter);
    void Run();
    void RunFinishing();
    CThreadEventQueue* OwnerQueue() const;
};

// The user-interface thread's queue and the thread names; made by
// InitThreadSupport, released by ReleaseThreadSupport.
extern CMainThreadEventQueue* MainThreadEventQueue;
extern CThreadNameList* ThreadNameList;

// Step 7 of LibraryInitialize: registers ReleaseThreadSupport, makes the main
// queue (no window yet) and the name list with "main thread" for the caller.
void InitThreadSupport();
// Exit procedure: deletes the main queue and the name list. Every CThread is
// gone by then.
void ReleaseThreadSupport();

// "Main thread" for the application's main thread; else the name the thread
// was created with (the latest entry for that id); else empty.
void GetThreadName(uint32_t threadId, CStr& name);

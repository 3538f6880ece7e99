// Sections: thread support; CThread construction and destruction; the thread
// body; owner-side operations.
#include "QvLibC/Base/QvThread.h"

#include "QvLibC/Base/QvApplication.h"
#include "QvLibC/Base/QvExceptionManager.h"
#include "QvLibC/Base/QvLibrary.h"
#include "QvLibC/Base/QvMainThreadEventQueue.h"
#include "QvLibC/Base/QvThreadNameList.h"

CMainThreadEventQueue* MainThreadEventQueue = nullptr;
CThreadNameList* ThreadNameList = nullptr;

namespace {

constexpr const char* kMainThreadListName = "main thread";     // the list's own entry
constexpr const char* kMainThreadName = "Main thread";         // what GetThreadName answers

uint32_t MainThreadId()
{
    return GlobalApplication != nullptr ? GlobalApplication->MainThreadId : 0;
}

void DrainQueue(CThreadEventQueue& queue)
{
    while (queue.ProcessNextEvent()) {
    }
}

} // namespace

// ---- thread support ----------------------------------------------------------

void InitThreadSupport()
{
    RegisterExitProcedure(&ReleaseThreadSupport);
    MainThreadEventQueue = new CMainThreadEventQueue();
    ThreadNameList = new CThreadNameList();
    ThreadNameList->AddThread(kMainThreadListName, platform::CurrentThreadId());
}

void ReleaseThreadSupport()
{
    delete MainThreadEventQueue;
    MainThreadEventQueue = nullptr;
    delete ThreadNameList;
    ThreadNameList = nullptr;
}

void GetThreadName(uint32_t threadId, CStr& name)
{
    if (GlobalApplication != nullptr && threadId == GlobalApplication->MainThreadId) {
        name = kMainThreadName;
        return;
    }
    if (ThreadNameList == nullptr || !ThreadNameList->FindName(threadId, name)) name.Clear();
}

// ---- construction and destruction -----------------------------------------------

CThread::CThread(CThread* parent, const char* name)
    : Parent(parent), OwnerThreadId(parent != nullptr ? parent->ThreadId : MainThreadId())
{
    if (Parent == nullptr && MainThreadEventQueue != nullptr) MainThreadEventQueue->AddWindowUser();
    Handle = platform::CreateSuspendedThread(&ThreadProc, this, ThreadId);
    if (Handle != nullptr) {
        if (ThreadNameList != nullptr) ThreadNameList->AddThread(name, ThreadId);
    } else {
        Terminated = true;
        Finished = true;
    }
    EventQueue = std::make_unique<CThreadEventQueue>(this);
}

CThread::~CThread()
{
    if (Parent == nullptr && MainThreadEventQueue != nullptr) MainThreadEventQueue->RemoveWindowUser();
    Handle.reset();
    if (ThreadNameList != nullptr && ThreadId != 0) ThreadNameList->RemoveThread(ThreadId);
    EventQueue.reset();
}

void CThread::HandleException(int32_t&, CException*, bool&) {}

void CThread::Terminate()
{
    Terminated = true;
}

void CThread::Resume()
{
    if (Handle == nullptr || !Suspended) return;
    Suspended = false;
    platform::ResumeThread(Handle.get());
}

// ---- the thread body -------------------------------------------------------------

void CThread::ThreadProc(void* parameter)
{
    static_cast<CThread*>(parameter)->Run();
}

void CThread::Run()
{
    if (Terminated) {
        Finished = true;
        return;
    }
    const bool failed = CallFiltered([this] { Execute(Error); });
    if (failed && Error == 0) Error = 1;
    // Nothing may leave a thread procedure: what the rest meets (a failing
    // HandleException, a child's event, no memory for the completion event)
    // becomes this thread's pending exception too.
    if (CallFiltered([this] { RunFinishing(); }) && Error == 0) Error = 1;
}

void CThread::RunFinishing()
{
    if (Error != 0 && GlobalExceptionManager != nullptr) {
        if (CException* exception = GlobalExceptionManager->FindPendingException(ThreadId)) {
            bool deleteException = false;
            HandleException(Error, exception, deleteException);
            if (deleteException) GlobalExceptionManager->DeletePendingException(exception);
        }
    }
    Terminated = true;
    // Events that children posted to this thread still run on it. One that
    // throws is recorded like a failure of Execute; the rest still run.
    while (CallFiltered([this] { DrainQueue(*EventQueue); })) {
        if (Error == 0) Error = 1;
    }
    Finished = true;
    if (OnTerminate || Error != 0) QueueToOwner(CThreadEvent{ThreadEventFunction::Bind<&CThread::CompletionEvent>(*this)});
}

// ---- owner-side operations -----------------------------------------------------------

CThreadEventQueue* CThread::OwnerQueue() const
{
    if (Parent != nullptr) return Parent->EventQueue.get();
    return MainThreadEventQueue;
}

void CThread::QueueToOwner(const CThreadEvent& event)
{
    if (platform::CurrentThreadId() == OwnerThreadId) {
        event.Function(this);
        return;
    }
    if (CThreadEventQueue* queue = OwnerQueue()) queue->Post(event, this);
}

bool CThread::TerminateAndWait(int32_t timeoutMs)
{
    Terminate();
    // Also when Finished is already set: the thread still posts its
    // completion event after that, and must be done with this object before
    // the owner deletes it.
    if (Handle != nullptr) {
        Resume();
        platform::WaitForThread(Handle.get(), timeoutMs);
    }
    CThreadEventQueue* queue = OwnerQueue();
    if (queue == nullptr) return Finished;
    struct DiscardLeftovers {
        ~DiscardLeftovers() { queue->RemoveEventsOf(thread); }
        CThreadEventQueue* queue;
        const CThread* thread;
    } discard{queue, this};                     // also when a drained event throws
    DrainQueue(*queue);
    return Finished;
}

void CThread::CompletionEvent(CThread*)
{
    CExceptionManager* manager = GlobalExceptionManager;
    CException* exception = Error != 0 && manager != nullptr ? manager->FindPendingException(ThreadId) : nullptr;
    bool handled = exception == nullptr;
    OnTerminate(this, Error, exception, handled);
    if (exception == nullptr) return;
    if (handled) manager->DeletePendingException(exception);
    else manager->ShowPendingException(exception->ThreadId());
}

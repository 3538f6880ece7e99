/*
 * Queues events from other threads for one thread to run, oldest first. Post stores a heap copy
 * under m_lock; ProcessNextEvent takes one out and runs it with the lock released, so a handler
 * may itself post or query the queue. m_busy lets one event run at a time, and RunningEvent
 * restores the state afterwards.
 */
#include "QvLibC/Base/QvThreadEventQueue.h"

#include "QvLibC/Base/QvApplication.h"
#include "QvLibC/Base/QvThread.h"

#include <exception>
#include <memory>
#include <new>

namespace {

using EventRecord = std::unique_ptr<CThreadEvent, CMemFreeDeleter>;

EventRecord NewEventRecord(const CThreadEvent& event, CThread* sender)
{
    // The block must come from the allocator that MemFree matches, since records are released that
    // way, without a destructor call.
    void* block = AllocOrThrow(static_cast<int32_t>(sizeof(CThreadEvent)));
    return EventRecord(new (block) CThreadEvent{event.Function, sender});
}

uint32_t OwnerOf(const CThread* thread)
{
    if (thread != nullptr) return thread->ThreadId;
    return GlobalApplication != nullptr ? GlobalApplication->MainThreadId : 0;
}

} // namespace

// The event taken by ProcessNextEvent, while it runs: on every way out
// (return or exception) its record is freed, Busy cleared and, when events
// were left behind, a drain requested.
class CThreadEventQueue::RunningEvent {
public:
    RunningEvent(CThreadEventQueue& queue, CThreadEvent* event)
        : m_queue(queue), m_event(event), m_exceptionsBefore(std::uncaught_exceptions())
    {
    }
    ~RunningEvent()
    {
        // Compared with the count at construction, not with zero: a drain may itself run while
        // another exception unwinds, and that one must not count as thrown by this event.
        const bool thrown = std::uncaught_exceptions() > m_exceptionsBefore;
        bool request = false;
        {
            CCriticalSectionLock lock(m_queue.m_lock);
            m_queue.m_busy = false;
            request = (m_queue.m_drainRefused || thrown) && m_queue.m_events.Count() > 0;
            m_queue.m_drainRefused = false;
        }
        // Called after the lock's scope has closed, so RequestDrain does not run under m_lock.
        if (request) m_queue.RequestDrain();
    }
    RunningEvent(const RunningEvent&) = delete;
    RunningEvent& operator=(const RunningEvent&) = delete;

    void Run() { m_event->Function(m_event->Sender); }

private:
    CThreadEventQueue& m_queue;
    EventRecord m_event;
    int m_exceptionsBefore;
};

CThreadEventQueue::CThreadEventQueue(CThread* thread) : m_thread(thread), m_ownerThreadId(OwnerOf(thread))
{
}

CThreadEventQueue::~CThreadEventQueue()
{
    CCriticalSectionLock lock(m_lock);
    while (m_events.Count() > 0) MemFree(m_events.Extract(m_events.Count() - 1));
}

void CThreadEventQueue::Post(const CThreadEvent& event, CThread* sender)
{
    // Allocated before locking; if Add throws, the record still belongs to this function and is
    // freed.
    EventRecord record = NewEventRecord(event, sender);
    CCriticalSectionLock lock(m_lock);
    m_events.Add(record.get());
    record.release();                        // the queue frees it from now on
}

bool CThreadEventQueue::ProcessNextEvent()
{
    CThreadEvent* event = nullptr;
    bool more = false;
    {
        CCriticalSectionLock lock(m_lock);
        if (m_busy) {
            // A handler that drains its own queue lands here; the refusal is remembered so that
            // the outer event's end can request the drain.
            if (m_events.Count() > 0) m_drainRefused = true;
            return false;
        }
        if (m_events.Count() == 0) return false;
        event = m_events.Extract(0);
        m_busy = true;
        more = m_events.Count() > 0;
    }
    RunningEvent running(*this, event);
    running.Run();
    return more;
}

void CThreadEventQueue::RemoveEventsOf(const CThread* sender)
{
    CCriticalSectionLock lock(m_lock);
    // Walks backwards because Extract closes the gap, which would make a forward loop skip an
    // entry. An event already running has left the list and is unaffected.
    for (int32_t i = m_events.Count() - 1; i >= 0; --i)
        if (m_events[i]->Sender == sender) MemFree(m_events.Extract(i));
}

bool CThreadEventQueue::Busy()
{
    CCriticalSectionLock lock(m_lock);
    return m_busy;
}

int32_t CThreadEventQueue::Count()
{
    CCriticalSectionLock lock(m_lock);
    return m_events.Count();
}

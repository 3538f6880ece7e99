// QvThreadEventQueue.h: a queue of events that one thread runs for others.
//
// An event is {function, sender}: work that another thread posts and the
// queue's owner runs on its own thread; the function is a CCallback bound to
// the object the work belongs to, which must outlive the event (owners
// discard a thread's leftovers with RemoveEventsOf before they go). Events run strictly first in,
// first out, one at a time, never while the queue's lock is held, so an event
// may post further events and take other locks. Post is callable from any
// thread; ProcessNextEvent runs on the owner thread.
//
// A worker thread drains its own queue in its loop. The user-interface
// thread's queue (CMainThreadEventQueue) is drained by its hidden window.
#pragma once

#include "QvLibC/Base/QvCallback.h"
#include "QvLibC/Base/QvCriticalSection.h"
#include "QvLibC/Base/QvObject.h"
#include "QvLibC/Base/QvPtrList.h"

#include <cstdint>

class CThread;

// Runs on the queue's owner thread with the thread that posted the event.
using ThreadEventFunction = CCallback<void(CThread* sender)>;

struct CThreadEvent {
    ThreadEventFunction Function;
    CThread* Sender = nullptr;       // filled by the queue from the posting call
};

class CThreadEventQueue : public CObject {
public:
    // thread: the owner, or null for the user-interface thread.
    explicit CThreadEventQueue(CThread* thread);
    // Events still queued are discarded without running.
    ~CThreadEventQueue() override;

    // Appends a copy of {event.Function, sender}.
    virtual void Post(const CThreadEvent& event, CThread* sender);

    // Runs the first event, if any, and returns whether more than that one
    // were queued when it was taken; so `while (ProcessNextEvent()) {}`
    // drains the queue. While an event of this queue runs, a nested call
    // runs nothing and returns false. An event that throws leaves the queue
    // usable (the exception passes on to the caller).
    bool ProcessNextEvent();

    // Discards every queued event that `sender` posted.
    void RemoveEventsOf(const CThread* sender);

    bool Busy();
    int32_t Count();
    CThread* Thread() const { return m_thread; }
    uint32_t OwnerThreadId() const { return m_ownerThreadId; }

protected:
    // Called on the owner thread after an event ended when events are left
    // that the usual drain will not take: a drain was refused while the event
    // ran (a modal loop inside an event met this queue's wake-up), or the
    // event threw out of a drain. The main queue makes sure a wake-up message
    // is pending; a worker's own loop drains anyway.
    virtual void RequestDrain() {}

    CCriticalSection m_lock;                 // guards the events (the main queue: its window too)

private:
    class RunningEvent;

    bool m_busy = false;
    CThread* m_thread = nullptr;
    uint32_t m_ownerThreadId = 0;
    bool m_drainRefused = false;             // a drain met m_busy while events were queued
    // Records on the private heap, freed by the queue; the list only points.
    CPtrList<CThreadEvent, CMemFreeDeleter> m_events{ListOrder::Unsorted, nullptr, 1, ListOwnership::Borrows,
                                                     ListDuplicates::Allow};
};

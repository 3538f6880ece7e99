// QvCriticalSection.h: the library's lock and its scope guard.
//
// CCriticalSection is re-entrant: the thread that holds it may enter it again
// and must leave it as often as it entered. Locks are taken through
// CCriticalSectionLock, which enters on construction and leaves on
// destruction, also when an exception unwinds the scope. Enter and Leave are
// public for the few places that hold a lock across more than one scope (the
// clock stays locked from a suspend notification to the resume).
#pragma once

#include <mutex>

class CCriticalSection {
public:
    CCriticalSection() = default;
    CCriticalSection(const CCriticalSection&) = delete;
    CCriticalSection& operator=(const CCriticalSection&) = delete;

    void Enter() { m_mutex.lock(); }
    void Leave() { m_mutex.unlock(); }
    // True when entered; false, without waiting, when another thread holds it.
    bool TryEnter() { return m_mutex.try_lock(); }

private:
    std::recursive_mutex m_mutex;
};

class CCriticalSectionLock {
public:
    explicit CCriticalSectionLock(CCriticalSection& section) : m_section(section) { m_section.Enter(); }
    ~CCriticalSectionLock() { m_section.Leave(); }
    CCriticalSectionLock(const CCriticalSectionLock&) = delete;
    CCriticalSectionLock& operator=(const CCriticalSectionLock&) = delete;

private:
    CCriticalSection& m_section;
};

// QvThreadNameList.h: the names given to the program's threads, by thread id.
//
// Entries are {thread name (Windows-1252), heap-allocated 32-bit thread id}.
// Threads are added and removed by CThread constructors and destructors on
// their creating and destroying threads, and looked up by the crash report on
// the failing one: every access goes through the list's own lock.
#pragma once

#include "QvLibC/Base/QvCriticalSection.h"
#include "QvLibC/Base/QvStr.h"
#include "QvLibC/Base/QvStringList.h"

#include <cstdint>

class CThreadNameList : public CStringList {
public:
    CThreadNameList();

    void AddThread(const char* name, uint32_t threadId);
    // Deletes the last entry with that id; nothing when there is none.
    void RemoveThread(uint32_t threadId);
    // The name of the last entry with that id; false (name empty) when none.
    bool FindName(uint32_t threadId, CStr& name);

private:
    int32_t FindLast(uint32_t threadId) const;    // caller holds m_lock

    CCriticalSection m_lock;
};

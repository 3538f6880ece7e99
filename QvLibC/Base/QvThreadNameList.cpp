/*
 * Keeps a lock-guarded list of thread names, each paired with its thread id on the heap. Adding
 * appends, while removal and lookup share one backward search, so they agree on which entry an id
 * means.
 */
#include "QvLibC/Base/QvThreadNameList.h"

#include "QvLibC/Base/QvHeap.h"

#include <cstring>
#include <memory>

CThreadNameList::CThreadNameList() : CStringList(ObjectOwnership::Owns) {}

void CThreadNameList::AddThread(const char* name, uint32_t threadId)
{
    // Until the list has taken the entry, this guard frees the id if AddText throws.
    std::unique_ptr<uint32_t, void (*)(void*)> id(static_cast<uint32_t*>(AllocOrThrow(sizeof(uint32_t))), &MemFree);
    *id = threadId;
    CCriticalSectionLock lock(m_lock);
    AddText(name, static_cast<int32_t>(std::strlen(name)), id.get());
    id.release();                                 // the list owns its objects
}

int32_t CThreadNameList::FindLast(uint32_t threadId) const
{
    // Backwards, so that with a repeated id the newest entry wins.
    for (int32_t i = Count() - 1; i >= 0; --i)
        if (*static_cast<const uint32_t*>(Object(i)) == threadId) return i;
    return -1;
}

void CThreadNameList::RemoveThread(uint32_t threadId)
{
    CCriticalSectionLock lock(m_lock);
    Delete(FindLast(threadId));
}

bool CThreadNameList::FindName(uint32_t threadId, CStr& name)
{
    CCriticalSectionLock lock(m_lock);
    const int32_t index = FindLast(threadId);
    if (index < 0) {
        name.Clear();
        return false;
    }
    name = String(index);
    return true;
}

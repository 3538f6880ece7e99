/*
 * Keeps {string, object} pairs in one heap array that grows on demand. Adding goes through
 * AddText, which stores a new copy of the text; removal frees that copy and, in an owning list,
 * the object. Slots below m_count hold live strings, and those from there to m_capacity are spare.
 */
#include "QvLibC/Base/QvStringList.h"

#include "QvLibC/Base/QvGrowableArray.h"

#include <cstring>

namespace {

// Comparison ends at the first zero byte, so anything after an embedded zero does not count.
int32_t CompareBytes(const CStr* a, const CStr* b)
{
    return std::strcmp(a->Text(), b->Text());
}

constexpr int32_t kBytesPerEntry = 8;
constexpr int32_t kBytesPerString = 12;
constexpr int32_t kWideCopyFactor = 3;      // the text plus its UTF-16 copy
constexpr int32_t kBytesOfList = 24;

} // namespace

CStringList::CStringList(ObjectOwnership ownership)
    : m_ownsObjects(ownership == ObjectOwnership::Owns), m_compare(&CompareBytes)
{
}

CStringList::~CStringList()
{
    // During destruction the virtual SetCount that Clear calls resolves to this class's version,
    // not to a derived override.
    Clear();
}

void CStringList::Clear()
{
    if (m_items == nullptr) return;
    SetCount(0);
    m_items = ResizeHeapArray(m_items, 0);
    m_capacity = 0;
}

void CStringList::Grow()
{
    const int32_t capacity = NextCapacity(m_capacity);
    m_items = ResizeHeapArray(m_items, capacity);
    m_capacity = capacity;
}

void CStringList::Delete(int32_t index)
{
    if (index < 0 || index >= m_count) return;
    // Copied out first because the move overwrites this slot; with 5 entries and index 1, entries
    // 2 to 4 move down.
    const Entry dropped = m_items[index];
    std::memmove(m_items + index, m_items + index + 1, static_cast<std::size_t>(m_count - index - 1) * sizeof(Entry));
    --m_count;
    FreeStringObject(dropped.string);
    if (m_ownsObjects) MemFree(dropped.object);
}

int32_t CStringList::AddText(const char* text, int32_t length, void* object)
{
    if (m_count == m_capacity) Grow();
    m_items[m_count] = Entry{new CStr(text, length), object};
    return m_count++;
}

int32_t CStringList::Add(const CStr& string, void* object)
{
    return AddText(string.Text(), string.Length(), object);
}

int32_t CStringList::GetMemorySize(bool includeList) const
{
    // Spare slots count too: capacity 4 holding just "abc" gives 32 + 12 + 4 = 48, or 56 with a
    // wide copy.
    int32_t size = kBytesPerEntry * m_capacity;
    for (int32_t i = 0; i < m_count; ++i) {
        const CStr& string = *m_items[i].string;
        const int32_t factor = string.HasWideCopy() ? kWideCopyFactor : 1;
        size += kBytesPerString + factor * (string.Length() + 1);
    }
    return includeList ? size + kBytesOfList : size;
}

void CStringList::SetCount(int32_t n)
{
    if (n < 0) n = 0;
    if (n == m_count) return;
    if (n > m_capacity) {
        m_items = ResizeHeapArray(m_items, n);
        m_capacity = n;
    }
    while (m_count < n) {
        m_items[m_count] = Entry{new CStr(), nullptr};
        ++m_count;
    }
    while (m_count > n) {
        const Entry dropped = m_items[--m_count];
        FreeStringObject(dropped.string);
        if (m_ownsObjects) MemFree(dropped.object);
    }
}

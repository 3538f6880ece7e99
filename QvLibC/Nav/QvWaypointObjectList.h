// QvWaypointObjectList.h: the lists of the waypoint model and the rules
// shared by them: GUID order, removal of one object among equal GUIDs,
// unique default names ("wp3", "Route 2") and lookup by name.
//
// A GUID-ordered list is a CPtrList sorted by CompareObjectGuids; whether it
// refuses equal GUIDs is the list's own setting (only the manager's proximity
// list allows them). None of these lists owns its objects.
#pragma once

#include "QvLibC/Base/QvNumberConversions.h"
#include "QvLibC/Base/QvPtrList.h"
#include "QvLibC/Base/QvStr.h"
#include "QvLibC/Nav/QvWaypointGuids.h"
#include "QvLibC/Nav/QvWaypointObject.h"

#include <algorithm>
#include <vector>

// Compare callback of every GUID-ordered list: the key is an object too.
template <typename T>
int32_t CompareObjectGuids(const T* item, const void* key)
{
    return CompareGuids(item->Guid(), static_cast<const T*>(key)->Guid());
}

template <typename T>
class CWaypointObjectList : public CPtrList<T> {
public:
    // GUID order, not owning.
    explicit CWaypointObjectList(ListDuplicates duplicates = ListDuplicates::Refuse)
        : CPtrList<T>(ListOrder::Sorted, &CompareObjectGuids<T>, 1, ListOwnership::Borrows, duplicates)
    {
    }

    // Index of the object with this GUID (the first met by the search), or -1.
    int32_t IndexOfGuid(const GUID& guid) const
    {
        int32_t low = 0;
        int32_t high = this->Count() - 1;
        while (low <= high) {
            const int32_t mid = (low + high) >> 1;
            const int32_t r = CompareGuids((*this)[mid]->Guid(), guid);
            if (r < 0) low = mid + 1;
            else if (r > 0) high = mid - 1;
            else return mid;
        }
        return -1;
    }

    // Takes this very object out: found by its GUID, then among neighbours
    // with an equal GUID, first downwards then upwards. The former index, or
    // -1 when the object is not in the list.
    int32_t Remove(const T* object)
    {
        const int32_t found = IndexOfGuid(object->Guid());
        if (found < 0) return -1;
        int32_t index = -1;
        for (int32_t i = found; i >= 0 && CompareGuids((*this)[i]->Guid(), object->Guid()) == 0; --i)
            if ((*this)[i] == object) { index = i; break; }
        for (int32_t i = found + 1; index < 0 && i < this->Count() && CompareGuids((*this)[i]->Guid(), object->Guid()) == 0; ++i)
            if ((*this)[i] == object) index = i;
        if (index >= 0) this->Extract(index);
        return index;
    }

    bool Contains(const T* object) const
    {
        const int32_t found = IndexOfGuid(object->Guid());
        if (found < 0) return false;
        for (int32_t i = found; i >= 0 && CompareGuids((*this)[i]->Guid(), object->Guid()) == 0; --i)
            if ((*this)[i] == object) return true;
        for (int32_t i = found + 1; i < this->Count() && CompareGuids((*this)[i]->Guid(), object->Guid()) == 0; ++i)
            if ((*this)[i] == object) return true;
        return false;
    }
};

// Windows-1252 letters folded as the device's case-insensitive compare does
// (ASCII and the accented Latin-1 letters).
bool SameTextIgnoringCase(const char* a, int32_t aLength, const char* b, int32_t bLength);

// The number a name adds to the unique-name rule: the rest after the prefix
// (compared without regard to case) read as a signed decimal of at least 1;
// 0 when the name does not count.
int32_t NumberAfterPrefix(const CStr& name, const CStr& prefix);

// prefix + the smallest positive number not yet used by a name of the form
// prefix + number among `names` (wp1, wp2, wp4 give wp3; empty gives wp1).
CStr MakeUniqueNameFromNumbers(std::vector<int32_t>& numbers, const CStr& prefix);

// MakeUniqueName over a list of objects (their GetName), last to first.
template <typename List>
CStr MakeUniqueName(const List& list, const CStr& prefix)
{
    std::vector<int32_t> numbers;
    for (int32_t i = list.Count() - 1; i >= 0; --i) {
        const int32_t number = NumberAfterPrefix(list[i]->GetName(), prefix);
        if (number >= 1) numbers.push_back(number);
    }
    return MakeUniqueNameFromNumbers(numbers, prefix);
}

// The index of the first object whose GetName equals the text without
// regard to case, or -1.
template <typename List>
int32_t FindByName(const List& list, const CStr& text)
{
    for (int32_t i = 0; i < list.Count(); ++i) {
        const CStr& name = list[i]->GetName();
        if (SameTextIgnoringCase(name.Text(), name.Length(), text.Text(), text.Length())) return i;
    }
    return -1;
}

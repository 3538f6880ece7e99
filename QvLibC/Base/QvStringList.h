// QvStringList.h: a list of {string, object} entries. The list owns every
// entry's string; it frees an entry's object (with MemFree, no destructor)
// only when it owns objects. The application object and the thread-name list
// derive from it; NMEA sentence fields are kept in one.
#pragma once

#include "QvLibC/Base/QvObject.h"
#include "QvLibC/Base/QvStr.h"

#include <cstdint>

enum class ObjectOwnership { Borrows, Owns };

class CStringList : public CObject {
public:
    struct Entry {
        CStr* string;       // owned, never null
        void* object;
    };
    using CompareFunction = int32_t (*)(const CStr* a, const CStr* b);

    explicit CStringList(ObjectOwnership ownership = ObjectOwnership::Borrows);
    CStringList(const CStringList&) = delete;
    CStringList& operator=(const CStringList&) = delete;
    ~CStringList() override;

    int32_t Count() const { return m_count; }
    int32_t Capacity() const { return m_capacity; }
    const CStr& String(int32_t index) const { return *m_items[index].string; }
    CStr& String(int32_t index) { return *m_items[index].string; }
    void* Object(int32_t index) const { return m_items[index].object; }
    void SetObject(int32_t index, void* object) { m_items[index].object = object; }
    bool OwnsObjects() const { return m_ownsObjects; }
    CompareFunction Compare() const { return m_compare; }

    // Appends {copy of `length` bytes of text, object}; returns its index.
    virtual int32_t AddText(const char* text, int32_t length, void* object);
    virtual int32_t Add(const CStr& string, void* object);
    // Estimated bytes used: 8 per allocated entry; per entry 12 + (length + 1),
    // or 12 + 3 * (length + 1) while the string has a wide copy; 24 more for
    // the list itself when includeList is set.
    virtual int32_t GetMemorySize(bool includeList) const;
    // New entries are {empty string, null}; dropped entries free their string
    // and, when the list owns objects, their object.
    virtual void SetCount(int32_t n);

    void Grow();
    // Drops entry `index` (its string, and its object when the list owns
    // objects) and moves the following entries down by one. Outside
    // 0..Count()-1: no change.
    void Delete(int32_t index);
    // Drops every entry and releases the entry array (capacity 0).
    void Clear();

private:
    int32_t m_capacity = 0;
    int32_t m_count = 0;
    bool m_ownsObjects = false;
    Entry* m_items = nullptr;
    CompareFunction m_compare = nullptr;
};

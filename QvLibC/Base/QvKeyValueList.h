// QvKeyValueList.h: a list of {key, name, value} records, as the chart
// engine reads the link records of chart files. Same fields and insertion
// rule as CPtrList; the chart engine's lists are unsorted, own their records
// and allow duplicates.
#pragma once

#include "QvLibC/Base/QvPtrList.h"
#include "QvLibC/Base/QvStr.h"

#include <cstdint>

struct CKeyValueRecord {
    int32_t key = 0;
    CStr name;
    CStr value;

    static void* operator new(std::size_t size) { return AllocOrThrow(static_cast<int32_t>(size)); }
    static void operator delete(void* block) noexcept { MemFree(block); }
};

class CKeyValueList : public CPtrList<CKeyValueRecord> {
public:
    using CPtrList<CKeyValueRecord>::CPtrList;

    // The stored record, or null when a sorted list without duplicates
    // refused it (the record is then deleted, not leaked).
    CKeyValueRecord* Add(int32_t key, const CStr& name, const CStr& value);
};

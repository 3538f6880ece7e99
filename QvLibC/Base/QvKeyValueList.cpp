/*
 * Fills in a new record before inserting it, and gives up ownership only once the list has
 * accepted it.
 */
#include "QvLibC/Base/QvKeyValueList.h"

#include <memory>

CKeyValueRecord* CKeyValueList::Add(int32_t key, const CStr& name, const CStr& value)
{
    auto record = std::make_unique<CKeyValueRecord>();
    record->key = key;
    record->name = name;
    record->value = value;
    if (CPtrList<CKeyValueRecord>::Add(record.get()) < 0) return nullptr;
    return record.release();
}

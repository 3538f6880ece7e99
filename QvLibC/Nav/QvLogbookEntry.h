// QvLogbookEntry.h: one entry of a ship's log: a titled text with the
// navigation snapshot of the moment it was made and the running total of
// the distance run (metres) at that moment.
#pragma once

#include "QvLibC/Base/QvKeyValueList.h"
#include "QvLibC/Base/QvObject.h"
#include "QvLibC/Base/QvStr.h"
#include "QvLibC/Base/QvStringList.h"
#include "QvLibC/Nav/QvNavSnapshot.h"

#include <cstdint>

class CNavLogbook;

class CLogbookEntry : public CObject {
public:
    explicit CLogbookEntry(CNavLogbook* logbook)
        : Properties(ListOrder::Unsorted, nullptr, 1, ListOwnership::Owns, ListDuplicates::Allow),
          Logbook(logbook), Text(ObjectOwnership::Borrows)
    {
    }
    CLogbookEntry(const CLogbookEntry&) = delete;
    CLogbookEntry& operator=(const CLogbookEntry&) = delete;

    double Total = 0.0;                // metres
    CKeyValueList Properties;          // keys 0 or 1 (stored as one byte)
    CNavLogbook* Logbook;              // the owner
    CStr Title;
    uint8_t EntryFlag1 = 0;
    CNavSnapshot Snapshot;
    CStringList Text;                  // one item per line
    uint8_t EntryFlag2 = 0;
    int32_t EntryValue = 0;
    uint8_t EntryFlag3 = 1;
};

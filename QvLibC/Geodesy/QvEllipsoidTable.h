// QvEllipsoidTable.h: the reference ellipsoids of the process: 57 built-in
// records in a static array ascending by packed code, and the user records
// that charts define by semi-major axis and inverse flattening.
//
// One table per process, created and owned by the datum table. The built-in
// array and WGS84Ellipsoid are written only by the constructor and destructor
// (library start-up and shut-down) and read without a lock. The critical
// section guards the user list, and the datum table borrows it for its own
// lists of user-defined and position-shift datums.
#pragma once

#include "QvLibC/Base/QvCriticalSection.h"
#include "QvLibC/Base/QvObject.h"
#include "QvLibC/Base/QvPtrList.h"
#include "QvLibC/Geodesy/QvBuiltInEllipsoidRow.h"
#include "QvLibC/Geodesy/QvEllipsoid.h"

#include <cstdint>

// The user records, in the order they were added, duplicates allowed. Owns
// them: a record has no destructor and is freed with MemFree.
class CEllipsoidList : public CPtrList<CEllipsoid, CMemFreeDeleter> {
public:
    CEllipsoidList()
        : CPtrList(ListOrder::Unsorted, nullptr, 1, ListOwnership::Owns, ListDuplicates::Allow)
    {
    }
    void Clear() { SetCapacity(0); }
};

class CEllipsoidTable : public CObject {
public:
    // Fills the built-in array and publishes WGS84Ellipsoid.
    CEllipsoidTable();
    // Clears WGS84Ellipsoid and frees every user record.
    ~CEllipsoidTable() override;
    CEllipsoidTable(const CEllipsoidTable&) = delete;
    CEllipsoidTable& operator=(const CEllipsoidTable&) = delete;

    // Binary search of the packed code among the built-in records: true with
    // the record's index, or false with the insertion point (the index of the
    // first record with a greater code; kBuiltInEllipsoidCount when none).
    // Callers apply the class rule themselves: a caller serving level L
    // accepts a record only when its classLevel <= L.
    static bool FindByCode(const char* code, int32_t& index);
    static const CEllipsoid& BuiltIn(int32_t index);

    // The user record with exactly these two values (double equality), the
    // most recently added first; null when there is none. Built-in records
    // are not searched. Takes the lock.
    CEllipsoid* FindUserEllipsoid(double a, double inverseFlattening);

    // The user record with exactly these values, added when there is none, so
    // that two threads asking for the same new ellipsoid get one record.
    // Throws the heap's out-of-memory exception when no record can be
    // allocated; the list is unchanged then.
    CEllipsoid* FindOrAddUserEllipsoid(double a, double inverseFlattening);

    const CEllipsoidList& UserEllipsoids() const { return m_userEllipsoids; }

    // The lock of the user list, shared with the datum table's lists.
    CCriticalSection& Lock() { return m_lock; }

private:
    static void AddBuiltInEllipsoid(int32_t& count, const CBuiltInEllipsoidRow& row);
    CEllipsoid* FindUserEllipsoidLocked(double a, double inverseFlattening) const;

    CEllipsoidList m_userEllipsoids;
    CCriticalSection m_lock;
};

// The built-in "WE" (WGS 1984) record while the ellipsoid table lives; null
// before and after.
extern const CEllipsoid* WGS84Ellipsoid;

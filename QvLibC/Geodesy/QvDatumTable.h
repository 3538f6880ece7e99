// QvDatumTable.h: the catalogue of geodetic datums: 251 built-in records in a
// static array ascending by code, and the user-defined and position-shift
// datums that charts define for themselves.
//
// Every datum's address stays valid for the life of the table, and equal
// arguments always give the same record, so datums are compared by address.
// The two lists only grow; they are guarded by the ellipsoid table's lock,
// which the table owns. Built-in lookups take no lock: the static array does
// not change after start-up.
#pragma once

#include "QvLibC/Base/QvObject.h"
#include "QvLibC/Base/QvPtrList.h"
#include "QvLibC/Geodesy/QvBuiltInDatumRow.h"
#include "QvLibC/Geodesy/QvDatum.h"
#include "QvLibC/Geodesy/QvEllipsoidTable.h"

#include <cstdint>
#include <memory>

// Datums created on demand, oldest first, duplicates allowed. Owns them: a
// record has no destructor and is freed with MemFree.
class CDatumList : public CPtrList<CDatum, CMemFreeDeleter> {
public:
    CDatumList()
        : CPtrList(ListOrder::Unsorted, nullptr, 1, ListOwnership::Owns, ListDuplicates::Allow)
    {
    }
    void Clear() { SetCapacity(0); }
};

class CDatumTable : public CObject {
public:
    // Creates the ellipsoid table, fills the built-in rows and publishes
    // WGS84Datum and RDOldDatum.
    CDatumTable();
    // Clears WGS84Datum and RDOldDatum, deletes the ellipsoid table and frees
    // the user-defined and position-shift datums. The built-in records stay.
    ~CDatumTable() override;
    CDatumTable(const CDatumTable&) = delete;
    CDatumTable& operator=(const CDatumTable&) = delete;

    static const CDatum& BuiltIn(int32_t index);

    // The built-in datum with this code (compared without regard to case)
    // when level >= its class, with error 0; otherwise null with
    // ErrDatumUnknown (0x80014), also for a known code above the level.
    const CDatum* FindByCode(const char* code, uint32_t level, int32_t& error) const;

    // The user-defined datum on this ellipsoid record with exactly these
    // stored parameters, added when there is none. Never null; throws the
    // heap's out-of-memory exception with the list unchanged.
    const CDatum* FindOrAddUserDatum(const CEllipsoid* ellipsoid, const CDatumParameters& stored);

    // The position-shift datum that moves `position` by exactly `offset`
    // (radians, WGS 84 minus chart position) on its way to WGS 84, added when
    // there is none. A zero offset gives a WGS 84-identical record.
    const CDatum* FindOrAddShiftDatum(const CGeoPos& position, const CGeoPos& offset);

    // Searches from the newest record; the caller holds Lock().
    const CDatum* FindUserDatum(const CEllipsoid* ellipsoid, const CDatumParameters& stored) const;
    const CDatum* FindShiftDatum(const CGeoPos& position, const CGeoPos& offset) const;

    // Whether the record belongs to this table: a built-in code, or the
    // address of one of its user-defined or position-shift records. False
    // for null.
    bool IsKnownDatum(const CDatum* record);

    const CDatumList& UserDatums() const { return m_userDatums; }
    const CDatumList& ShiftDatums() const { return m_shiftDatums; }
    CEllipsoidTable& Ellipsoids() { return *m_ellipsoidTable; }
    CCriticalSection& Lock() { return m_ellipsoidTable->Lock(); }

private:
    const CDatum* AddBuiltInDatum(int32_t& counter, const CBuiltInDatumRow& row);
    static CDatum* NewDatumRecord(CDatumList& list);

    CDatumList m_shiftDatums;
    CDatumList m_userDatums;
    std::unique_ptr<CEllipsoidTable> m_ellipsoidTable;
};

// Binary search of the built-in codes without regard to case: true with the
// row's index, or false with the insertion point. Needs no table object.
bool FindBuiltInDatumIndex(const char* code, int32_t& index);

// The built-in "WGE" (WGS 1984) and "RD-OLD" records while the datum table
// lives; null before and after.
extern const CDatum* WGS84Datum;
extern const CDatum* RDOldDatum;

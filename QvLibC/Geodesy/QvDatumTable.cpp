// QvDatumTable.cpp: the built-in datum array, lookups by code, user-defined
// and position-shift datums.
#include "QvLibC/Geodesy/QvDatumTable.h"

#include "QvLibC/Base/QvErrors.h"
#include "QvLibC/Base/QvHeap.h"
#include "QvLibC/Base/QvStr.h"
#include "QvLibC/Geodesy/QvGeocentric.h"

#include <cstring>
#include <new>

// Serves datum records by address from two stores: a fixed array filled once at construction, and
// two lists that grow as charts ask for new datums. Code lookups search the row table and use the
// resulting index in the record array, so both must keep the same order. The find-or-add calls
// search and append under one lock, then let CDatum::Set build the matrices. A table must exist
// before shift datums are requested, because they are computed on WGS84Datum's ellipsoid.
const CDatum* WGS84Datum = nullptr;
const CDatum* RDOldDatum = nullptr;

namespace {

// Static storage: filled in row order by the table's constructor and never
// emptied, so built-in addresses stay valid for the whole process.
CDatum s_builtInDatums[kBuiltInDatumCount];

} // namespace

// Halves the range low..high until it is empty; with 251 rows the first probe is 125. The rows
// must ascend in the order CompareTextIgnoreCase defines, or existing codes are missed.
bool FindBuiltInDatumIndex(const char* code, int32_t& index)
{
    int32_t low = 0;
    int32_t high = kBuiltInDatumCount - 1;
    while (low <= high) {
        const int32_t mid = (low + high) >> 1;
        const int32_t order = CompareTextIgnoreCase(kBuiltInDatumRows[mid].code, code);
        if (order < 0) low = mid + 1;
        else if (order > 0) high = mid - 1;
        else { index = mid; return true; }
    }
    // Here low is the first row above the code, and it equals kBuiltInDatumCount when the code
    // sorts after every row, so it is not always a valid index.
    index = low;
    return false;
}

CDatumTable::CDatumTable()
{
    // Must precede the loop, since each row looks up its ellipsoid in this table.
    m_ellipsoidTable = std::make_unique<CEllipsoidTable>();
    int32_t counter = 0;
    for (const CBuiltInDatumRow& row : kBuiltInDatumRows) {
        const CDatum* record = AddBuiltInDatum(counter, row);
        if (std::strcmp(row.code, "RD-OLD") == 0) RDOldDatum = record;
        if (std::strcmp(row.code, "WGE") == 0) WGS84Datum = record;
    }
}

CDatumTable::~CDatumTable()
{
    WGS84Datum = nullptr;
    RDOldDatum = nullptr;
    // The lock goes with the ellipsoid table, so the lists below are emptied without it; no other
    // thread may still be using this object.
    m_ellipsoidTable.reset();
    m_userDatums.Clear();
    m_shiftDatums.Clear();
}

const CDatum& CDatumTable::BuiltIn(int32_t index)
{
    return s_builtInDatums[index];
}

const CDatum* CDatumTable::AddBuiltInDatum(int32_t& counter, const CBuiltInDatumRow& row)
{
    const CDatumParameters stored =
        CDatumParameters::FromPublished(row.tX, row.tY, row.tZ, row.rX, row.rY, row.rZ, row.ds);
    // A row whose ellipsoid is unknown or of a higher class gets none; the
    // shipped rows are checked by the generator and the tests.
    int32_t ellipsoidIndex = 0;
    const CEllipsoid* ellipsoid = nullptr;
    if (CEllipsoidTable::FindByCode(row.ellipsoidCode, ellipsoidIndex)
        && CEllipsoidTable::BuiltIn(ellipsoidIndex).classLevel <= row.classLevel)
        ellipsoid = &CEllipsoidTable::BuiltIn(ellipsoidIndex);

    CDatum& record = s_builtInDatums[counter];
    // Advancing once per row keeps record i matched to row i, which FindByCode relies on.
    ++counter;
    record.Set(DatumOrigin::BuiltIn, row.code, row.name, row.region, row.citation, row.classLevel,
               ellipsoid, stored, CGeoPos{}, CGeoPos{});
    return &record;
}

const CDatum* CDatumTable::FindByCode(const char* code, uint32_t level, int32_t& error) const
{
    int32_t index = 0;
    // A class 2 datum is found at level 2 or 3 but refused at level 1, with the same error as an
    // unknown code.
    if (FindBuiltInDatumIndex(code, index) && level >= s_builtInDatums[index].classLevel) {
        error = 0;
        return &s_builtInDatums[index];
    }
    error = ErrDatumUnknown;
    return nullptr;
}

// Returns a default record already in the list; the caller must hold the lock until Set has filled
// it.
CDatum* CDatumTable::NewDatumRecord(CDatumList& list)
{
    // Make room first, so that a refused request leaves the list unchanged.
    if (list.Count() == list.Capacity()) list.Grow();
    auto* record = new (AllocOrThrow(sizeof(CDatum))) CDatum;
    list.Add(record);
    return record;
}

const CDatum* CDatumTable::FindUserDatum(const CEllipsoid* ellipsoid,
                                         const CDatumParameters& stored) const
{
    for (int32_t i = m_userDatums.Count() - 1; i >= 0; --i) {
        const CDatum* record = m_userDatums[i];
        // The ellipsoid is matched by address, so equal parameters on another ellipsoid record
        // make a separate datum.
        if (record->ellipsoid == ellipsoid && record->parameters == stored) return record;
    }
    return nullptr;
}

const CDatum* CDatumTable::FindOrAddUserDatum(const CEllipsoid* ellipsoid,
                                              const CDatumParameters& stored)
{
    // Held across search and append; otherwise two threads could both miss and add twins, breaking
    // comparison by address.
    CCriticalSectionLock guard(Lock());
    if (const CDatum* found = FindUserDatum(ellipsoid, stored)) return found;
    CDatum* record = NewDatumRecord(m_userDatums);
    record->Set(DatumOrigin::User, "", "", "", "", 0, ellipsoid, stored, CGeoPos{}, CGeoPos{});
    return record;
}

const CDatum* CDatumTable::FindShiftDatum(const CGeoPos& position, const CGeoPos& offset) const
{
    for (int32_t i = m_shiftDatums.Count() - 1; i >= 0; --i) {
        const CDatum* record = m_shiftDatums[i];
        if (record->shiftPosition.latitude == position.latitude
            && record->shiftPosition.longitude == position.longitude
            && record->shiftOffset.latitude == offset.latitude
            && record->shiftOffset.longitude == offset.longitude)
            return record;
    }
    return nullptr;
}

const CDatum* CDatumTable::FindOrAddShiftDatum(const CGeoPos& position, const CGeoPos& offset)
{
    CCriticalSectionLock guard(Lock());
    if (const CDatum* found = FindShiftDatum(position, offset)) return found;

    // The geocentric step from the chart position to the WGS 84 position at
    // the reference point, applied everywhere as a pure translation.
    const CEllipsoid& wgs84 = *WGS84Datum->ellipsoid;
    const CGeoPos shifted{position.latitude + offset.latitude, position.longitude + offset.longitude};
    CPoint3D from;
    CPoint3D to;
    GeodeticToGeocentric(from, position, wgs84);
    GeodeticToGeocentric(to, shifted, wgs84);
    CDatumParameters stored;
    // Rotations stay 0 and scale 1. Example: at latitude 0, longitude 0, an offset of +0.001 rad
    // in longitude gives dX about -3.2 m and dY about -6378 m, negative because Y points to 90 W.
    stored.dX = to.x - from.x;
    stored.dY = to.y - from.y;
    stored.dZ = to.z - from.z;

    CDatum* record = NewDatumRecord(m_shiftDatums);
    record->Set(DatumOrigin::PositionShift, "", "", "", "", 0, &wgs84, stored, position, offset);
    return record;
}

// Built-in records are recognised by code without locking, the others by address under the lock.
// The code is read first, so a non-null pointer must refer to a live record.
bool CDatumTable::IsKnownDatum(const CDatum* record)
{
    if (record == nullptr) return false;        // a calibration without a datum
    int32_t index = 0;
    if (FindBuiltInDatumIndex(record->code, index)) return true;
    CCriticalSectionLock guard(Lock());
    return m_shiftDatums.IndexOf(record) >= 0 || m_userDatums.IndexOf(record) >= 0;
}

// QvEllipsoidTable.cpp: the built-in ellipsoid array, lookups by code and
// the user ellipsoids.
#include "QvLibC/Geodesy/QvEllipsoidTable.h"

#include <new>

const CEllipsoid* WGS84Ellipsoid = nullptr;

namespace {

// Static storage: filled by the table's constructor, never freed. Records
// keep their addresses for the life of the process.
CEllipsoid s_builtInEllipsoids[kBuiltInEllipsoidCount];

// WGS84Ellipsoid is the table's own lookup at the lowest availability level.
constexpr uint32_t kWgs84LookupLevel = 1;

} // namespace

CEllipsoidTable::CEllipsoidTable()
{
    int32_t count = 0;
    for (const CBuiltInEllipsoidRow& row : kBuiltInEllipsoidRows) AddBuiltInEllipsoid(count, row);

    int32_t index = 0;
    WGS84Ellipsoid = nullptr;
    if (FindByCode("WE", index) && s_builtInEllipsoids[index].classLevel <= kWgs84LookupLevel)
        WGS84Ellipsoid = &s_builtInEllipsoids[index];
}

CEllipsoidTable::~CEllipsoidTable()
{
    WGS84Ellipsoid = nullptr;
    m_userEllipsoids.Clear();
}

void CEllipsoidTable::AddBuiltInEllipsoid(int32_t& count, const CBuiltInEllipsoidRow& row)
{
    s_builtInEllipsoids[count].Set(EllipsoidKind::BuiltIn, PackEllipsoidCode(row.code), row.name,
                                   row.region, row.citation, row.classLevel, row.a,
                                   row.inverseFlattening);
    ++count;
}

bool CEllipsoidTable::FindByCode(const char* code, int32_t& index)
{
    const uint32_t packed = PackEllipsoidCode(code);
    int32_t low = 0;
    int32_t high = kBuiltInEllipsoidCount - 1;
    while (high >= low) {
        const int32_t mid = (low + high) / 2;
        const uint32_t current = s_builtInEllipsoids[mid].code;
        if (current < packed) low = mid + 1;
        else if (current == packed) { index = mid; return true; }
        else high = mid - 1;
    }
    index = low;
    return false;
}

const CEllipsoid& CEllipsoidTable::BuiltIn(int32_t index)
{
    return s_builtInEllipsoids[index];
}

CEllipsoid* CEllipsoidTable::FindUserEllipsoidLocked(double a, double inverseFlattening) const
{
    for (int32_t i = m_userEllipsoids.Count() - 1; i >= 0; --i) {
        CEllipsoid* record = m_userEllipsoids[i];
        if (record->a == a && record->inverseFlattening == inverseFlattening) return record;
    }
    return nullptr;
}

CEllipsoid* CEllipsoidTable::FindUserEllipsoid(double a, double inverseFlattening)
{
    CCriticalSectionLock guard(m_lock);
    return FindUserEllipsoidLocked(a, inverseFlattening);
}

CEllipsoid* CEllipsoidTable::FindOrAddUserEllipsoid(double a, double inverseFlattening)
{
    CCriticalSectionLock guard(m_lock);
    if (CEllipsoid* found = FindUserEllipsoidLocked(a, inverseFlattening)) return found;

    // Make room first, so that a refused request leaves nothing half added.
    if (m_userEllipsoids.Count() == m_userEllipsoids.Capacity()) m_userEllipsoids.Grow();
    auto* record = new (AllocOrThrow(sizeof(CEllipsoid))) CEllipsoid;
    record->Set(EllipsoidKind::User, 0, "", "", "", 0, a, inverseFlattening);
    m_userEllipsoids.Add(record);
    return record;
}

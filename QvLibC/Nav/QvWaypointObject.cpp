/*
 * Implements the change protocol shared by the objects of the waypoint model. A changing method
 * first calls RefuseWhenReadOnly, which also gives the error its starting value, then compares or
 * checks the input, stores it and ends in Touch. Touch stamps the object and passes the change up
 * to the owning database, if there is one.
 */
#include "QvLibC/Nav/QvWaypointObject.h"

#include "QvLibC/Base/QvErrors.h"
#include "QvLibC/Nav/QvWaypointDatabase.h"
#include "QvLibC/Nav/QvWaypointTime.h"

CWaypointObject::CWaypointObject(const GUID& guid, uint16_t flags, const CStr& name, uint32_t created,
                                 uint32_t modified, CWaypointDatabase* database, CWaypointManager& manager)
    : m_guid(guid), m_name(name), m_created(created), m_modified(modified), m_flags(flags),
      m_database(database), m_manager(&manager)
{
}

CWaypointObject::~CWaypointObject() = default;

void CWaypointObject::Touch()
{
    m_modified = WaypointTimeNow();
    if (m_database != nullptr) m_database->Touch();
}

bool CWaypointObject::RefuseWhenReadOnly(int32_t& error) const
{
    error = IsReadOnly() ? ErrWptReadOnly : ErrNone;
    return error != ErrNone;
}

void CWaypointObject::SetName(const CStr& text, int32_t& error)
{
    if (RefuseWhenReadOnly(error)) return;
    // Tested before the length, so a name that is already stored can be set again without an
    // error, even an over-long one that came in through the constructor.
    if (text.Equals(m_name)) return;
    if (text.Length() > kMaxNameLength) {
        error = ErrWptNameTooLong;
        return;
    }
    m_name = text;
    Touch();
}

void CWaypointObject::Assign(const CWaypointObject& source, WithReferences, int32_t& error)
{
    if (RefuseWhenReadOnly(error)) return;
    if (&source != this) m_name = source.m_name;
    m_created = source.m_created;
    Touch();
}

int64_t CWaypointObject::TextMemorySize(const CStr& text)
{
    const int64_t bytes = text.Length() + 1;
    // One byte per character plus the terminator; a wide copy adds two more for each. A
    // 3-character name counts 4 bytes, or 12 with its wide copy.
    return text.HasWideCopy() ? 3 * bytes : bytes;
}

int64_t CWaypointObject::GetMemorySize(IncludeObject include) const
{
    return TextMemorySize(m_name) + (include == IncludeObject::Yes ? static_cast<int64_t>(sizeof(*this)) : 0);
}

bool CWaypointObject::IsReadOnly() const
{
    if (m_database != nullptr) return m_database->ReadOnly();
    return (m_flags & FlagModifiable) == 0;
}

void CWaypointObject::Delete(int32_t& error)
{
    RefuseWhenReadOnly(error);
}

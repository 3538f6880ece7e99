// QvWaypointObject.h: the base of every item of the waypoint model
// (waypoint, route, group, callback group, type).
//
// An object has a GUID that never changes, a name, creation and modification
// times (waypoint times, QvWaypointTime.h), flag bits, the database it
// belongs to (none for the manager's defaults and for objects made outside a
// database) and its manager.
//
// Read-only rule: with a database, the database's read-only flag; without
// one, read-only unless FlagModifiable is set. Every changing operation asks
// IsReadOnly first and then fails with ErrWptReadOnly, changing nothing; an
// unchanged value ends with error 0 and no new time; a change ends with
// Touch. Errors come through the last parameter, set on every path.
#pragma once

#include "QvLibC/Base/QvException.h"
#include "QvLibC/Base/QvGuid.h"
#include "QvLibC/Base/QvObject.h"
#include "QvLibC/Base/QvStr.h"
#include "QvLibC/Graphics/QvBmp.h"

#include <cstdint>

class CWaypointDatabase;
class CWaypointManager;

enum class WithReferences { No, Yes };

class CWaypointObject : public CObject {
public:
    static constexpr uint16_t FlagModifiable = 2;     // may be changed without a database
    static constexpr uint16_t FlagDefaultType = 4;    // the manager's default type
    static constexpr uint16_t FlagDefaultGroup = 8;   // the manager's default group (both kinds)
    static constexpr int32_t kMaxNameLength = 255;    // characters

    CWaypointObject(const GUID& guid, uint16_t flags, const CStr& name, uint32_t created, uint32_t modified,
                    CWaypointDatabase* database, CWaypointManager& manager);
    ~CWaypointObject() override;
    CWaypointObject(const CWaypointObject&) = delete;
    CWaypointObject& operator=(const CWaypointObject&) = delete;

    const GUID& Guid() const { return m_guid; }
    const CStr& Name() const { return m_name; }
    uint32_t Created() const { return m_created; }
    uint32_t Modified() const { return m_modified; }
    uint16_t Flags() const { return m_flags; }
    CWaypointDatabase* Database() const { return m_database; }
    CWaypointManager& Manager() const { return *m_manager; }

    // Modified = now; the database (if any) is marked dirty with a new time.
    void Touch();
    // Same bytes: nothing (no touch); over 255 characters: ErrWptNameTooLong.
    void SetName(const CStr& text, int32_t& error);

    // Copies the contents of another object of the same kind (a different
    // kind breaks the caller's contract: CException). The base copies the
    // name and creation time, never GUID, flags, database or manager.
    virtual void Assign(const CWaypointObject& source, WithReferences references, int32_t& error);
    // Heap bytes used, for size accounting.
    virtual int64_t GetMemorySize(IncludeObject include) const;
    // The name to show.
    virtual const CStr& GetName() const { return m_name; }
    virtual bool IsReadOnly() const;
    // Removes the object from its database and manager and destroys it; on
    // success `this` is gone when the call returns. The base only checks.
    virtual void Delete(int32_t& error);

protected:
    // ErrWptReadOnly when read-only (true), else error 0 (false).
    bool RefuseWhenReadOnly(int32_t& error) const;
    // Size of an optional or plain text as the heap holds it.
    static int64_t TextMemorySize(const CStr& text);

private:
    GUID m_guid;
    CStr m_name;
    uint32_t m_created = 0;
    uint32_t m_modified = 0;
    uint16_t m_flags = 0;
    CWaypointDatabase* m_database = nullptr;   // borrowed: the database owns the object
    CWaypointManager* m_manager = nullptr;     // borrowed, never null
};

// Same-kind check of Assign: the source as T, or CException naming `who`.
template <typename T>
const T& AssignSourceAs(const CWaypointObject& source, const char* who)
{
    const T* typed = dynamic_cast<const T*>(&source);
    if (typed == nullptr) throw CException(CStr(who).ConcatText(": source of another kind"));
    return *typed;
}

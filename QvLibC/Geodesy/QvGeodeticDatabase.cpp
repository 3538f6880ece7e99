// QvGeodeticDatabase.cpp: creation and teardown of the geodetic database.
#include "QvLibC/Geodesy/QvGeodeticDatabase.h"

#include "QvLibC/Base/QvLibrary.h"
#include "QvLibC/Base/QvStartupSlots.h"

#include <memory>

// Holds the one geodetic database in a file-local owner and publishes plain pointers to it and to
// its default coordinate system. The start-up slot runs the creation, which also registers the
// teardown; readers use the pointers and own nothing.
CGeodeticDatabase* GeodeticDatabase = nullptr;
const CCoordinateSystem* DefaultCoordinateSystem = nullptr;

namespace {

// The owner of the database that GeodeticDatabase publishes.
std::unique_ptr<CGeodeticDatabase> g_database;

} // namespace

CGeodeticDatabase::CGeodeticDatabase()
{
    m_datumTable = std::make_unique<CDatumTable>();
    // Only now does WGS84Datum exist.
    m_defaultCoordinateSystem = CCoordinateSystem{};
    m_defaultCoordinateSystem.type = CoordinateSystemType::Geographic;
    m_defaultCoordinateSystem.kind = ProjectionKind::Unknown;
    m_defaultCoordinateSystem.datum = WGS84Datum;
    DefaultCoordinateSystem = &m_defaultCoordinateSystem;
}

CGeodeticDatabase::~CGeodeticDatabase()
{
    // The default system's datum belongs to the table deleted next, so the published pointer is
    // cleared first; otherwise it would lead to a system with a dangling datum.
    DefaultCoordinateSystem = nullptr;
    m_datumTable.reset();
}

void CreateGeodeticDatabase()
{
    RegisterExitProcedure(&DestroyGeodeticDatabase);
    g_database = std::make_unique<CGeodeticDatabase>();
    GeodeticDatabase = g_database.get();
}

void DestroyGeodeticDatabase()
{
    g_database.reset();
    GeodeticDatabase = nullptr;
}

void RegisterGeodesyStartup()
{
    SetStartupSlot(StartupSlot::CreateGeodeticDatabase, {&CreateGeodeticDatabase});
}

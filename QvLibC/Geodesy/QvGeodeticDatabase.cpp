// QvGeodeticDatabase.cpp: creation and teardown of the geodetic database.
#include "QvLibC/Geodesy/QvGeodeticDatabase.h"

#include "QvLibC/Base/QvLibrary.h"
#include "QvLibC/Base/QvStartupSlots.h"

CGeodeticDatabase* GeodeticDatabase = nullptr;
const CCoordinateSystem* DefaultCoordinateSystem = nullptr;

CGeodeticDatabase::CGeodeticDatabase()
{
    m_datumTable = new CDatumTable;
    // Only now does WGS84Datum exist.
    m_defaultCoordinateSystem = CCoordinateSystem{};
    m_defaultCoordinateSystem.type = CoordinateSystemType::Geographic;
    m_defaultCoordinateSystem.kind = ProjectionKind::Unknown;
    m_defaultCoordinateSystem.datum = WGS84Datum;
    DefaultCoordinateSystem = &m_defaultCoordinateSystem;
}

CGeodeticDatabase::~CGeodeticDatabase()
{
    DefaultCoordinateSystem = nullptr;
    delete m_datumTable;
    m_datumTable = nullptr;
}

void CreateGeodeticDatabase()
{
    RegisterExitProcedure(&DestroyGeodeticDatabase);
    GeodeticDatabase = new CGeodeticDatabase;
}

void DestroyGeodeticDatabase()
{
    delete GeodeticDatabase;
    GeodeticDatabase = nullptr;
}

void RegisterGeodesyStartup()
{
    SetStartupSlot(StartupSlot::CreateGeodeticDatabase, {&CreateGeodeticDatabase});
}

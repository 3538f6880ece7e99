// QvGeodeticDatabase.cpp: creation and teardown of the geodetic database.
#include "QvLibC/Geodesy/QvGeodeticDatabase.h"

#include "QvLibC/Base/QvLibrary.h"
#include "QvLibC/Base/QvStartupSlots.h"

CGeodeticDatabase* GeodeticDatabase = nullptr;

CGeodeticDatabase::CGeodeticDatabase()
{
    m_datumTable = new CDatumTable;
}

CGeodeticDatabase::~CGeodeticDatabase()
{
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

// QvGeodeticDatabase.h: the process-wide owner of the geodetic catalogue.
//
// One CGeodeticDatabase lives from its start-up slot in LibraryInitialize to
// its exit procedure in LibraryFinalize. It owns the datum table, which owns
// the ellipsoid table; creating it fills the built-in ellipsoids and datums
// and publishes WGS84Ellipsoid, WGS84Datum and RDOldDatum. Between start-up
// and finalisation none of the pointers changes, so any thread reads them
// without a lock.
#pragma once

#include "QvLibC/Base/QvObject.h"
#include "QvLibC/Geodesy/QvDatumTable.h"

class CGeodeticDatabase : public CObject {
public:
    // Builds the datum table (and with it the ellipsoid table).
    CGeodeticDatabase();
    // Deletes the datum table, which clears the published datum and
    // ellipsoid pointers and frees the user-defined and position-shift datums.
    ~CGeodeticDatabase() override;
    CGeodeticDatabase(const CGeodeticDatabase&) = delete;
    CGeodeticDatabase& operator=(const CGeodeticDatabase&) = delete;

    CDatumTable* DatumTable() const { return m_datumTable; }

private:
    CDatumTable* m_datumTable = nullptr;
};

// The database from CreateGeodeticDatabase to DestroyGeodeticDatabase; null
// before, after, and when its construction failed.
extern CGeodeticDatabase* GeodeticDatabase;

// Start-up routine of the unit: registers DestroyGeodeticDatabase as an exit
// procedure first (so it runs even when the construction throws), then builds
// the database. A failed allocation throws the heap's out-of-memory
// exception and leaves GeodeticDatabase null.
void CreateGeodeticDatabase();

// Exit procedure: deletes the database when there is one and clears
// GeodeticDatabase; a second call does nothing.
void DestroyGeodeticDatabase();

// Fills the geodetic database's start-up slot, so that LibraryInitialize
// creates it after the window registry and before the unit table. The
// program's main calls it before LibraryInitialize.
void RegisterGeodesyStartup();

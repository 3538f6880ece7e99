// QvGeodeticDatabase.h: the process-wide owner of the geodetic catalogue.
//
// One CGeodeticDatabase lives from its start-up slot in LibraryInitialize to
// its exit procedure in LibraryFinalize. It owns the datum table, which owns
// the ellipsoid table; creating it fills the built-in ellipsoids and datums
// and publishes WGS84Ellipsoid, WGS84Datum and RDOldDatum; it also holds the
// default coordinate system (Geographic on WGS84Datum), published as
// DefaultCoordinateSystem. Between start-up
// and finalisation none of the pointers changes, so any thread reads them
// without a lock.
#pragma once

#include "QvLibC/Base/QvObject.h"
#include "QvLibC/Geodesy/QvCoordinateSystem.h"
#include "QvLibC/Geodesy/QvDatumTable.h"

#include <memory>

class CGeodeticDatabase : public CObject {
public:
    // Builds the datum table (and with it the ellipsoid table), then the
    // default coordinate system, whose datum is WGS84Datum, and publishes it.
    CGeodeticDatabase();
    // Clears DefaultCoordinateSystem, then deletes the datum table, which
    // clears the published datum and ellipsoid pointers and frees the
    // user-defined and position-shift datums.
    ~CGeodeticDatabase() override;
    CGeodeticDatabase(const CGeodeticDatabase&) = delete;
    CGeodeticDatabase& operator=(const CGeodeticDatabase&) = delete;

    CDatumTable* DatumTable() const { return m_datumTable.get(); }
    const CCoordinateSystem& DefaultSystem() const { return m_defaultCoordinateSystem; }

private:
    std::unique_ptr<CDatumTable> m_datumTable;
    CCoordinateSystem m_defaultCoordinateSystem;
};

// The database from CreateGeodeticDatabase to DestroyGeodeticDatabase; null
// before, after, and when its construction failed. Owned by the unit, which
// publishes it here.
extern CGeodeticDatabase* GeodeticDatabase;

// The database's default coordinate system: type Geographic, kind Unknown,
// datum WGS84Datum, every other field zero. Null outside the database's life.
extern const CCoordinateSystem* DefaultCoordinateSystem;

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

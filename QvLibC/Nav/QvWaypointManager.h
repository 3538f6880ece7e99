// QvWaypointManager.h: where all waypoint objects of the program meet: the
// objects of every attached database, the objects outside a database, the
// proximity list, the default group, callback group and type with their
// texts, and the drawn-object lists and selections of the chart view.
//
// Ownership: the manager owns its default objects, the attached databases
// (which own their objects), the objects made outside a database, and the
// registered drawn-object lists and selections. Every other list borrows.
// All object lists are in GUID order and refuse equal GUIDs, except the
// proximity list, which accepts them.
//
// The colour scheme is borrowed and must outlive the manager. Without one the
// manager follows the toolkit's global scheme (ColourScheme) when the library
// has made it, else the types stay in day mode.
#pragma once

#include "QvLibC/Base/QvObject.h"
#include "QvLibC/Base/QvPtrList.h"
#include "QvLibC/Base/QvStr.h"
#include "QvLibC/Graphics/QvBmp32.h"
#include "QvLibC/Nav/QvDrawnObjectList.h"
#include "QvLibC/Nav/QvObjectSelection.h"
#include "QvLibC/Nav/QvRoute.h"
#include "QvLibC/Nav/QvWaypoint.h"
#include "QvLibC/Nav/QvWaypointCallbackGroup.h"
#include "QvLibC/Nav/QvWaypointDatabase.h"
#include "QvLibC/Nav/QvWaypointGroup.h"
#include "QvLibC/Nav/QvWaypointObjectList.h"
#include "QvLibC/Nav/QvWaypointType.h"

#include <memory>
#include <utility>
#include <vector>

class CWaypointColourScheme;

class CWaypointManager : public CObject {
public:
    static constexpr int32_t kDefaultLabelPosition = 5;

    // Makes the default group, callback group and type (all-zero GUID, now)
    // from the symbol and mark images, hot spot (pixel centres) and label
    // font face, and follows the colour scheme's mode changes.
    CWaypointManager(const CBmp32& symbol, const CBmp32& mark, float hotSpotX, float hotSpotY,
                     const CStr& labelFontFace, CWaypointColourScheme* colourScheme = nullptr);
    ~CWaypointManager() override;
    CWaypointManager(const CWaypointManager&) = delete;
    CWaypointManager& operator=(const CWaypointManager&) = delete;

    int32_t DefaultLabelPosition() const { return kDefaultLabelPosition; }
    const CStr& EmptyText() const { return m_emptyText; }
    const CStr& LabelFontFace() const { return m_labelFontFace; }
    CWaypointColourScheme* ColourScheme() const { return m_colourScheme; }
    bool SuspendDefaultGroups() const { return m_suspendDefaultGroups; }
    void SetSuspendDefaultGroups(bool suspend) { m_suspendDefaultGroups = suspend; }

    CWaypointGroup& DefaultGroup() const { return *m_defaultGroup; }
    CWaypointCallbackGroup& DefaultCallbackGroup() const { return *m_defaultCallbackGroup; }
    CWaypointType& DefaultType() const { return *m_defaultType; }

    CWaypointObjectList<CWaypointGroup>& Groups() { return m_groups; }
    CWaypointObjectList<CWaypointCallbackGroup>& CallbackGroups() { return m_callbackGroups; }
    CWaypointObjectList<CRoute>& RouteList() { return m_routeList; }
    CWaypointObjectList<CRoute>& RoutesWithoutDatabase() { return m_routesWithoutDatabase; }
    CWaypointObjectList<CWaypointType>& Types() { return m_types; }
    CWaypointObjectList<CWaypoint>& WaypointList() { return m_waypointList; }
    CWaypointObjectList<CWaypoint>& ProximityWaypoints() { return m_proximityWaypoints; }
    CWaypointObjectList<CWaypoint>& WaypointsWithoutDatabase() { return m_waypointsWithoutDatabase; }

    // The current language's text of the record, fetched anew on every call
    // into a string of the manager (the previous text is replaced).
    const CStr& GetDefaultTypeText();
    const CStr& GetUngroupedText();
    const CStr& GetUngroupedCallbackText();

    // -- databases --
    // A new empty database, attached and owned by the manager.
    CWaypointDatabase& CreateDatabase();
    int32_t DatabaseCount() const { return m_databases.Count(); }
    CWaypointDatabase& Database(int32_t index) const { return *m_databases[index]; }

    // -- objects outside a database (read-only; the manager owns them) --
    CWaypoint& CreateWaypointWithoutDatabase(const CWaypointFields& fields);
    CRoute& CreateRouteWithoutDatabase(const CStr& name);
    void DeleteWaypointWithoutDatabase(CWaypoint& waypoint);

    // -- correspondences: objects of another manager and their counterparts here --
    void AddCorrespondence(const CWaypointObject& source, CWaypointObject& counterpart);
    // Searched from the last pair to the first; null without a pair.
    CWaypointObject* FindCorrespondence(const CWaypointObject* source) const;

    // -- reports of the databases --
    // Duplicate GUIDs break the model's invariant: CException.
    void NotifyAddedRoute(CRoute& route);
    void NotifyAddedWaypoint(CWaypoint& waypoint);
    // Out of the waypoint list, every drawn-object list and selection, every
    // group of every database and both default groups (not the proximity
    // list: the waypoint's Delete did that).
    void NotifyRemovedWaypoint(CWaypoint& waypoint);
    // The route leaves RouteList or RoutesWithoutDatabase.
    void ForgetRoute(CRoute& route);

    // -- the chart view's registrations (the manager owns them from now on) --
    CDrawnObjectList& AddDrawnList(std::unique_ptr<CDrawnObjectList> list);
    CObjectSelection& AddSelection(std::unique_ptr<CObjectSelection> selection);
    int32_t DrawnListCount() const { return m_drawnLists.Count(); }
    CDrawnObjectList& DrawnList(int32_t index) const { return *m_drawnLists[index]; }
    int32_t SelectionCount() const { return m_selections.Count(); }
    CObjectSelection& Selection(int32_t index) const { return *m_selections[index]; }

    // Mode change of the colour scheme: every type prepares its symbols again.
    void OnColourSchemeChanged();

private:
    void RemoveWaypointEverywhere(CWaypoint& waypoint);

    std::vector<std::pair<const CWaypointObject*, CWaypointObject*>> m_correspondences;
    CPtrList<CWaypointDatabase> m_databases{ListOrder::Unsorted, nullptr, 1, ListOwnership::Owns,
                                            ListDuplicates::Allow};
    CStr m_emptyText;
    CStr m_labelFontFace;
    CWaypointObjectList<CWaypointGroup> m_groups;
    CWaypointObjectList<CWaypointCallbackGroup> m_callbackGroups;
    bool m_suspendDefaultGroups = false;
    CWaypointObjectList<CRoute> m_routeList;
    CWaypointObjectList<CRoute> m_routesWithoutDatabase;
    std::unique_ptr<CWaypointType> m_defaultType;
    CStr m_defaultTypeText;
    CWaypointObjectList<CWaypointType> m_types;
    std::unique_ptr<CWaypointGroup> m_defaultGroup;
    std::unique_ptr<CWaypointCallbackGroup> m_defaultCallbackGroup;
    CStr m_ungroupedCallbackText;
    CStr m_ungroupedText;
    CWaypointObjectList<CWaypoint> m_waypointList;
    CWaypointObjectList<CWaypoint> m_proximityWaypoints{ListDuplicates::Allow};
    CWaypointObjectList<CWaypoint> m_waypointsWithoutDatabase;
    CPtrList<CDrawnObjectList> m_drawnLists{ListOrder::Unsorted, nullptr, 1, ListOwnership::Owns,
                                            ListDuplicates::Allow};
    CPtrList<CObjectSelection> m_selections{ListOrder::Unsorted, nullptr, 1, ListOwnership::Owns,
                                            ListDuplicates::Allow};
    std::unique_ptr<CWaypointColourScheme> m_toolkitScheme;   // the adapter to the global scheme, if used
    CWaypointColourScheme* m_colourScheme = nullptr;          // borrowed (or m_toolkitScheme)
};

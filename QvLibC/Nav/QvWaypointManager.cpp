/*
 * Holds what the databases have in common: the default groups and type, the lists of objects
 * across databases, and the drawn lists and selections that refer to waypoints. Databases report
 * new and removed waypoints here, and a removal clears the drawn lists, selections and groups that
 * still hold the waypoint. Objects without a database are kept and deleted here directly. The
 * constructor builds the default objects before anything can refer to them, and the destructor
 * deletes them last. A change of colour mode arrives as a callback and rebuilds the types'
 * symbols.
 */
#include "QvLibC/Nav/QvWaypointManager.h"

#include "QvLibC/Base/QvException.h"
#include "QvLibC/Graphics/QvColourScheme.h"
#include "QvLibC/Nav/QvWaypointToolkitColourScheme.h"
#include "QvLibC/Nav/QvRoutePoint.h"
#include "QvLibC/Nav/QvWaypointColourScheme.h"
#include "QvLibC/Nav/QvWaypointGuids.h"
#include "QvLibC/Nav/QvWaypointTexts.h"
#include "QvLibC/Nav/QvWaypointTime.h"

namespace {

constexpr int32_t kDefaultLabelSizePt = 7;
constexpr uint32_t kDefaultLabelColour = 0xFF000000;   // opaque black

// The manager's listener of the colour scheme's mode changes.
CWaypointColourScheme::ModeCallback ModeChangeCallback(CWaypointManager& manager)
{
    // Serves both to add and to remove the listener: binding the same object and member makes the
    // two callbacks equal, which is how RemoveModeCallback finds it.
    return CWaypointColourScheme::ModeCallback::Bind<&CWaypointManager::OnColourSchemeChanged>(manager);
}

} // namespace

CWaypointManager::CWaypointManager(const CBmp32& symbol, const CBmp32& mark, float hotSpotX, float hotSpotY,
                                   const CStr& labelFontFace, CWaypointColourScheme* colourScheme)
    : m_labelFontFace(labelFontFace), m_colourScheme(colourScheme)
{
    // A scheme passed in must outlive the manager, whose destructor still calls it. Without one,
    // the toolkit's global scheme is wrapped in an adapter owned here; with neither, the pointer
    // stays null and no callback is added.
    if (m_colourScheme == nullptr && ::ColourScheme != nullptr) {
        m_toolkitScheme = std::make_unique<CWaypointToolkitColourScheme>(*::ColourScheme);
        m_colourScheme = m_toolkitScheme.get();
    }
    const uint32_t now = WaypointTimeNow();
    const GUID nullGuid{};
    const CStr noName;
    // The default objects carry the null GUID and belong to no database. Each goes into a
    // different list, so the equal GUIDs do not clash.
    m_defaultGroup = std::make_unique<CWaypointGroup>(nullGuid, CWaypointObject::FlagDefaultGroup, noName, now, now,
                                                      nullptr, *this);
    m_groups.Add(m_defaultGroup.get());
    m_defaultCallbackGroup = std::make_unique<CWaypointCallbackGroup>(
        nullGuid, CWaypointObject::FlagDefaultGroup, noName, nullptr, nullptr, 0, now, now, nullptr, *this);
    m_callbackGroups.Add(m_defaultCallbackGroup.get());
    // One specification serves all three font families of the default type, so they start with the
    // same size, style and colour.
    const CWaypointFontSpec label{kDefaultLabelSizePt, 0, kDefaultLabelColour};
    m_defaultType = std::make_unique<CWaypointType>(nullGuid, CWaypointObject::FlagDefaultType, noName, now, now,
                                                    symbol, mark, false, hotSpotX, hotSpotY,
                                                    std::array<CWaypointFontSpec, 3>{label, label, label}, nullptr,
                                                    *this);
    m_types.Add(m_defaultType.get());
    // Registered last, when the default type is in place, because the callback walks m_types.
    if (m_colourScheme != nullptr) m_colourScheme->AddModeCallback(ModeChangeCallback(*this));
}

CWaypointManager::~CWaypointManager()
{
    // Taken off first, so that no mode change calls into a manager that is being taken apart.
    if (m_colourScheme != nullptr) m_colourScheme->RemoveModeCallback(ModeChangeCallback(*this));
    // Registrations first (they clear their marks), then everything that
    // refers to the default objects, then the defaults themselves: no
    // object outlives one it refers to.
    m_selections.SetCapacity(0);
    m_drawnLists.SetCapacity(0);
    // The databases go while the default objects still exist: their destructor sends waypoints
    // back to the default groups and asks for the default type.
    m_databases.SetCapacity(0);
    while (m_routesWithoutDatabase.Count() > 0) {
        CRoute* route = m_routesWithoutDatabase[m_routesWithoutDatabase.Count() - 1];
        // Takes the route out of the list before it is deleted, which also brings the loop to its
        // end.
        ForgetRoute(*route);
        delete route;
    }
    while (m_waypointsWithoutDatabase.Count() > 0)
        DeleteWaypointWithoutDatabase(*m_waypointsWithoutDatabase[m_waypointsWithoutDatabase.Count() - 1]);
    m_types.Remove(m_defaultType.get());
    m_defaultType.reset();
    m_callbackGroups.Remove(m_defaultCallbackGroup.get());
    m_defaultCallbackGroup.reset();
    m_groups.Remove(m_defaultGroup.get());
    m_defaultGroup.reset();
}

const CStr& CWaypointManager::GetDefaultTypeText()
{
    // Read again at each call, so the text follows the current language. The caller gets a
    // reference to a member that the next call overwrites, and must copy the text to keep it.
    m_defaultTypeText = GetLanguageString(DefaultTypeText);
    return m_defaultTypeText;
}

const CStr& CWaypointManager::GetUngroupedText()
{
    m_ungroupedText = GetLanguageString(UngroupedText);
    return m_ungroupedText;
}

const CStr& CWaypointManager::GetUngroupedCallbackText()
{
    // The same text as for plain groups, but in its own member, so a call of one function does not
    // change what the other returned.
    m_ungroupedCallbackText = GetLanguageString(UngroupedText);
    return m_ungroupedCallbackText;
}

CWaypointDatabase& CWaypointManager::CreateDatabase()
{
    auto* database = new CWaypointDatabase(*this);
    // From here on the database belongs to the manager, and the caller's reference is borrowed.
    m_databases.Add(database);
    return *database;
}

CWaypoint& CWaypointManager::CreateWaypointWithoutDatabase(const CWaypointFields& fields)
{
    auto* waypoint = new CWaypoint(CreateObjectGuid(), fields, nullptr, *this);
    if (m_waypointsWithoutDatabase.Add(waypoint) < 0) {
        delete waypoint;
        throw CException("CWaypointManager::CreateWaypointWithoutDatabase: duplicate GUID");
    }
    // NotifyAddedWaypoint is not used for a waypoint without a database, so it joins the default
    // groups here.
    m_defaultGroup->AddMember(*waypoint);
    m_defaultCallbackGroup->AddMember(*waypoint);
    return *waypoint;
}

CRoute& CWaypointManager::CreateRouteWithoutDatabase(const CStr& name)
{
    const uint32_t now = WaypointTimeNow();
    auto* route = new CRoute(CreateObjectGuid(), name, now, now, nullptr, *this);
    if (m_routesWithoutDatabase.Add(route) < 0) {
        delete route;
        throw CException("CWaypointManager::CreateRouteWithoutDatabase: duplicate GUID");
    }
    return *route;
}

void CWaypointManager::DeleteWaypointWithoutDatabase(CWaypoint& waypoint)
{
    if (waypoint.ProximityDistance() > 0.0f) m_proximityWaypoints.Remove(&waypoint);
    m_waypointsWithoutDatabase.Remove(&waypoint);
    waypoint.UnlinkAllRoutePoints();
    // This covers the groups of the databases too, since their groups can hold a waypoint that
    // belongs to no database.
    RemoveWaypointEverywhere(waypoint);
    delete &waypoint;
}

void CWaypointManager::AddCorrespondence(const CWaypointObject& source, CWaypointObject& counterpart)
{
    m_correspondences.emplace_back(&source, &counterpart);
}

CWaypointObject* CWaypointManager::FindCorrespondence(const CWaypointObject* source) const
{
    // Searched from the newest pair back, so when a source was recorded twice the later
    // counterpart wins. An object that was never recorded gives null.
    for (auto it = m_correspondences.rbegin(); it != m_correspondences.rend(); ++it)
        if (it->first == source) return it->second;
    return nullptr;
}

void CWaypointManager::NotifyAddedRoute(CRoute& route)
{
    if (m_routeList.Add(&route) < 0) throw CException("CWaypointManager::NotifyAddedRoute: duplicate GUID");
}

void CWaypointManager::NotifyAddedWaypoint(CWaypoint& waypoint)
{
    if (m_waypointList.Add(&waypoint) < 0) throw CException("CWaypointManager::NotifyAddedWaypoint: duplicate GUID");
    m_defaultGroup->AddMember(waypoint);
    m_defaultCallbackGroup->AddMember(waypoint);
}

void CWaypointManager::NotifyRemovedWaypoint(CWaypoint& waypoint)
{
    m_waypointList.Remove(&waypoint);
    RemoveWaypointEverywhere(waypoint);
}

void CWaypointManager::RemoveWaypointEverywhere(CWaypoint& waypoint)
{
    // A list may hold a waypoint more than once: remove until the mark goes.
    for (int32_t i = m_drawnLists.Count() - 1; i >= 0 && waypoint.DrawnMarks() != 0; --i)
        while (m_drawnLists[i]->Remove(waypoint) >= 0) {
        }
    for (int32_t i = m_selections.Count() - 1; i >= 0 && waypoint.SelectionMarks() != 0; --i)
        while (m_selections[i]->Remove(waypoint) >= 0) {
        }
    // The default groups come last: leaving its last ordinary group puts the waypoint back into
    // the default one, and the two removals below undo that.
    for (int32_t i = m_databases.Count() - 1; i >= 0; --i) m_databases[i]->RemoveFromGroups(waypoint);
    m_defaultGroup->RemoveMember(waypoint);
    m_defaultCallbackGroup->RemoveMember(waypoint);
}

void CWaypointManager::ForgetRoute(CRoute& route)
{
    // The route's database decides which list it is in, so this must run before the route is
    // deleted.
    if (route.Database() != nullptr) m_routeList.Remove(&route);
    else m_routesWithoutDatabase.Remove(&route);
}

CDrawnObjectList& CWaypointManager::AddDrawnList(std::unique_ptr<CDrawnObjectList> list)
{
    // Ownership passes from the unique pointer to the list, and the returned reference is
    // borrowed.
    CDrawnObjectList* added = list.release();
    m_drawnLists.Add(added);
    return *added;
}

CObjectSelection& CWaypointManager::AddSelection(std::unique_ptr<CObjectSelection> selection)
{
    CObjectSelection* added = selection.release();
    m_selections.Add(added);
    return *added;
}

void CWaypointManager::OnColourSchemeChanged()
{
    // The default type is rebuilt as well, because the constructor added it to the same list.
    for (int32_t i = m_types.Count() - 1; i >= 0; --i) m_types[i]->RebuildSymbols();
}

/*
 * Implements a waypoint's changes so that its linked route points, the manager's proximity list
 * and its own optional texts stay in step with its values. The setters share one path: refuse when
 * read-only, return early when nothing changes, store the value with its side effects, then Touch.
 * Assign copies from another waypoint, possibly of another manager, and repeats those side effects
 * itself instead of calling the setters. Route points are borrowed and link back here, whereas
 * links are owned, so the two marked link pointers are valid only as long as the current link
 * list.
 */
#include "QvLibC/Nav/QvWaypoint.h"

#include "QvLibC/Base/QvErrors.h"
#include "QvLibC/Base/QvException.h"
#include "QvLibC/Geometry/QvAngles.h"
#include "QvLibC/Nav/QvRoute.h"
#include "QvLibC/Nav/QvRoutePoint.h"
#include "QvLibC/Nav/QvWaypointDatabase.h"
#include "QvLibC/Nav/QvWaypointManager.h"
#include "QvLibC/Nav/QvWaypointType.h"

namespace {

// Both the constructor and SetPosition go through this, so a stored longitude is always wrapped:
// 3.5 becomes about -2.783 (less 2 pi).
CGeoPos3 WaypointPositionWrapped(const CGeoPos3& position)
{
    return {position.latitude, NormalizeAngle(position.longitude), position.height};
}

// Exact comparison without a tolerance: even the smallest change counts as a move.
bool SamePosition(const CGeoPos3& a, const CGeoPos3& b)
{
    return a.latitude == b.latitude && a.longitude == b.longitude && a.height == b.height;
}

// A missing text costs nothing; one of 5 characters counts 5 + 1 for the terminator plus the CStr
// object itself.
int64_t OptionalTextSize(const std::unique_ptr<CStr>& text)
{
    if (text == nullptr) return 0;
    return text->Length() + 1 + static_cast<int64_t>(sizeof(CStr));
}

} // namespace

CWaypoint::CWaypoint(const GUID& guid, const CWaypointFields& fields, CWaypointDatabase* database,
                     CWaypointManager& manager)
    : CWaypointObject(guid, 0, fields.name, fields.created, fields.modified, database, manager),
      m_intAttribute(fields.intAttribute), m_labelPosition(fields.labelPosition), m_position(WaypointPositionWrapped(fields.position)),
      m_floatAttribute(fields.floatAttribute), m_proximityDistance(fields.proximityDistance),
      m_fullSizeScale(fields.fullSizeScale),
      m_type(fields.type != nullptr ? fields.type : &manager.DefaultType())
{
    SetOptionalText(m_labelText, fields.labelText);
    SetOptionalText(m_subName, fields.subName);
    SetOptionalText(m_extraText, fields.extraText);
    if (m_proximityDistance > 0.0f) manager.ProximityWaypoints().Add(this);
}

// Defined here because the header only forward-declares CRoutePoint, while this file has the full
// type for destroying the list.
CWaypoint::~CWaypoint() = default;

void CWaypoint::SetOptionalText(std::unique_ptr<CStr>& slot, const CStr& text)
{
    // An empty text becomes a null slot, which the getters turn back into the manager's empty
    // text. The new copy is made before the old one is freed.
    if (text.IsEmpty()) slot.reset();
    else slot = std::make_unique<CStr>(text);
}

const CStr& CWaypoint::GetSubName() const
{
    return m_subName != nullptr ? *m_subName : Manager().EmptyText();
}

const CStr& CWaypoint::GetLabelText() const
{
    return m_labelText != nullptr ? *m_labelText : Manager().EmptyText();
}

const CStr& CWaypoint::GetExtraText() const
{
    return m_extraText != nullptr ? *m_extraText : Manager().EmptyText();
}

void CWaypoint::SetPosition(const CGeoPos3& position, int32_t& error)
{
    if (RefuseWhenReadOnly(error)) return;
    const CGeoPos3 wrapped = WaypointPositionWrapped(position);
    // Compared after wrapping, since m_position is stored wrapped.
    if (SamePosition(wrapped, m_position)) return;
    // Stored before the loop, because the route points are handed m_position itself.
    m_position = wrapped;
    if (m_routePoints != nullptr) {
        for (int32_t i = m_routePoints->Count() - 1; i >= 0; --i) (*m_routePoints)[i]->FollowWaypoint(m_position);
    }
    Touch();
}

void CWaypoint::SetLatLon(const CGeoPos& position, int32_t& error)
{
    // A height stored earlier is replaced by 0, not kept.
    SetPosition({position.latitude, position.longitude, 0.0}, error);
}

void CWaypoint::SetProximityDistance(float distanceM, int32_t& error)
{
    if (RefuseWhenReadOnly(error)) return;
    if (distanceM == m_proximityDistance) return;
    // In the proximity list exactly while the distance is above 0 (a
    // negative distance counts as none).
    const bool wasListed = m_proximityDistance > 0.0f;
    const bool listed = distanceM > 0.0f;
    // Only crossing 0 changes the list: 0 to 50 adds, 50 to 80 does neither, 80 to -1 removes.
    // Adding on every change would list the waypoint twice.
    if (!wasListed && listed) Manager().ProximityWaypoints().Add(this);
    if (wasListed && !listed) Manager().ProximityWaypoints().Remove(this);
    m_proximityDistance = distanceM;
    Touch();
}

void CWaypoint::SetSubName(const CStr& text, int32_t& error)
{
    if (RefuseWhenReadOnly(error)) return;
    // GetSubName gives the empty text for a missing name, so clearing a name that is not there
    // counts as no change.
    if (text.Equals(GetSubName())) return;
    if (text.Length() > kMaxNameLength) {
        error = ErrWptNameTooLong;
        return;
    }
    SetOptionalText(m_subName, text);
    Touch();
}

void CWaypoint::SetType(CWaypointType& type, int32_t& error)
{
    if (RefuseWhenReadOnly(error)) return;
    // A type of another manager is a caller's error and throws; it is not reported through
    // `error`.
    if (&type.Manager() != &Manager()) throw CException("CWaypoint::SetType: type of another manager");
    if (&type == m_type) return;
    m_type = &type;
    Touch();
}

int32_t CWaypoint::AddLink(const CStr& text1, const CStr& text2)
{
    if (m_links == nullptr)
        m_links = std::make_unique<LinkList>(ListOrder::Unsorted, nullptr, 1, ListOwnership::Owns,
                                             ListDuplicates::Allow);
    return m_links->Add(new CWaypointLink(text1, text2, *this));
}

void CWaypoint::MarkLinks(int32_t index1, int32_t index2)
{
    // Without a list the count is 0, so both marks become null. With 3 links, indices 2 and 3 mark
    // the last link as the first mark and clear the second.
    const int32_t count = m_links != nullptr ? m_links->Count() : 0;
    m_markedLink1 = index1 >= 0 && index1 < count ? (*m_links)[index1] : nullptr;
    m_markedLink2 = index2 >= 0 && index2 < count ? (*m_links)[index2] : nullptr;
}

void CWaypoint::CopyLinksFrom(const CWaypoint& source)
{
    // The marks are carried over as positions, because the source's pointers lead to its own
    // links. They are read before the list is replaced, which in a self-copy frees the links they
    // point to.
    const int32_t marked1 = source.m_links != nullptr ? source.m_links->IndexOf(source.m_markedLink1) : -1;
    const int32_t marked2 = source.m_links != nullptr ? source.m_links->IndexOf(source.m_markedLink2) : -1;
    // Copy first: the source may be this very waypoint.
    std::unique_ptr<LinkList> copies;
    if (source.m_links != nullptr) {
        copies = std::make_unique<LinkList>(ListOrder::Unsorted, nullptr, 1, ListOwnership::Owns,
                                            ListDuplicates::Allow);
        for (const CWaypointLink* link : *source.m_links)
            copies->Add(new CWaypointLink(link->LinkText1, link->LinkText2, *this));
    }
    m_links = std::move(copies);
    // Must follow the replacement: until here the marks still point into the list that was just
    // freed.
    MarkLinks(marked1, marked2);
}

CWaypointType& CWaypoint::TypeForAssign(const CWaypoint& source) const
{
    if (&source.Manager() == &Manager()) return *source.m_type;
    // Across managers the source's type cannot be shared, so its counterpart in this manager is
    // looked up. None found, or an object that is not a type, gives the default type.
    CWaypointObject* counterpart = Manager().FindCorrespondence(source.m_type);
    auto* type = dynamic_cast<CWaypointType*>(counterpart);
    return type != nullptr ? *type : Manager().DefaultType();
}

void CWaypoint::Assign(const CWaypointObject& sourceObject, WithReferences references, int32_t& error)
{
    const CWaypoint& source = AssignSourceAs<CWaypoint>(sourceObject, "CWaypoint::Assign");
    CWaypointObject::Assign(source, references, error);
    // When the base copy fails, nothing of the waypoint's own data has been changed yet.
    if (error != ErrNone) return;
    CopyLinksFrom(source);
    m_intAttribute = source.m_intAttribute;
    m_labelPosition = source.m_labelPosition;
    // Through the route points' own update, so linked points follow.
    const CGeoPos3 position = source.m_position;
    if (!SamePosition(position, m_position)) {
        m_position = position;
        if (m_routePoints != nullptr)
            for (int32_t i = m_routePoints->Count() - 1; i >= 0; --i) (*m_routePoints)[i]->FollowWaypoint(m_position);
    }
    m_floatAttribute = source.m_floatAttribute;
    // The stored value only would leave the proximity list out of step with
    // the distance; keep the list rule instead.
    const bool wasListed = m_proximityDistance > 0.0f;
    m_proximityDistance = source.m_proximityDistance;
    if (!wasListed && m_proximityDistance > 0.0f) Manager().ProximityWaypoints().Add(this);
    if (wasListed && !(m_proximityDistance > 0.0f)) Manager().ProximityWaypoints().Remove(this);
    m_fullSizeScale = source.m_fullSizeScale;
    if (&source != this) {
        SetOptionalText(m_subName, source.GetSubName());
        SetOptionalText(m_extraText, source.GetExtraText());
    }
    // Without references the waypoint keeps the type it had.
    if (references == WithReferences::Yes) m_type = &TypeForAssign(source);
}

int64_t CWaypoint::GetMemorySize(IncludeObject include) const
{
    // The base is asked without its object size, since sizeof(*this) below already includes the
    // base part and would count it twice.
    int64_t size = CWaypointObject::GetMemorySize(IncludeObject::No);
    size += OptionalTextSize(m_labelText) + OptionalTextSize(m_subName) + OptionalTextSize(m_extraText);
    if (m_links != nullptr) {
        size += 4 * static_cast<int64_t>(m_links->Capacity()) + static_cast<int64_t>(sizeof(LinkList));
        for (const CWaypointLink* link : *m_links)
            size += static_cast<int64_t>(sizeof(CWaypointLink)) + TextMemorySize(link->LinkText1) +
                    TextMemorySize(link->LinkText2);
    }
    // Only the list is counted, at 4 bytes a slot, and not the route points, which belong to their
    // routes.
    if (m_routePoints != nullptr)
        size += 4 * static_cast<int64_t>(m_routePoints->Capacity()) + static_cast<int64_t>(sizeof(RoutePointList));
    if (include == IncludeObject::Yes) size += static_cast<int64_t>(sizeof(*this));
    return size;
}

void CWaypoint::Delete(int32_t& error)
{
    if (RefuseWhenReadOnly(error)) return;
    // Done before the waypoint is handed over for deletion; after either call below no member is
    // used again.
    if (m_proximityDistance > 0.0f) Manager().ProximityWaypoints().Remove(this);
    if (Database() != nullptr) {
        Database()->DeleteWaypoint(*this);
        return;
    }
    Manager().DeleteWaypointWithoutDatabase(*this);
}

void CWaypoint::LinkRoutePoint(CRoutePoint& point)
{
    if (m_routePoints == nullptr)
        m_routePoints = std::make_unique<RoutePointList>(ListOrder::Unsorted, nullptr, 1, ListOwnership::Borrows,
                                                         ListDuplicates::Allow);
    // The list allows duplicates and nothing here checks for one, so a point must not be linked
    // already.
    m_routePoints->Add(&point);
    point.FollowWaypoint(m_position);
}

void CWaypoint::UnlinkRoutePoint(CRoutePoint& point)
{
    if (m_routePoints == nullptr) return;
    const int32_t index = m_routePoints->IndexOf(&point);
    // Extract takes the point out without deleting it. A point that is not listed is ignored.
    if (index >= 0) m_routePoints->Extract(index);
    // Freeing the empty list is what ends the loop in UnlinkAllRoutePoints, which therefore relies
    // on LinkWaypoint(nullptr) coming back to this method for each point.
    if (m_routePoints->Count() == 0) m_routePoints.reset();
}

void CWaypoint::UnlinkAllRoutePoints()
{
    while (m_routePoints != nullptr) (*m_routePoints)[m_routePoints->Count() - 1]->LinkWaypoint(nullptr);
}

void CWaypoint::SetDrawnMark(uint16_t mark, bool on)
{
    // Sets or clears just the bits in `mark`: with marks 5, clearing 4 leaves 1. The cast brings
    // the int result back to 16 bits.
    m_drawnMarks = static_cast<uint16_t>(on ? m_drawnMarks | mark : m_drawnMarks & ~mark);
}

void CWaypoint::SetSelectionMark(uint16_t mark, bool on)
{
    m_selectionMarks = static_cast<uint16_t>(on ? m_selectionMarks | mark : m_selectionMarks & ~mark);
}

#include "QvLibC/Nav/QvRoutePlanList.h"

#include "QvLibC/Base/QvErrors.h"
#include "QvLibC/Base/QvFiles.h"

#include <algorithm>

void CRoutePlanList::Add(std::unique_ptr<CNavRoutePlan> plan)
{
    if (plan == nullptr) return;
    CNavRoutePlan* item = plan.get();
    m_plans.push_back({item, std::move(plan)});
}

void CRoutePlanList::Add(CNavRoutePlan& plan)
{
    m_plans.push_back({&plan, nullptr});
}

// Whether an entry's plan follows the route; a plan whose route was
// destroyed follows none, not even a null route.
auto CRoutePlanList::OfRoute(const CRoute* route)
{
    return [route](const Entry& entry) { return route != nullptr && entry.plan->Route() == route; };
}

std::vector<CRoutePlanList::Entry>::iterator CRoutePlanList::FindEntry(const CRoute* route)
{
    return std::find_if(m_plans.begin(), m_plans.end(), OfRoute(route));
}

CNavRoutePlan* CRoutePlanList::FindByRoute(const CRoute* route) const
{
    const auto found = std::find_if(m_plans.begin(), m_plans.end(), OfRoute(route));
    return found != m_plans.end() ? found->plan : nullptr;
}

void CRoutePlanList::RemovePlanOfRoute(const CRoute* route, int32_t& error)
{
    error = ErrNone;
    const auto found = FindEntry(route);
    if (found == m_plans.end()) return;
    const CStr& file = found->plan->File;
    if (!file.IsEmpty() && FileExists(file)) {
        FileDelete(file, error);
        if (error != ErrNone) return;
    }
    m_plans.erase(found);   // an owned plan is destroyed with its entry
}

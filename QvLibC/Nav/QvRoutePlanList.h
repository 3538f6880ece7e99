// QvRoutePlanList.h: the route plans that the own ship and the chart view
// keep, found by their route. A plan handed over with its ownership is
// destroyed when it leaves the list; a plan only referred to is forgotten.
#pragma once

#include "QvLibC/Nav/QvNavRoutePlan.h"

#include <cstdint>
#include <memory>
#include <vector>

class CRoute;

class CRoutePlanList {
public:
    CRoutePlanList() = default;
    CRoutePlanList(const CRoutePlanList&) = delete;
    CRoutePlanList& operator=(const CRoutePlanList&) = delete;

    int32_t Count() const { return static_cast<int32_t>(m_plans.size()); }
    CNavRoutePlan& Plan(int32_t index) const { return *m_plans[static_cast<std::size_t>(index)].plan; }

    // Appends a plan, owned by the list or only referred to.
    void Add(std::unique_ptr<CNavRoutePlan> plan);
    void Add(CNavRoutePlan& plan);
    // The first plan of the route, or null (also for a null route).
    CNavRoutePlan* FindByRoute(const CRoute* route) const;
    // The first plan of the route leaves the list: its file is deleted first
    // (a delete error is returned and the plan stays); an owned plan is then
    // destroyed. Nothing happens when the route has no plan.
    void RemovePlanOfRoute(const CRoute* route, int32_t& error);

private:
    struct Entry {
        CNavRoutePlan* plan;                   // the item
        std::unique_ptr<CNavRoutePlan> owned;  // the same, when the list owns it; else null
    };
    static auto OfRoute(const CRoute* route);
    std::vector<Entry>::iterator FindEntry(const CRoute* route);

    std::vector<Entry> m_plans;
};

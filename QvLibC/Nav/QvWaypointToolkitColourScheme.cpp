#include "QvLibC/Nav/QvWaypointToolkitColourScheme.h"

#include "QvLibC/Graphics/QvColourScheme.h"

CWaypointToolkitColourScheme::CWaypointToolkitColourScheme(CColourScheme& scheme) : m_scheme(&scheme)
{
}

CWaypointToolkitColourScheme::~CWaypointToolkitColourScheme()
{
    while (!m_forwards.empty()) RemoveModeCallback(m_forwards.back()->callback, m_forwards.back()->context);
}

bool CWaypointToolkitColourScheme::IsNightMode() const
{
    return m_scheme->NightMode();
}

void CWaypointToolkitColourScheme::DimBitmap(CBmp32& bitmap) const
{
    m_scheme->DimBitmap(bitmap);
}

void CWaypointToolkitColourScheme::RegisterColour(uint32_t& colour)
{
    m_scheme->RegisterColour(&colour);
}

void CWaypointToolkitColourScheme::UnregisterColour(uint32_t& colour)
{
    m_scheme->UnregisterColour(&colour);
}

void CWaypointToolkitColourScheme::ForwardModeChange(void* context, CColourScheme*, int32_t)
{
    const auto* forward = static_cast<const Forward*>(context);
    forward->callback(forward->context);
}

void CWaypointToolkitColourScheme::AddModeCallback(ModeCallback callback, void* context)
{
    m_forwards.push_back(std::make_unique<Forward>(Forward{callback, context}));
    m_scheme->AddCallback(&ForwardModeChange, m_forwards.back().get());
}

void CWaypointToolkitColourScheme::RemoveModeCallback(ModeCallback callback, void* context)
{
    for (auto it = m_forwards.end(); it != m_forwards.begin();) {
        --it;
        if ((*it)->callback != callback || (*it)->context != context) continue;
        m_scheme->RemoveCallback(&ForwardModeChange, it->get());
        m_forwards.erase(it);
        return;
    }
}

/*
 * Passes the waypoint model's colour-scheme calls on to the toolkit's scheme. Night mode, dimming
 * and colours go straight through, while a mode callback is wrapped in a Forward that drops the
 * scheme's arguments. The scheme's listener is bound to the address of that Forward, so it stays
 * on the heap in m_forwards until its listener is removed, at the latest in the destructor.
 */
#include "QvLibC/Nav/QvWaypointToolkitColourScheme.h"

#include "QvLibC/Graphics/QvColourScheme.h"

CWaypointToolkitColourScheme::CWaypointToolkitColourScheme(CColourScheme& scheme) : m_scheme(&scheme)
{
}

CWaypointToolkitColourScheme::~CWaypointToolkitColourScheme()
{
    while (!m_forwards.empty()) RemoveModeCallback(m_forwards.back()->callback);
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

void CWaypointToolkitColourScheme::Forward::OnModeChanged(CColourScheme&, int32_t)
{
    callback();
}

void CWaypointToolkitColourScheme::AddModeCallback(ModeCallback callback)
{
    m_forwards.push_back(std::make_unique<Forward>(Forward{callback}));
    m_scheme->AddCallback(CColourScheme::ModeListener::Bind<&Forward::OnModeChanged>(*m_forwards.back()));
}

void CWaypointToolkitColourScheme::RemoveModeCallback(ModeCallback callback)
{
    // Searches from the newest, so a callback added twice loses its latest registration first.
    for (auto it = m_forwards.end(); it != m_forwards.begin();) {
        --it;
        if ((*it)->callback != callback) continue;
        // Must come before the erase, which destroys the object the listener is bound to.
        m_scheme->RemoveCallback(CColourScheme::ModeListener::Bind<&Forward::OnModeChanged>(**it));
        m_forwards.erase(it);
        return;
    }
}

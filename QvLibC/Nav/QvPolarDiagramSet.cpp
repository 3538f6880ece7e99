/*
 * Keeps entries sorted by key, so that both adding and finding one is a binary search. Adding only
 * records the path; the first lookup creates the diagram and loads it.
 */
#include "QvLibC/Nav/QvPolarDiagramSet.h"

#include "QvLibC/Nav/QvWaypointGuids.h"

#include <algorithm>

namespace {

bool KeyBefore(const auto& entry, const GUID& key)
{
    return CompareGuids(entry.key, key) < 0;
}

} // namespace

void CPolarDiagramSet::AddEntry(const CStr& path, const GUID& key)
{
    auto it = std::lower_bound(m_entries.begin(), m_entries.end(), key,
                               [](const Entry& e, const GUID& k) { return KeyBefore(e, k); });
    if (it != m_entries.end() && CompareGuids(it->key, key) == 0) {
        it->path = path;
        // The loaded diagram came from the old path. Dropping it makes the next GetPolar read the
        // new file, and ends pointers handed out earlier for this key.
        it->diagram.reset();
        return;
    }
    m_entries.insert(it, Entry{path, key, nullptr});
}

CPolarDiagram* CPolarDiagramSet::GetPolar(const GUID& key)
{
    auto it = std::lower_bound(m_entries.begin(), m_entries.end(), key,
                               [](const Entry& e, const GUID& k) { return KeyBefore(e, k); });
    if (it == m_entries.end() || CompareGuids(it->key, key) != 0) return nullptr;
    if (it->diagram == nullptr) {
        // The diagram is stored before loading, so a failed load is not tried again on the next
        // call.
        it->diagram = std::make_unique<CPolarDiagram>();
        int32_t error = 0;
        it->diagram->LoadFile(it->path, error);
    }
    return it->diagram.get();
}

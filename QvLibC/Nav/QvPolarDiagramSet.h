// QvPolarDiagramSet.h: the polar diagrams of several boats, found by their
// 16-byte key and loaded from their files on first use.
#pragma once

#include "QvLibC/Base/QvGuid.h"
#include "QvLibC/Base/QvStr.h"
#include "QvLibC/Nav/QvPolarDiagram.h"

#include <memory>
#include <vector>

class CPolarDiagramSet {
public:
    // Adds (or, for a key already there, replaces the path of) an entry;
    // entries stay in key order (the GUID order of the waypoint model).
    void AddEntry(const CStr& path, const GUID& key);
    int32_t Count() const { return static_cast<int32_t>(m_entries.size()); }

    // The entry's diagram, loaded from its file on first use (a load error
    // leaves the diagram as far as it was read); null for an unknown key.
    CPolarDiagram* GetPolar(const GUID& key);

private:
    struct Entry {
        CStr path;
        GUID key;
        std::unique_ptr<CPolarDiagram> diagram;   // null until first use
    };
    std::vector<Entry> m_entries;
};

// QvMXJ2PDACharts.h: the chart collection: every MXJ2 chart file on the
// device's storage, grouped as folders, sets and charts, and which of them
// the user has switched on.
//
// Charts lie below a chart root ("\" or a storage card's folder, always
// ending in "\") at "MXJ2 Charts\<folder>\<set>\<file>.mxj2", where folder
// and set are the names the chart's header stores (made valid file names).
// One entry per file name within its set, however many roots hold a copy;
// the first root is the one the chart is loaded from. An entry holds its
// chart object only while it is switched on and could be opened.
//
// Chart key: valid folder name "\" valid set name "\" file name; the keys of
// switched-off charts are string values (empty data) of the per-user subkey
// "DeSelectedCharts". Texts are Windows-1252; names compare byte by byte.
//
// The collection reports every chart it loads (removing 0) or is about to
// delete (removing 1) through the chart-changed callback; the main window
// adds it to or removes it from the chart viewer. User-interface thread
// only; no lock.
#pragma once

#include "QvLibC/Base/QvCallback.h"
#include "QvLibC/Base/QvStr.h"
#include "QvLibC/MXJ2/QvMXJ2Chart.h"

#include <cstdint>
#include <memory>
#include <vector>

class CChartCollection;
class CChartFolder;
class CChartSet;
class CRegistryApp;

class CChartEntry {
public:
    CChartEntry(CChartSet* set, std::unique_ptr<CMXJ2Chart> chart, const CStr& path);

    // Switches the chart on or off in the switched-off list only: nothing is
    // loaded, unloaded or written here.
    void SetEnabled(bool enabled);
    CStr ChartKey() const;
    // First root + "MXJ2 Charts\" + valid folder and set names + file name.
    CStr ChartPath() const;

    std::unique_ptr<CMXJ2Chart> Chart;
    CStr Name;                       // the chart's display name
    CStr FileName;                   // with extension, without folders
    CChartSet* Set;
    std::vector<CStr> Roots;         // in the order found
    bool Enabled = true;
};

class CChartSet {
public:
    CChartSet(CChartFolder* folder, const CStr& name, const CStr& displayName, int32_t setNumber);

    std::vector<std::unique_ptr<CChartEntry>> Entries;   // sorted by name
    int32_t SetNumber;
    CStr DisplayName;
    CStr Name;
    uint64_t SetBit;
    CChartFolder* Folder;
};

class CChartFolder {
public:
    CChartFolder(CChartCollection* collection, const CStr& name, const CStr& displayName, int32_t folderNumber);

    // The display name; "_BSB" folders show the language's "BSB charts".
    const CStr& GetDisplayName();

    CChartCollection* Collection;
    std::vector<std::unique_ptr<CChartSet>> Sets;        // sorted by display name
    int32_t FolderNumber;
    CStr DisplayName;
    CStr Name;
};

class CChartCollection {
public:
    // An entry's chart was loaded (removing 0) or is deleted next (1).
    using ChartChanged = CCallback<void(CChartEntry* entry, int32_t removing)>;
    // `done` of `total` charts loaded or unloaded.
    using Progress = CCallback<void(int32_t done, int32_t total)>;

    // Loads the switched-off list from the subkey `keyName` of the per-user
    // program key (failures ignored). Without a registry nothing is read or
    // saved.
    CChartCollection(const CStr& keyName, const CRegistryApp* registry);
    // Deletes everything without callbacks and without writing the registry.
    ~CChartCollection();
    CChartCollection(const CChartCollection&) = delete;
    CChartCollection& operator=(const CChartCollection&) = delete;

    void AddChartRoot(const CStr& folder);
    // Forgets the root and rescans.
    void RemoveChartRoot(const CStr& folder);
    void ScanChartFolders();
    // Unloads switched-off charts, loads switched-on ones and saves the
    // switched-off list; the save's error (0 when none) is returned.
    void ApplyChartSelection(int32_t& error);
    // Writes the new values first and then removes the ones no longer in the
    // list, so a failed write never loses the stored choice.
    void SaveDeselectedCharts(int32_t& error);
    int32_t GetChartSetCount() const;
    int32_t GetEnabledChartSetCount() const;
    // The chart files the last scan found on its new roots, and how many of
    // them could not be read (damaged or not charts).
    int32_t ScannedChartFiles() const { return m_scannedFiles; }
    int32_t UnreadableChartFiles() const { return m_unreadableFiles; }

    const std::vector<std::unique_ptr<CChartFolder>>& Folders() const { return m_folders; }
    const std::vector<CStr>& SwitchedOff() const { return m_switchedOff; }
    const std::vector<CStr>& KnownRoots() const { return m_knownRoots; }

    ChartChanged OnChartChanged;
    Progress OnLoadProgress;
    Progress OnUnloadProgress;

private:
    friend class CChartEntry;
    bool IsKnownRoot(const CStr& root) const;
    void LoadEntry(CChartEntry& entry);
    void TakeInChart(const CStr& path);
    void Changed(CChartEntry* entry, int32_t removing)
    {
        OnChartChanged(entry, removing);
    }
    static void Report(const Progress& progress, int32_t done, int32_t total)
    {
        progress(done, total);
    }

    std::vector<CStr> m_switchedOff;     // sorted at load, then appended to
    std::vector<CStr> m_pendingRoots;
    std::vector<std::unique_ptr<CChartFolder>> m_folders;
    int32_t m_dropped = 0;
    int32_t m_toDrop = 0;
    int32_t m_scannedFiles = 0;
    int32_t m_unreadableFiles = 0;
    CStr m_keyName;
    std::vector<CStr> m_knownRoots;
    const CRegistryApp* m_registry;
};

// The part of a chart path before its first "MXJ2 Charts\" (the chart root).
CStr ChartRootOf(const CStr& path);

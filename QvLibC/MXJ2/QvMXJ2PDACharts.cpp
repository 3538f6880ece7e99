// Sections: names and keys; entries, sets and folders; the collection:
// roots, the scan, the choice and its registry list.
#include "QvLibC/MXJ2/QvMXJ2PDACharts.h"

#include "QvLibC/Base/QvErrors.h"
#include "QvLibC/Base/QvFiles.h"
#include "QvLibC/Base/QvLanguageText.h"
#include "QvLibC/Base/QvPathNames.h"
#include "QvLibC/Base/QvRegistryApp.h"
#include "QvLibC/Base/QvStringList.h"

#include <algorithm>

namespace {

// Carries its own trailing backslash, so a root that ends in one, this name and a chart key can be
// joined without adding separators.
constexpr std::string_view kChartsFolder = "MXJ2 Charts\\";
constexpr RegistryKeyKind kPerUserProgramKey = RegistryKeyKind::User;

const CLanguageText kBSBCharts = {
    {"BSB charts", "BSB-kaarten", "BSB Karten", "Cartes BSB", "", "", "BSB kort", "BSB-kort"}};

// Compares plain bytes, without regard to language or case: "Z" sorts before "a". A binary search
// over a sorted list must use this same order.
bool ByteLess(const CStr& a, const CStr& b)
{
    return a.View() < b.View();
}

// Where a new item goes in a list sorted by `key`: before the first equal
// item, else at the insertion point.
template <typename T, typename Key>
typename std::vector<std::unique_ptr<T>>::iterator SortedPosition(std::vector<std::unique_ptr<T>>& list,
                                                                   const CStr& name, Key key)
{
    return std::lower_bound(list.begin(), list.end(), name,
                            [&](const std::unique_ptr<T>& item, const CStr& value) { return ByteLess(key(*item), value); });
}

// The part after the last '\' or ':'.
CStr FileNameOf(const CStr& path)
{
    const std::string_view text = path.View();
    const size_t cut = text.find_last_of("\\:");
    return CStr(cut == std::string_view::npos ? text : text.substr(cut + 1));
}

// An empty folder stays empty; adding a backslash would turn it into the root of the current
// drive.
CStr WithTrailingBackslash(const CStr& folder)
{
    if (folder.IsEmpty() || folder.View().back() == '\\') return folder;
    return folder.ConcatChar('\\');
}

// Gives "A\B\c.mxj2" for folder "A", set "B" and file "c.mxj2". The folder and set names are first
// made valid as file names, as they come from the chart header; the file name is used as it is.
// The result serves both as the expected place on disk and as the key of the switched-off list.
CStr LocationTail(const CStr& folderName, const CStr& setName, const CStr& fileName)
{
    CStr tail = MakeValidFileName(folderName);
    tail += '\\';
    tail += MakeValidFileName(setName);
    tail += '\\';
    tail += fileName;
    return tail;
}

// The chart lies where its header says: the path is exactly its root,
// "MXJ2 Charts\", then the expected tail. ("...\MXJ2 Charts\XA\B\c.mxj2"
// holds "A\B\c.mxj2" too, but not right after the charts folder.)
bool LiesWhereItsHeaderSays(const CStr& path, const CStr& tail)
{
    // For "C:\Maps\MXJ2 Charts\A\B\c.mxj2" the root has 8 characters and the charts folder 12, so
    // the tail must start at 20 and fill the remaining 10. A path without the charts folder comes
    // back whole as its root and fails the first test. The size test must stand before substr,
    // which throws when `start` lies beyond the end.
    const CStr root = ChartRootOf(path);
    const std::string_view text = path.View();
    const size_t start = size_t(root.Length()) + kChartsFolder.size();
    return root.Length() < path.Length() && text.size() == start + size_t(tail.Length()) &&
           text.substr(start) == tail.View();
}

} // namespace

// Cuts before the first "MXJ2 Charts\" in the path, matched with exact case. The root keeps its
// trailing backslash, which is how AddChartRoot stores roots too, so the two can be compared
// directly.
CStr ChartRootOf(const CStr& path)
{
    const std::string_view text = path.View();
    const size_t at = text.find(kChartsFolder);
    return at == std::string_view::npos ? path : CStr(text.substr(0, at));
}

// -- entries, sets and folders ------------------------------------------------------------

CChartEntry::CChartEntry(CChartSet* set, std::unique_ptr<CMXJ2Chart> chart, const CStr& path)
    : Chart(std::move(chart)), FileName(FileNameOf(path)), Set(set)
{
    // The display name has to be taken while the chart is still open: a switched-off entry gives
    // its chart up right after, yet keeps its name for the lists.
    Roots.push_back(ChartRootOf(path));
    const std::vector<CStr>& off = Set->Folder->Collection->SwitchedOff();
    Enabled = std::find(off.begin(), off.end(), ChartKey()) == off.end();
    Chart->Info().GetDisplayName(Name);
    if (!Enabled) Chart.reset();
}

// Holds no root, so a chart stays switched off whichever root it is found under.
CStr CChartEntry::ChartKey() const
{
    return LocationTail(Set->Folder->Name, Set->Name, FileName);
}

// Builds on the first root, the one the open chart belongs to. Without roots the result is a bare
// relative path, so callers need an entry that still has one.
CStr CChartEntry::ChartPath() const
{
    CStr path = Roots.empty() ? CStr() : Roots.front();
    path += CStr(kChartsFolder);
    path += ChartKey();
    return path;
}

// Changes just the flag and the list in memory. Opening or closing the chart is left to
// ApplyChartSelection, and the registry to SaveDeselectedCharts. New keys go to the end, so the
// list does not stay sorted; the lookups are linear and do not depend on order.
void CChartEntry::SetEnabled(bool enabled)
{
    if (enabled == Enabled) return;
    Enabled = enabled;
    std::vector<CStr>& off = Set->Folder->Collection->m_switchedOff;
    const CStr key = ChartKey();
    if (!enabled) {
        off.push_back(key);
    } else {
        const auto found = std::find(off.begin(), off.end(), key);
        if (found != off.end()) off.erase(found);
    }
}

// SetBit gives each set number its own bit: set 5 gets 0x20. Numbers outside 0 to 63 get 0, since
// shifting a 64-bit value that far is undefined.
CChartSet::CChartSet(CChartFolder* folder, const CStr& name, const CStr& displayName, int32_t setNumber)
    : SetNumber(setNumber), DisplayName(displayName), Name(name),
      SetBit(setNumber >= 0 && setNumber < 64 ? uint64_t(1) << setNumber : 0), Folder(folder)
{
}

CChartFolder::CChartFolder(CChartCollection* collection, const CStr& name, const CStr& displayName,
                           int32_t folderNumber)
    : Collection(collection), FolderNumber(folderNumber), DisplayName(displayName), Name(name)
{
}

// For the "_BSB" folder the text is fetched anew on each call and replaces the stored display
// name, including one that TakeInChart took from a chart header.
const CStr& CChartFolder::GetDisplayName()
{
    if (Name == "_BSB") DisplayName = GetLanguageString(kBSBCharts);
    return DisplayName;
}

// -- the collection ------------------------------------------------------------------------

CChartCollection::CChartCollection(const CStr& keyName, const CRegistryApp* registry)
    : m_keyName(keyName), m_registry(registry)
{
    // Without a key name or a registry the collection works in memory alone: nothing starts
    // switched off, and SaveDeselectedCharts stores nothing.
    if (m_keyName.IsEmpty() || !m_registry) return;
    CStringList names;
    int32_t error = 0;
    m_registry->ReadValueNames(kPerUserProgramKey, m_keyName, names, error);
    if (error != 0) return;   // no subkey yet: every chart starts switched on
    for (int32_t i = 0; i < names.Count(); ++i) m_switchedOff.push_back(names.String(i));
    std::sort(m_switchedOff.begin(), m_switchedOff.end(), ByteLess);
}

CChartCollection::~CChartCollection() = default;

bool CChartCollection::IsKnownRoot(const CStr& root) const
{
    return std::find(m_knownRoots.begin(), m_knownRoots.end(), root) != m_knownRoots.end();
}

// Only queues the root; its charts appear with the next ScanChartFolders. The added backslash
// makes "D:\Maps" and "D:\Maps\" the same root, and a root already known is not queued again.
void CChartCollection::AddChartRoot(const CStr& folder)
{
    const CStr root = WithTrailingBackslash(folder);
    if (IsKnownRoot(root)) return;
    m_knownRoots.push_back(root);
    m_pendingRoots.push_back(root);
}

// Scans at once, whether or not the root was known, so roots still waiting from AddChartRoot are
// taken in by this call as well.
void CChartCollection::RemoveChartRoot(const CStr& folder)
{
    const CStr root = WithTrailingBackslash(folder);
    const auto found = std::find(m_knownRoots.begin(), m_knownRoots.end(), root);
    if (found != m_knownRoots.end()) m_knownRoots.erase(found);
    ScanChartFolders();
}

// Opens the entry's chart from its chart path; a chart that cannot be
// opened switches the entry off.
void CChartCollection::LoadEntry(CChartEntry& entry)
{
    uint32_t warnings = 0;
    int32_t error = 0;
    auto chart = std::make_unique<CMXJ2Chart>(entry.ChartPath(), warnings, error);
    if (error != 0) {
        entry.SetEnabled(false);
        return;
    }
    entry.Chart = std::move(chart);
    Changed(&entry, 0);
    entry.Chart->Info().GetDisplayName(entry.Name);
}

void CChartCollection::ScanChartFolders()
{
    // Counts the roots that will go before any is removed, so that the progress reports have a
    // fixed total. A chart found under two lost roots counts twice.
    m_toDrop = 0;
    for (auto& folder : m_folders)
        for (auto& set : folder->Sets)
            for (auto& entry : set->Entries)
                for (const CStr& root : entry->Roots) m_toDrop += IsKnownRoot(root) ? 0 : 1;
    m_dropped = 0;

    // Walks backwards because items are erased on the way: an erase shifts only the items behind
    // it, which have been visited already.
    for (auto folder = m_folders.rbegin(); folder != m_folders.rend(); ++folder) {
        auto& sets = (*folder)->Sets;
        for (size_t s = sets.size(); s-- > 0;) {
            auto& entries = sets[s]->Entries;
            for (size_t e = entries.size(); e-- > 0;) {
                CChartEntry& entry = *entries[e];
                for (size_t r = entry.Roots.size(); r-- > 0;) {
                    if (IsKnownRoot(entry.Roots[r])) continue;
                    Report(OnUnloadProgress, m_dropped, m_toDrop);
                    ++m_dropped;
                    entry.Roots.erase(entry.Roots.begin() + long(r));
                    // The chart was opened from the first root, so only the loss of that one
                    // closes it; losing a later root leaves it open. Changed is called before the
                    // reset, while the chart still exists.
                    if (r == 0 && entry.Enabled && entry.Chart) {
                        Changed(&entry, 1);
                        entry.Chart.reset();
                    }
                }
                // The next root has moved to the front by now. With roots {A, B} and A gone, the
                // chart is opened again from B; if that fails, the entry is switched off.
                if (!entry.Chart && entry.Enabled && !entry.Roots.empty()) {
                    uint32_t warnings = 0;
                    int32_t error = 0;
                    auto chart = std::make_unique<CMXJ2Chart>(entry.ChartPath(), warnings, error);
                    if (error == 0) {
                        entry.Chart = std::move(chart);
                        Changed(&entry, 0);
                    } else {
                        entry.SetEnabled(false);
                    }
                }
                if (entry.Roots.empty()) entries.erase(entries.begin() + long(e));
            }
            // A set goes with its last entry. Its folder stays in the list and is used again when
            // a chart with the same folder name is taken in.
            if (entries.empty()) sets.erase(sets.begin() + long(s));
        }
    }
    if (m_dropped > 0) Report(OnUnloadProgress, m_toDrop, m_toDrop);

    CStringList files;
    // The roots are searched last to first and the files below are taken last to first, so the
    // root added first is served first. For a chart that lies under two new roots, that root
    // becomes the front one, which ChartPath uses.
    for (auto root = m_pendingRoots.rbegin(); root != m_pendingRoots.rend(); ++root) {
        FindFiles(*root + CStr(kChartsFolder), "*.mxj2", true, files);
    }
    const int32_t n = files.Count();
    m_scannedFiles = n;
    m_unreadableFiles = 0;
    for (int32_t k = 0; k < n; ++k) {
        Report(OnLoadProgress, k, n);
        TakeInChart(files.String(n - 1 - k));
    }
    if (n >= 1) Report(OnLoadProgress, n, n);
    // Each root is searched once after it was added. Files that appear below a known root later
    // are not picked up by another scan.
    m_pendingRoots.clear();
}

void CChartCollection::TakeInChart(const CStr& path)
{
    uint32_t warnings = 0;
    int32_t error = 0;
    auto chart = std::make_unique<CMXJ2Chart>(path, warnings, error);
    if (error != 0) {
        ++m_unreadableFiles;
        return;
    }
    const CMXJ2ChartHeader& h = chart->Info().Header();
    const CStr fileName = FileNameOf(path);
    // A chart in the wrong place is passed over without being counted as unreadable. ChartPath
    // rebuilds the path from the names, so such a file could not be found again.
    if (!LiesWhereItsHeaderSays(path, LocationTail(h.FolderName, h.SetName, fileName))) return;

    auto folder = std::find_if(m_folders.rbegin(), m_folders.rend(),
                               [&](const std::unique_ptr<CChartFolder>& f) { return f->Name == h.FolderName; });
    CChartFolder* target = nullptr;
    const CStr& folderDisplay = h.FolderDisplayName.IsEmpty() ? h.FolderName : h.FolderDisplayName;
    if (folder == m_folders.rend()) {
        auto created = std::make_unique<CChartFolder>(this, h.FolderName, folderDisplay, h.FolderNumber);
        target = created.get();
        // `display` refers to a member of the folder object on the heap, which stays where it is
        // when its pointer moves into the list.
        const CStr& display = created->GetDisplayName();
        m_folders.insert(SortedPosition(m_folders, display, [](CChartFolder& f) -> const CStr& { return f.GetDisplayName(); }),
                         std::move(created));
    } else {
        target = folder->get();
        // A folder name stands for one folder number; a chart that gives another number is left
        // out. Sets follow the same rule below.
        if (target->FolderNumber != h.FolderNumber) return;
        target->DisplayName = folderDisplay;
    }

    auto& sets = target->Sets;
    auto set = std::find_if(sets.rbegin(), sets.rend(),
                            [&](const std::unique_ptr<CChartSet>& s) { return s->Name == h.SetName; });
    CChartSet* chartSet = nullptr;
    if (set == sets.rend()) {
        const CStr& setDisplay = h.SetDisplayName.IsEmpty() ? h.SetName : h.SetDisplayName;
        auto created = std::make_unique<CChartSet>(target, h.SetName, setDisplay, h.SetNumber);
        chartSet = created.get();
        sets.insert(SortedPosition(sets, setDisplay, [](CChartSet& s) -> const CStr& { return s.DisplayName; }),
                    std::move(created));
    } else {
        chartSet = set->get();
        if (chartSet->SetNumber != h.SetNumber) return;
    }

    auto& entries = chartSet->Entries;
    auto entry = std::find_if(entries.rbegin(), entries.rend(),
                              [&](const std::unique_ptr<CChartEntry>& e) { return e->FileName == fileName; });
    // The same chart under a further root: only the root is noted, as a fallback for when the
    // first one goes, and the copy just opened is closed on return.
    if (entry != entries.rend()) {
        (*entry)->Roots.push_back(ChartRootOf(path));
        return;
    }
    // `h` refers into the chart, which the entry takes over and releases at once when it is
    // switched off, so `h` must not be used from here on.
    auto created = std::make_unique<CChartEntry>(chartSet, std::move(chart), path);
    CChartEntry* added = created.get();
    entries.insert(SortedPosition(entries, added->Name, [](CChartEntry& e) -> const CStr& { return e.Name; }),
                   std::move(created));
    // Also reported for a switched-off entry, whose Chart is null by now.
    Changed(added, 0);
}

void CChartCollection::ApplyChartSelection(int32_t& error)
{
    // Both lists are complete before anything is closed or opened, and the closing comes first.
    // The loads can switch entries off, so the entries are not examined again during the work.
    std::vector<CChartEntry*> unload;
    std::vector<CChartEntry*> load;
    for (auto folder = m_folders.rbegin(); folder != m_folders.rend(); ++folder)
        for (auto set = (*folder)->Sets.rbegin(); set != (*folder)->Sets.rend(); ++set)
            for (auto entry = (*set)->Entries.rbegin(); entry != (*set)->Entries.rend(); ++entry) {
                if (!(*entry)->Enabled && (*entry)->Chart) unload.push_back(entry->get());
                if ((*entry)->Enabled && !(*entry)->Chart) load.push_back(entry->get());
            }
    const int32_t unloadCount = int32_t(unload.size());
    for (int32_t i = 0; i < unloadCount; ++i) {
        Changed(unload[size_t(i)], 1);
        unload[size_t(i)]->Chart.reset();
        Report(OnUnloadProgress, i, unloadCount);
    }
    if (unloadCount > 0) Report(OnUnloadProgress, unloadCount, unloadCount);
    const int32_t loadCount = int32_t(load.size());
    for (int32_t i = 0; i < loadCount; ++i) {
        LoadEntry(*load[size_t(i)]);
        if (load[size_t(i)]->Chart) Report(OnLoadProgress, i, loadCount);
    }
    if (loadCount > 0) Report(OnLoadProgress, loadCount, loadCount);
    // Must come last: a chart that failed to open has just been added to the switched-off list and
    // is stored with it. `error` reports the saving alone, not charts that failed to open.
    SaveDeselectedCharts(error);
}

void CChartCollection::SaveDeselectedCharts(int32_t& error)
{
    error = 0;
    if (m_keyName.IsEmpty() || !m_registry) return;
    for (auto item = m_switchedOff.rbegin(); item != m_switchedOff.rend(); ++item) {
        // The chart key is the name of the value and its data is empty, since the constructor
        // reads back names only.
        m_registry->WriteString(kPerUserProgramKey, m_keyName, *item, "", error);
        if (error != 0) return;   // the values stored before stay as they were
    }
    // Then the values of charts switched on again.
    CStringList stored;
    // Kept apart from `error`: when the names cannot be read back, the clean-up is skipped and the
    // save still counts as done.
    int32_t readError = 0;
    m_registry->ReadValueNames(kPerUserProgramKey, m_keyName, stored, readError);
    if (readError != 0) return;
    for (int32_t i = 0; i < stored.Count(); ++i) {
        // With c.mxj2 and d.mxj2 stored and only d.mxj2 still switched off, the value of c.mxj2 is
        // deleted and the other is kept.
        if (std::find(m_switchedOff.begin(), m_switchedOff.end(), stored.String(i)) != m_switchedOff.end()) continue;
        m_registry->DeleteValue(kPerUserProgramKey, m_keyName, stored.String(i), error);
        if (error != 0) return;
    }
    // Nothing switched off leaves no subkey behind.
    if (m_switchedOff.empty()) {
        m_registry->DeleteKey(kPerUserProgramKey, m_keyName, error);
        if (error == ErrRegKeyNotFound) error = 0;
    }
}

int32_t CChartCollection::GetChartSetCount() const
{
    int32_t count = 0;
    for (const auto& folder : m_folders) count += int32_t(folder->Sets.size());
    return count;
}

int32_t CChartCollection::GetEnabledChartSetCount() const
{
    int32_t count = 0;
    for (const auto& folder : m_folders)
        for (const auto& set : folder->Sets) {
            int32_t enabled = 0;
            for (const auto& entry : set->Entries) enabled += entry->Enabled ? 1 : 0;
            // One enabled chart is enough: a set with 1 of 3 enabled counts, one with 0 of 3 does
            // not. A set without entries would count, as 0 equals 0, but a scan removes sets it
            // has emptied.
            if (enabled == int32_t(set->Entries.size()) || enabled > 0) ++count;
        }
    return count;
}

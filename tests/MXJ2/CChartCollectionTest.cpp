// The chart collection on small trees of charts made by the chart writer:
// roots, copies on two roots, location checks anchored at the charts folder,
// switched-off charts in the registry, set counts and the "_BSB" name.
#include "QvLibC/MXJ2/QvMXJ2PDACharts.h"

#include "QvLibC/Base/QvLanguageText.h"
#include "QvLibC/Base/QvRegistryApp.h"
#include "QvLibC/Base/QvStringList.h"
#include "QvLibC/Geodesy/QvGeodeticDatabase.h"
#include "tests/MXJ2/MXJ2TestCharts.h"
#include "tests/support/ScopedLibrary.h"
#include "platform/Registry.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

namespace {

class CChartCollectionTest : public testing::Test {
protected:
    CChartCollectionTest()
    {
        m_collection = std::make_unique<CChartCollection>("DeSelectedCharts", &m_registry);
        Listen(*m_collection);
    }

    void Listen(CChartCollection& collection)
    {
        collection.OnChartChanged = CChartCollection::ChartChanged::Bind<&CChartCollectionTest::ChartChanged>(*this);
        collection.OnLoadProgress = CChartCollection::Progress::Bind<&CChartCollectionTest::LoadProgress>(*this);
    }

    void ChartChanged(CChartEntry* entry, int32_t removing)
    {
        std::string event(removing ? "-" : "+");
        event.append(entry->FileName.View());
        m_events.push_back(event);
    }

    void LoadProgress(int32_t done, int32_t total) { m_loadProgress.emplace_back(done, total);
    }

    static CStr Chart(const char* name, TestChartPlace place = {})
    {
        return WriteTestChart(name, 300, 200, {4.6, 4.9, 52.9, 53.1}, {}, place);
    }

    std::vector<CStr> StoredSwitchedOff() const
    {
        CStringList names;
        int32_t error = 0;
        m_registry.ReadValueNames(RegistryKeyKind::User, "DeSelectedCharts", names, error);
        std::vector<CStr> result;
        if (error != 0) return result;
        for (int32_t i = 0; i < names.Count(); ++i) result.push_back(names.String(i));
        return result;
    }

    ScopedLibrary m_library{{{StartupSlot::CreateGeodeticDatabase, {&CreateGeodeticDatabase}}}};
    CRegistryApp m_registry{"Software\\Quorvane\\Vaerlo\\4R Mobile"};
    std::unique_ptr<CChartCollection> m_collection;
    std::vector<std::string> m_events;
    std::vector<std::pair<int32_t, int32_t>> m_loadProgress;
};

TEST_F(CChartCollectionTest, OneEntryForCopiesOnTwoRootsReloadedWhenItsRootGoes)
{
    Chart("c", {.path = "\\MXJ2 Charts\\Test\\Set\\c.mxj2"});
    Chart("c");
    m_collection->AddChartRoot("\\Storage Card");
    m_collection->AddChartRoot("\\Storage Card\\");   // the same root once
    m_collection->AddChartRoot("\\");
    m_collection->ScanChartFolders();
    ASSERT_EQ(m_collection->Folders().size(), 1u);
    const CChartSet& set = *m_collection->Folders()[0]->Sets[0];
    ASSERT_EQ(set.Entries.size(), 1u);
    const CChartEntry& entry = *set.Entries[0];
    EXPECT_EQ(entry.Roots.size(), 2u);
    EXPECT_EQ(entry.ChartKey(), CStr("Test\\Set\\c.mxj2"));
    const CStr firstRoot = entry.Roots[0];
    EXPECT_EQ(m_events, std::vector<std::string>{"+c.mxj2"});

    m_events.clear();
    m_collection->RemoveChartRoot(firstRoot);
    EXPECT_EQ(m_events, (std::vector<std::string>{"-c.mxj2", "+c.mxj2"})) << "unloaded, then loaded from the other root";
    ASSERT_EQ(entry.Roots.size(), 1u);
    EXPECT_NE(entry.Roots[0], firstRoot);
    EXPECT_NE(entry.Chart, nullptr);
}

TEST_F(CChartCollectionTest, RemovingTheOnlyRootDeletesEntriesAndSetButKeepsTheFolder)
{
    Chart("a");
    Chart("b", {.setName = "Other", .setNumber = 1, .path = CStr()});
    m_collection->AddChartRoot("\\Storage Card");
    m_collection->ScanChartFolders();
    EXPECT_EQ(m_collection->GetChartSetCount(), 2);
    m_collection->RemoveChartRoot("\\Storage Card");
    ASSERT_EQ(m_collection->Folders().size(), 1u);
    EXPECT_TRUE(m_collection->Folders()[0]->Sets.empty());
    EXPECT_EQ(m_collection->GetChartSetCount(), 0);
}

TEST_F(CChartCollectionTest, ChartsAreTakenInOnlyWhereTheirHeaderSays)
{
    const struct {
        const char* name;
        const char* path;
        bool taken;
    } rows[] = {
        {"right place", "\\Storage Card\\MXJ2 Charts\\A\\B\\c1.mxj2", true},
        {"set folder alone", "\\Storage Card\\MXJ2 Charts\\B\\c2.mxj2", false},
        {"folder name only ends the same", "\\Storage Card\\MXJ2 Charts\\XA\\B\\c3.mxj2", false},
        {"one level deeper", "\\Storage Card\\MXJ2 Charts\\Z\\A\\B\\c4.mxj2", false},
    };
    for (const auto& row : rows) Chart(row.name, {.folderName = "A", .setName = "B", .path = row.path});
    // A folder name with a slash lies on disk with an underscore.
    Chart("slash", {.folderName = "N/S", .setName = "B", .folderNumber = 3,
                    .path = "\\Storage Card\\MXJ2 Charts\\N_S\\B\\c5.mxj2"});
    m_collection->AddChartRoot("\\Storage Card");
    m_collection->ScanChartFolders();
    std::vector<std::string> taken;
    for (const auto& folder : m_collection->Folders())
        for (const auto& set : folder->Sets)
            for (const auto& entry : set->Entries) taken.emplace_back(entry->ChartKey().View());
    std::sort(taken.begin(), taken.end());
    EXPECT_EQ(taken, (std::vector<std::string>{"A\\B\\c1.mxj2", "N_S\\B\\c5.mxj2"}));
}

TEST_F(CChartCollectionTest, SwitchedOffChartsLiveInTheRegistry)
{
    Chart("a");
    Chart("b");
    Chart("c");
    m_collection->AddChartRoot("\\Storage Card");
    m_collection->ScanChartFolders();
    EXPECT_TRUE(StoredSwitchedOff().empty());
    auto& entries = m_collection->Folders()[0]->Sets[0]->Entries;
    ASSERT_EQ(entries.size(), 3u);

    int32_t error = -1;
    m_collection->ApplyChartSelection(error);
    EXPECT_EQ(error, 0);
    EXPECT_TRUE(StoredSwitchedOff().empty()) << "nothing switched off: no subkey";

    entries[0]->SetEnabled(false);
    entries[0]->SetEnabled(false);   // already off: no change
    entries[1]->SetEnabled(false);
    m_events.clear();
    m_collection->ApplyChartSelection(error);
    EXPECT_EQ(error, 0);
    EXPECT_EQ(StoredSwitchedOff().size(), 2u);
    EXPECT_EQ(m_events, (std::vector<std::string>{"-b.mxj2", "-a.mxj2"}));
    EXPECT_EQ(entries[0]->Chart, nullptr);
    EXPECT_EQ(m_collection->GetEnabledChartSetCount(), 1) << "one of three enabled still counts";

    // A new collection (the next start) reads the choice back.
    CChartCollection next("DeSelectedCharts", &m_registry);
    next.AddChartRoot("\\Storage Card");
    next.ScanChartFolders();
    auto& nextEntries = next.Folders()[0]->Sets[0]->Entries;
    EXPECT_FALSE(nextEntries[0]->Enabled);
    EXPECT_EQ(nextEntries[0]->Chart, nullptr);
    EXPECT_TRUE(nextEntries[2]->Enabled);

    entries[0]->SetEnabled(true);
    m_collection->ApplyChartSelection(error);
    EXPECT_EQ(StoredSwitchedOff(), std::vector<CStr>{CStr("Test\\Set\\b.mxj2")});
    EXPECT_NE(entries[0]->Chart, nullptr);

    entries[1]->SetEnabled(false);
    entries[1]->SetEnabled(true);
    entries[2]->SetEnabled(false);
    for (auto& entry : entries) entry->SetEnabled(false);
    m_collection->ApplyChartSelection(error);
    EXPECT_EQ(m_collection->GetEnabledChartSetCount(), 0);
}

TEST_F(CChartCollectionTest, BSBFolderTakesTheLanguagesNameAndNoFilesMeansNoProgress)
{
    m_collection->AddChartRoot("\\Storage Card");
    m_collection->ScanChartFolders();
    EXPECT_TRUE(m_loadProgress.empty());

    Chart("bsb", {.folderName = "_BSB", .path = CStr()});
    m_collection->AddChartRoot("\\");
    m_collection->RemoveChartRoot("\\Storage Card");
    m_collection->AddChartRoot("\\Storage Card");
    m_collection->ScanChartFolders();
    ASSERT_EQ(m_collection->Folders().size(), 1u);
    EXPECT_EQ(m_collection->Folders()[0]->GetDisplayName(), CStr("BSB charts"));
    EXPECT_EQ(m_loadProgress.back(), std::make_pair(1, 1));
}

TEST_F(CChartCollectionTest, FoldersSortByDisplayNameWithBSBUnderItsText)
{
    // By names "_BSB" would come last ('_' after 'Z'); by display names it
    // stands between "Alpha" and "Zulu".
    Chart("z", {.folderName = "Zulu", .folderNumber = 3, .path = CStr()});
    Chart("b", {.folderName = "_BSB", .folderNumber = 2, .path = CStr()});
    Chart("a", {.folderName = "Alpha", .folderNumber = 1, .path = CStr()});
    m_collection->AddChartRoot("\\Storage Card");
    m_collection->ScanChartFolders();
    std::vector<std::string> order;
    for (const auto& folder : m_collection->Folders()) order.emplace_back(folder->GetDisplayName().View());
    EXPECT_EQ(order, (std::vector<std::string>{"Alpha", "BSB charts", "Zulu"}));
}

TEST_F(CChartCollectionTest, OneEnabledChartOfFiveCountsItsSet)
{
    for (const char* name : {"a", "b", "c", "d", "e"}) Chart(name);
    Chart("f", {.setName = "Other", .setNumber = 1, .path = CStr()});
    m_collection->AddChartRoot("\\Storage Card");
    m_collection->ScanChartFolders();
    const auto& sets = m_collection->Folders()[0]->Sets;
    ASSERT_EQ(sets.size(), 2u);
    for (const auto& set : sets)
        for (size_t i = set->Name == CStr("Set") ? 1 : 0; i < set->Entries.size(); ++i) set->Entries[i]->SetEnabled(false);
    EXPECT_EQ(m_collection->GetChartSetCount(), 2);
    EXPECT_EQ(m_collection->GetEnabledChartSetCount(), 1) << "one of five in \"Set\", none in \"Other\"";
}

TEST_F(CChartCollectionTest, ChartsWhoseNumbersDisagreeWithTheirFolderOrSetAreSkipped)
{
    Chart("first");
    m_collection->AddChartRoot("\\Storage Card");
    m_collection->ScanChartFolders();
    // Scanned later, on the device's own root: same folder and set names,
    // other numbers.
    Chart("folder", {.folderNumber = 5, .path = "\\MXJ2 Charts\\Test\\Set\\folder.mxj2"});
    Chart("set", {.setNumber = 7, .path = "\\MXJ2 Charts\\Test\\Set\\set.mxj2"});
    Chart("same", {.path = "\\MXJ2 Charts\\Test\\Set\\same.mxj2"});
    m_collection->AddChartRoot("\\");
    m_collection->ScanChartFolders();
    ASSERT_EQ(m_collection->Folders().size(), 1u);
    ASSERT_EQ(m_collection->Folders()[0]->Sets.size(), 1u);
    std::vector<std::string> names;
    for (const auto& entry : m_collection->Folders()[0]->Sets[0]->Entries) names.emplace_back(entry->FileName.View());
    EXPECT_EQ(names, (std::vector<std::string>{"first.mxj2", "same.mxj2"}));
}

// The registry's saves fail from the n-th on (a full disk).
class FailingRegistrySaves {
public:
    explicit FailingRegistrySaves(int failFrom) : m_failFrom(failFrom)
    {
        platform::SetRegistrySaveHook(&Hook, this);
    }
    ~FailingRegistrySaves() { platform::SetRegistrySaveHook(nullptr, nullptr); }
    FailingRegistrySaves(const FailingRegistrySaves&) = delete;
    FailingRegistrySaves& operator=(const FailingRegistrySaves&) = delete;

private:
    static bool Hook(void* context, platform::SystemError& error)
    {
        auto* self = static_cast<FailingRegistrySaves*>(context);
        if (self->m_saves++ < self->m_failFrom) return false;
        error = platform::kErrorDiskFull;
        return true;
    }
    int m_failFrom;
    int m_saves = 0;
};

TEST_F(CChartCollectionTest, AFailedSaveReportsItsErrorAndKeepsTheStoredChoice)
{
    Chart("a");
    Chart("b");
    Chart("c");
    m_collection->AddChartRoot("\\Storage Card");
    m_collection->ScanChartFolders();
    auto& entries = m_collection->Folders()[0]->Sets[0]->Entries;
    entries[0]->SetEnabled(false);
    entries[1]->SetEnabled(false);
    int32_t error = -1;
    m_collection->ApplyChartSelection(error);
    ASSERT_EQ(error, 0);
    // The stored value names, in byte order.
    auto sorted = [&] {
        std::vector<std::string> names;
        for (const CStr& name : StoredSwitchedOff()) names.emplace_back(name.View());
        std::sort(names.begin(), names.end());
        return names;
    };
    const std::vector<std::string> stored{"Test\\Set\\a.mxj2", "Test\\Set\\b.mxj2"};
    ASSERT_EQ(sorted(), stored);

    // b on, c off; the disk fills up at the first or the second save: the
    // values stored before are all still there (the new one may be too).
    entries[1]->SetEnabled(true);
    entries[2]->SetEnabled(false);
    for (const int failFrom : {0, 1}) {
        SCOPED_TRACE(failFrom);
        {
            FailingRegistrySaves full(failFrom);
            EXPECT_NO_THROW(m_collection->SaveDeselectedCharts(error));
            EXPECT_NE(error, 0);
        }
        platform::RegistryForgetCache();             // what a new start would read
        const std::vector<std::string> now = sorted();
        for (const std::string& name : stored)
            EXPECT_NE(std::find(now.begin(), now.end(), name), now.end()) << name << " was lost";
    }

    m_collection->SaveDeselectedCharts(error);       // room again
    EXPECT_EQ(error, 0);
    platform::RegistryForgetCache();
    EXPECT_EQ(sorted(), (std::vector<std::string>{"Test\\Set\\a.mxj2", "Test\\Set\\c.mxj2"}));
}

} // namespace

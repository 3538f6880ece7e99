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

#include <gtest/gtest.h>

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
        collection.OnChartChanged = {[](void* context, CChartEntry* entry, int32_t removing) {
                                         std::string event(removing ? "-" : "+");
                                         event.append(entry->FileName.View());
                                         static_cast<CChartCollectionTest*>(context)->m_events.push_back(event);
                                     },
                                     this};
        collection.OnLoadProgress = {[](void* context, int32_t done, int32_t total) {
                                         static_cast<CChartCollectionTest*>(context)->m_loadProgress.emplace_back(done, total);
                                     },
                                     this};
    }

    static CStr Chart(const char* name, TestChartPlace place = {})
    {
        return WriteTestChart(name, 300, 200, {4.6, 4.9, 52.9, 53.1}, {}, place);
    }

    std::vector<CStr> StoredSwitchedOff() const
    {
        CStringList names;
        int32_t error = 0;
        m_registry.ReadValueNames(1, "DeSelectedCharts", names, error);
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

} // namespace

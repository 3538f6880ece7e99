// The tile manager's queue, cache, memory callbacks and messages, with a
// loader of the test's own (no chart files) that can hold the worker inside
// a load, and a window of the test thread that counts the messages.
#include "QvLibC/MXJ2/QvTileManager.h"

#include "QvLibC/Base/QvHeap.h"
#include "QvLibC/Graphics/QvColourScheme.h"
#include "QvLibC/Graphics/QvRowFunctions.h"
#include "platform/MessageQueue.h"
#include "tests/support/MessagePump.h"
#include "tests/support/ScopedHeapRefusal.h"
#include "tests/support/ScopedLibrary.h"

#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <condition_variable>
#include <mutex>
#include <new>
#include <thread>
#include <utility>
#include <vector>

namespace {

// Stand-ins for charts: only their addresses matter to the manager.
const CMXJ2Chart* const kChartA = reinterpret_cast<const CMXJ2Chart*>(uintptr_t(0x1000));
const CMXJ2Chart* const kChartB = reinterpret_cast<const CMXJ2Chart*>(uintptr_t(0x2000));
constexpr uint16_t kViewer = 1;

MXJ2TileKey Key(uint32_t tileNumber, uint16_t size = 16)
{
    MXJ2TileKey key;
    key.tileNumber = tileNumber;
    key.width = size;
    key.height = size;
    key.storedLength = 1;
    return key;
}

// Makes each tile as a bitmap of the key's size filled with its number;
// while held, the worker waits inside the load of the next tile.
class TestLoader {
public:
    static std::unique_ptr<CBmp32> Load(void* context, const CStr&, const MXJ2TileKey& key, uint8_t& transparent,
                                        uint8_t& opaque)
    {
        auto* self = static_cast<TestLoader*>(context);
        {
            std::unique_lock<std::mutex> guard(self->m_mutex);
            self->m_loading = key.tileNumber;
            self->m_entered.notify_all();
            self->m_released.wait(guard, [self] { return !self->m_hold; });
            self->m_loaded.push_back(key.tileNumber);
        }
        transparent = 0;
        opaque = 1;
        if (self->m_fail) return nullptr;
        auto bitmap = std::make_unique<CBmp32>(key.width, key.height);
        bitmap->Fill(0xFF000000u | key.tileNumber);
        return bitmap;
    }

    void Hold()
    {
        std::lock_guard<std::mutex> guard(m_mutex);
        m_hold = true;
    }
    void Release()
    {
        {
            std::lock_guard<std::mutex> guard(m_mutex);
            m_hold = false;
        }
        m_released.notify_all();
    }
    // Waits until the worker is inside the load of `tile`.
    void WaitUntilLoading(uint32_t tile)
    {
        std::unique_lock<std::mutex> guard(m_mutex);
        m_entered.wait(guard, [&] { return m_loading == tile; });
    }
    std::vector<uint32_t> Loaded()
    {
        std::lock_guard<std::mutex> guard(m_mutex);
        return m_loaded;
    }
    void SetFailing(bool fail) { m_fail = fail; }

private:
    std::mutex m_mutex;
    std::condition_variable m_entered;
    std::condition_variable m_released;
    bool m_hold = false;
    int64_t m_loading = -1;
    std::vector<uint32_t> m_loaded;
    std::atomic<bool> m_fail{false};
};

// A window of the test thread that records 0x2700 and 0x2701.
class MessageRecorder {
public:
    MessageRecorder()
    {
        platform::RegisterWindowClass("TileManagerTestWindow", 0, &Procedure);
        platform::WindowCreation creation;
        creation.className = "TileManagerTestWindow";
        m_window = platform::CreateWindow(creation);
        platform::SetWindowUserData(m_window, reinterpret_cast<intptr_t>(this));
    }
    ~MessageRecorder()
    {
        platform::DestroyWindow(m_window);
        platform::UnregisterWindowClass("TileManagerTestWindow");
    }
    platform::WindowHandle Window() const { return m_window; }

    // Dispatches messages until `count` 0x2700 have arrived (or a generous
    // limit of wall time has passed, so a broken manager fails instead of
    // hanging the suite).
    void PumpUntilLoaded(int count)
    {
        const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(20);
        while (m_loadedMessages < count && std::chrono::steady_clock::now() < deadline) {
            if (PumpQueuedMessages() == 0) std::this_thread::sleep_for(std::chrono::milliseconds(1));
        }
    }

    int m_loadedMessages = 0;
    std::vector<std::pair<uintptr_t, intptr_t>> m_progress;

private:
    static intptr_t Procedure(platform::WindowHandle window, uint32_t message, uintptr_t wParam, intptr_t lParam)
    {
        auto* self = reinterpret_cast<MessageRecorder*>(platform::GetWindowUserData(window));
        if (self && message == kMessageTilesLoaded) ++self->m_loadedMessages;
        if (self && message == kMessageTileProgress) self->m_progress.emplace_back(wParam, lParam);
        return 0;
    }

    platform::WindowHandle m_window = platform::WindowHandle::None;
};

class TileManagerTest : public testing::Test {
protected:
    TileManagerTest() { m_tiles.SetTileLoader(&TestLoader::Load, &m_loader); }
    ~TileManagerTest() override { m_loader.Release(); }

    // Requests the tiles for (chart, viewer) and leaves the lock at once;
    // returns the slots as filled.
    std::vector<CTileSlot> Request(const CMXJ2Chart* chart, std::vector<uint32_t> tiles, uint16_t viewer = kViewer)
    {
        std::vector<CTileSlot> slots;
        for (uint32_t tile : tiles) slots.push_back({Key(tile)});
        m_tiles.RequestTiles(chart, "c.mxj2", slots.data(), int32_t(slots.size()), viewer, m_recorder.Window());
        m_tiles.Unlock();
        return slots;
    }

    ScopedLibrary m_library{{{StartupSlot::InitPixelTables, {&InitPixelTables}},
                             {StartupSlot::InitColourScheme, {&InitColourScheme}}}};
    TestLoader m_loader;
    MessageRecorder m_recorder;
    CTileManager m_tiles;
};

TEST_F(TileManagerTest, LoadsRequestedTilesAndHandsThemOutNextTime)
{
    std::vector<CTileSlot> slots = Request(kChartA, {1, 2, 3});
    for (const CTileSlot& slot : slots) EXPECT_EQ(slot.Bitmap, nullptr) << "queued, not loaded";
    m_recorder.PumpUntilLoaded(1);
    EXPECT_EQ(m_recorder.m_loadedMessages, 1) << "one message for the whole request";

    slots = Request(kChartA, {1, 2, 3});
    for (const CTileSlot& slot : slots) {
        ASSERT_NE(slot.Bitmap, nullptr);
        EXPECT_EQ(slot.Bitmap->Row(0)[0], 0xFF000000u | slot.Key.tileNumber);
        EXPECT_EQ(slot.AllOpaque, 1);
    }
    EXPECT_EQ(m_tiles.InUseCount(), 3);
    EXPECT_EQ(m_tiles.InUseBytes(), 3u * 16 * 16 * 4);
    // The slots are handled from the last to the first: tile 3 is loaded first.
    EXPECT_EQ(m_loader.Loaded(), (std::vector<uint32_t>{3, 2, 1}));
}

TEST_F(TileManagerTest, TileUnwantedBeforeLoadingIsDeletedUnread)
{
    // RequestTiles returns with the lock held, so the worker cannot take the
    // request before the second call withdraws it.
    CTileSlot slot{Key(7)};
    m_tiles.RequestTiles(kChartA, "c.mxj2", &slot, 1, kViewer, m_recorder.Window());
    EXPECT_EQ(m_tiles.PendingCount(), 1);
    m_tiles.RequestTiles(kChartA, "c.mxj2", nullptr, 0, kViewer, m_recorder.Window());
    EXPECT_EQ(m_tiles.PendingCount(), 0);
    m_tiles.Unlock();
    m_tiles.Unlock();
    Request(kChartB, {8});
    m_recorder.PumpUntilLoaded(1);
    EXPECT_EQ(m_loader.Loaded(), std::vector<uint32_t>{8}) << "tile 7 was never read";
}

TEST_F(TileManagerTest, TileReleasedWhileLoadingIsKept)
{
    m_loader.Hold();
    Request(kChartA, {4});
    m_loader.WaitUntilLoading(4);
    Request(kChartA, {});       // the viewer lets it go while the worker reads it
    m_loader.Release();
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(20);
    while (std::chrono::steady_clock::now() < deadline) {
        CCriticalSectionLock lock(m_tiles.Lock());
        if (m_tiles.KeptCount() == 1) break;
    }
    EXPECT_EQ(m_tiles.KeptCount(), 1);
    EXPECT_EQ(m_tiles.InUseCount(), 0);
    // Asked for again, it comes from the kept list at once.
    std::vector<CTileSlot> slots = Request(kChartA, {4});
    EXPECT_NE(slots[0].Bitmap, nullptr);
    EXPECT_EQ(m_tiles.KeptCount(), 0);
}

TEST_F(TileManagerTest, ReleasedTileOverTheLimitIsDeleted)
{
    m_tiles.SetCacheLimit(2 * 16 * 16 * 4);
    Request(kChartA, {1, 2, 3});
    m_recorder.PumpUntilLoaded(1);
    EXPECT_EQ(m_tiles.InUseCount(), 3) << "tiles in use are never refused";
    Request(kChartA, {1, 2});   // tile 3 released: in use alone already fills the budget
    EXPECT_EQ(m_tiles.KeptCount(), 0);
    Request(kChartA, {});       // both released: one fits
    EXPECT_EQ(m_tiles.KeptCount(), 2);
    EXPECT_EQ(m_tiles.KeptBytes(), 2u * 16 * 16 * 4);
}

TEST_F(TileManagerTest, FreeMemoryGivesKeptTilesFirstThenTheNewestInUse)
{
    EXPECT_FALSE(m_tiles.FreeMemory(1)) << "nothing to free";
    Request(kChartA, {1, 2, 3});
    m_recorder.PumpUntilLoaded(1);
    Request(kChartB, {9});
    m_recorder.PumpUntilLoaded(2);
    Request(kChartB, {});       // tile 9 kept
    ASSERT_EQ(m_tiles.KeptCount(), 1);

    EXPECT_TRUE(m_tiles.FreeMemory(1));
    EXPECT_EQ(m_tiles.KeptCount(), 0) << "the kept tile went first";
    EXPECT_EQ(m_tiles.InUseBytes(), 3u * 16 * 16 * 4);

    EXPECT_TRUE(m_tiles.FreeMemory(1));
    // In-use tiles in list order 3, 2, 1 (loaded last to first): the newest
    // entry is tile 1.
    std::vector<CTileSlot> slots = Request(kChartA, {1, 2, 3});
    EXPECT_EQ(slots[0].Bitmap, nullptr);
    EXPECT_EQ(slots[0].NotLoaded, 1) << "drawn as the placeholder until reloaded";
    EXPECT_NE(slots[1].Bitmap, nullptr);
    EXPECT_NE(slots[2].Bitmap, nullptr);
    m_recorder.PumpUntilLoaded(3);
    slots = Request(kChartA, {1, 2, 3});
    EXPECT_NE(slots[0].Bitmap, nullptr) << "the reload replaced it";
    EXPECT_EQ(m_tiles.InUseCount(), 3);
}

TEST_F(TileManagerTest, ProgressComesInBatchesOfFifty)
{
    std::vector<uint32_t> tiles;
    for (uint32_t t = 0; t < 120; ++t) tiles.push_back(t);
    m_tiles.SetProgressWindow(m_recorder.Window());
    Request(kChartA, tiles);
    m_recorder.PumpUntilLoaded(2);
    PumpQueuedMessages();
    std::vector<std::pair<uintptr_t, intptr_t>> expected;
    for (int batch : {50, 50, 20})
        for (int done = 1; done <= batch; ++done) expected.emplace_back(done, batch);
    EXPECT_EQ(m_recorder.m_progress, expected);
    EXPECT_EQ(m_recorder.m_loadedMessages, 2) << "after 100 tiles and when the queue ran empty";
}

TEST_F(TileManagerTest, FailedLoadIsInUseWithoutBitmapAndReloadedWhenAskedAgain)
{
    m_loader.SetFailing(true);
    Request(kChartA, {5});
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(20);
    while (m_loader.Loaded().empty() && std::chrono::steady_clock::now() < deadline)
        std::this_thread::sleep_for(std::chrono::milliseconds(1));
    std::vector<CTileSlot> slots;
    for (;;) {
        slots = Request(kChartA, {5});
        if (slots[0].NotLoaded || std::chrono::steady_clock::now() > deadline) break;
    }
    EXPECT_EQ(slots[0].Bitmap, nullptr);
    EXPECT_EQ(slots[0].NotLoaded, 1);
    m_loader.SetFailing(false);
    while (slots[0].Bitmap == nullptr && std::chrono::steady_clock::now() < deadline) {
        PumpQueuedMessages();
        slots = Request(kChartA, {5});   // queues a reload unless one is pending
    }
    EXPECT_NE(slots[0].Bitmap, nullptr);
    EXPECT_EQ(m_tiles.InUseCount(), 1) << "the reload replaced the failed entry";
}

TEST_F(TileManagerTest, ChartDroppedWhileItsTileLoadsLeavesNothingBehind)
{
    m_loader.Hold();
    Request(kChartA, {1, 2});
    m_loader.WaitUntilLoading(2);
    m_tiles.DropChart(kChartA);
    EXPECT_EQ(m_tiles.PendingCount(), 0);
    m_loader.Release();
    Request(kChartB, {3});
    m_recorder.PumpUntilLoaded(1);
    CCriticalSectionLock lock(m_tiles.Lock());
    EXPECT_EQ(m_tiles.InUseCount(), 1) << "only chart B's tile";
    EXPECT_EQ(m_tiles.KeptCount(), 0);
}

// An allocation that fails inside RequestTiles calls the heap's out-of-memory
// callback on the drawing thread, which frees tile bitmaps. A bitmap already
// handed to this draw must survive it: ASan reports the read below as a use
// after free otherwise.
TEST_F(TileManagerTest, HandedOutBitmapsSurviveTheMemoryCallbackDuringTheRequest)
{
    Request(kChartA, {1});
    m_recorder.PumpUntilLoaded(1);

    auto freeTiles = [this](int32_t size) { return m_tiles.FreeMemory(uint32_t(size)) ? 1 : 0; };
    const CHeap::OutOfMemoryCallback previous = PrivateHeap().GetOutOfMemoryCallback();
    PrivateHeap().SetOutOfMemoryCallback(CHeap::OutOfMemoryCallback::To(freeTiles));

    // Slot 1 (tile 1, in use) is handled first and handed out; slot 0 (a new
    // tile) then needs a request record, whose allocation is refused.
    CTileSlot slots[2] = {{Key(2)}, {Key(1)}};
    const CStr fileName("c.mxj2");
    bool threw = false;
    {
        ScopedHeapRefusal refusal(1);
        try {
            m_tiles.RequestTiles(kChartA, fileName, slots, 2, kViewer, m_recorder.Window());
            m_tiles.Unlock();
        } catch (const std::bad_alloc&) {
            threw = true;
        } catch (const CException&) {
            threw = true;
        }
        EXPECT_EQ(refusal.Refused(), 1);
    }
    PrivateHeap().SetOutOfMemoryCallback(previous);
    EXPECT_TRUE(threw) << "nothing could be freed, so the allocation failed";
    ASSERT_NE(slots[1].Bitmap, nullptr);
    EXPECT_EQ(slots[1].Bitmap->Row(0)[0], 0xFF000001u);
    EXPECT_TRUE(m_tiles.Lock().TryEnter()) << "a failed request leaves the lock";
    m_tiles.Lock().Leave();

    // Outside a draw the same bitmap can be given back.
    EXPECT_TRUE(m_tiles.FreeMemory(1));
}

TEST_F(TileManagerTest, NightDimsEachTileOnceAndDayLoadsThemAgain)
{
    Request(kChartA, {1, 2});
    m_recorder.PumpUntilLoaded(1);
    Request(kChartA, {1});      // tile 2 kept
    ASSERT_EQ(m_tiles.KeptCount(), 1);

    ColourScheme->SetNightMode(true);
    ColourScheme->SetMode(CColourScheme::kModeNight);
    EXPECT_EQ(m_tiles.Placeholder().Row(0)[0], 0x307F7F7Fu) << "light squares at the dim factor";
    std::vector<CTileSlot> slots = Request(kChartA, {1, 2});
    ASSERT_NE(slots[0].Bitmap, nullptr);
    ASSERT_NE(slots[1].Bitmap, nullptr);
    EXPECT_EQ(slots[0].Bitmap->Row(0)[0], 0xFF000000u) << "0xFF000001 halved";
    slots = Request(kChartA, {1, 2});
    EXPECT_EQ(slots[0].Bitmap->Row(0)[0], 0xFF000000u) << "dimmed once, not per draw";

    ColourScheme->SetNightMode(false);
    ColourScheme->SetMode(CColourScheme::kModeDay);
    EXPECT_EQ(m_tiles.InUseCount(), 0) << "every dimmed tile is dropped";
    EXPECT_EQ(m_tiles.KeptCount(), 0);
    EXPECT_EQ(m_tiles.Placeholder().Row(0)[0], 0x30FFFFFFu);
    Request(kChartA, {1, 2});
    m_recorder.PumpUntilLoaded(2);
    slots = Request(kChartA, {1, 2});
    ASSERT_NE(slots[0].Bitmap, nullptr);
    EXPECT_EQ(slots[0].Bitmap->Row(0)[0], 0xFF000001u) << "loaded again, undimmed";
}

TEST_F(TileManagerTest, PlaceholderIsATranslucentCheckerboard)
{
    const CBmp32& placeholder = m_tiles.Placeholder();
    ASSERT_EQ(placeholder.Width(), 6);
    ASSERT_EQ(placeholder.Height(), 6);
    EXPECT_EQ(placeholder.Row(0)[0], 0x30FFFFFFu);
    EXPECT_EQ(placeholder.Row(0)[1], 0x30000000u);
    EXPECT_EQ(placeholder.Row(5)[4], 0x30000000u);
    EXPECT_EQ(placeholder.Row(5)[5], 0x30FFFFFFu);
}

} // namespace

// QvTileManager.h: loads chart tiles in the background and caches them
// within a byte budget.
//
// A viewer that draws a chart tells the manager which tiles it wants now
// (RequestTiles); the manager hands back at once the tiles it holds and
// queues the others for its worker thread "Tile manager", which reads and
// decodes each into a CBmp32 of its own. The worker talks to the windows only
// by posted messages:
//   0x2700 (0, 0)                   to every window that asked for tiles, when
//                                   the queue has run empty or after every
//                                   100 loaded tiles;
//   0x2701 (done in batch, batch)   to the progress window after each tile
//                                   (batches of at most 50 requests).
// Tiles no viewer wants any more are kept while the budget (10 MiB) allows
// and evicted oldest first. FreeMemory, called by the heap's and the
// bitmaps' out-of-memory callbacks on either thread, gives kept tiles back
// first, then the bitmaps of tiles in use (drawn as the placeholder until
// reloaded) -- never one handed out to a draw that is still running.
//
// Lock: one re-entrant critical section guards all state. RequestTiles
// returns with it held; the caller draws with the bitmaps handed back and
// then calls Unlock. The worker never holds it while it reads or decodes.
#pragma once

#include "QvLibC/Base/QvCriticalSection.h"
#include "QvLibC/Base/QvPtrList.h"
#include "QvLibC/Base/QvStr.h"
#include "QvLibC/Base/QvThread.h"
#include "QvLibC/Graphics/QvBmp32.h"
#include "QvLibC/MXJ2/QvMXJ2TileDecoder.h"
#include "QvLibC/MXJ2/QvMXJ2TileKey.h"
#include "QvLibC/MXJ2/QvTileRequest.h"
#include "platform/WindowHandle.h"

#include <condition_variable>
#include <cstdint>
#include <mutex>
#include <vector>

class CColourScheme;
class CMXJ2Chart;

// Messages the worker posts.
constexpr uint32_t kMessageTilesLoaded = 0x2700;
constexpr uint32_t kMessageTileProgress = 0x2701;

// One wanted tile in the array a chart's drawing hands to RequestTiles.
struct CTileSlot {
    MXJ2TileKey Key;
    CBmp32* Bitmap = nullptr;       // filled for a tile the manager holds; valid until Unlock
    uint8_t NotLoaded = 0;          // 1: in use but without bitmap (draw the placeholder)
    uint8_t AllTransparent = 0;
    uint8_t AllOpaque = 0;
};

class CTileManager : public CThread {
public:
    static constexpr uint32_t kDefaultCacheLimit = 0xA00000;    // bytes
    static constexpr int32_t kNotifyThreshold = 100;            // tiles between 0x2700 messages
    static constexpr int32_t kMaxBatch = 50;                    // tiles per progress batch

    // Starts the worker; the completion callback is the creator's (called on
    // the creator's thread when the worker ends with an error).
    explicit CTileManager(CThread::CompletionCallback completion = {});
    // Stops the worker and deletes every tile.
    ~CTileManager() override;
    CTileManager(const CTileManager&) = delete;
    CTileManager& operator=(const CTileManager&) = delete;

    void SetProgressWindow(platform::WindowHandle window);

    // Makes the manager's state for (chart, viewer bit) match the n slots and
    // fills bitmap and flags of the slots whose tiles it holds. Returns with
    // the lock held (also for n = 0, which releases every tile of the chart
    // for that viewer): call Unlock when the bitmaps have been drawn. Should
    // it throw, the lock has been left.
    void RequestTiles(const CMXJ2Chart* chart, const CStr& fileName, CTileSlot* slots, int32_t n,
                      uint16_t viewerBit, platform::WindowHandle requester);
    void Unlock();

    // Gives back at least `wanted` bytes if it can; true when anything was freed.
    bool FreeMemory(uint32_t wanted);
    // Forgets a chart that is being deleted: its tile being loaded is thrown
    // away, and its kept, queued and in-use tiles are deleted, so that a new
    // chart at the same address can never be handed this one's tiles.
    void DropChart(const CMXJ2Chart* chart);
    // Colour-scheme mode callback (mode 1 day, 2 night).
    void OnColourModeChanged(int32_t mode);

    void Execute(int32_t& error) override;
    void Terminate() override;

    // What the worker calls to read and decode a tile: LoadMXJ2Tile unless a
    // test puts its own loader in (to hold the worker inside a load, or to
    // make tiles without files). Set it before the first request.
    using TileLoader = std::unique_ptr<CBmp32> (*)(void* context, const CStr& fileName, const MXJ2TileKey& key,
                                                   uint8_t& allTransparent, uint8_t& allOpaque);
    void SetTileLoader(TileLoader loader, void* context);

    // 6 x 6 translucent checkerboard drawn where a tile in use lost its bitmap.
    const CBmp32& Placeholder() const { return m_placeholder; }
    CBmp32& Placeholder() { return m_placeholder; }

    // For tests and the memory figures (take the lock for a consistent view).
    uint32_t CacheLimit() const { return m_cacheLimit; }
    void SetCacheLimit(uint32_t bytes);
    uint32_t KeptBytes() const { return m_keptBytes; }
    uint32_t InUseBytes() const { return m_inUseBytes; }
    int32_t KeptCount() const { return m_kept.Count(); }
    int32_t PendingCount() const { return m_pending.Count(); }
    int32_t InUseCount() const { return m_inUse.Count(); }
    // A request waits or the worker is loading one. Once it is false, every
    // 0x2700 for what was loaded has been posted.
    bool Busy() const { return m_loading || m_pending.Count() > 0; }
    CCriticalSection& Lock() { return m_lock; }

private:
    using RequestList = CPtrList<CTileRequest>;

    // All under the lock.
    void ReleaseTile(CTileRequest* entry);
    bool MakeRoom(uint32_t bytes);
    void DropAllTiles();
    void DropInUseAt(int32_t index);
    void CancelReloadOf(CTileRequest* entry);
    CTileRequest* TakeKeptAt(int32_t index);
    CTileRequest* TakeInUseAt(int32_t index);
    void AppendInUse(CTileRequest* entry);
    void AppendKept(CTileRequest* entry);
    void DeleteKeptAt(int32_t index);
    void FillPlaceholder();
    void DimForHandOut(CTileRequest& entry);
    void HandOut(CTileRequest& entry, CTileSlot& slot);
    void QueueRequest(CTileRequest* request);

    void RequestTilesLocked(const CMXJ2Chart* chart, const CStr& fileName, CTileSlot* slots, int32_t n,
                            uint16_t viewerBit, platform::WindowHandle requester);
    bool TakeNextRequest(int32_t& batchSize, int32_t& batchDone, TileLoader& loader, void*& loaderContext);
    void FinishCurrent(std::unique_ptr<CBmp32> bitmap, uint8_t flags, int32_t& batchSize, int32_t& batchDone,
                       int32_t& loadedSinceNotify);
    void WaitForWork();
    void WakeWorker();

    // The colour scheme's listener.
    void ColourModeCallback(CColourScheme& scheme, int32_t mode);

    CBmp32 m_placeholder;
    bool m_morePending = false;
    bool m_loading = false;
    std::vector<platform::WindowHandle> m_notify;
    CCriticalSection m_lock;
    uint32_t m_keptBytes = 0;
    uint32_t m_cacheLimit = kDefaultCacheLimit;
    uint32_t m_inUseBytes = 0;
    platform::WindowHandle m_progressWindow = platform::WindowHandle::None;
    CTileRequest* m_current = nullptr;      // owned while the worker handles it
    RequestList m_kept{ListOrder::Unsorted, nullptr, 1, ListOwnership::Owns, ListDuplicates::Allow};
    RequestList m_pending{ListOrder::Unsorted, nullptr, 1, ListOwnership::Owns, ListDuplicates::Allow};
    RequestList m_inUse{ListOrder::Unsorted, nullptr, 1, ListOwnership::Owns, ListDuplicates::Allow};
    // A draw runs from RequestTiles to Unlock; bitmaps handed out in it are
    // pinned (their PinnedInDraw is this draw's number), so an out-of-memory
    // callback on the drawing thread cannot free them under the draw.
    uint32_t m_drawNumber = 0;
    bool m_drawing = false;
    uint32_t m_workerThreadId = 0;
    TileLoader m_loader = nullptr;
    void* m_loaderContext = nullptr;

    std::mutex m_wakeMutex;
    std::condition_variable m_wakeCondition;
    bool m_wakeRequested = false;
};

// Reads and decodes one tile into a new bitmap of the key's size; null when
// the file cannot be opened or read, the stored length is 0 or above the
// decoder's limit (checked before anything is allocated), the file is
// shorter than the key says, or the data is malformed.
std::unique_ptr<CBmp32> LoadMXJ2Tile(const CStr& fileName, const MXJ2TileKey& key, uint8_t& allTransparent,
                                     uint8_t& allOpaque);
// The same with the worker's reusable buffers.
std::unique_ptr<CBmp32> LoadMXJ2Tile(const CStr& fileName, const MXJ2TileKey& key, uint8_t& allTransparent,
                                     uint8_t& allOpaque, CMXJ2TileDecodeBuffers& buffers,
                                     std::vector<uint8_t>& storedBytes);

// Every live tile manager, last created first: DropChart(chart). The chart
// object's destructor calls it.
void DropChartFromTileManagers(const CMXJ2Chart* chart);

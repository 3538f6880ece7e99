// Sections: the list of tile managers; tile requests; construction; what
// the user-interface thread calls (RequestTiles, FreeMemory, DropChart,
// colour modes); list bookkeeping under the lock; the worker; the loader.
#include "QvLibC/MXJ2/QvTileManager.h"

#include "QvLibC/Base/QvErrors.h"
#include "QvLibC/Base/QvException.h"
#include "QvLibC/Base/QvFileMode.h"
#include "QvLibC/Graphics/QvColourScheme.h"
#include "QvLibC/MXJ2/QvMXJ2Constants.h"
#include "platform/Files.h"
#include "platform/MessageQueue.h"
#include "platform/Threads.h"

#include <algorithm>
#include <memory>

namespace {

// -- the list of tile managers --------------------------------------------------
// Managers are made and deleted on the user-interface thread, and charts
// (which walk the list) too, so the list needs no lock of its own.
std::vector<CTileManager*>& TileManagers()
{
    // A function-local static is built on the first call, so the list exists before the first
    // manager registers itself, whatever the order in which other globals are set up.
    static std::vector<CTileManager*> managers;
    return managers;
}

void PostTo(platform::WindowHandle window, uint32_t message, uintptr_t wParam, intptr_t lParam)
{
    platform::PostMessage(window, message, wParam, lParam);   // a window gone meanwhile is no error
}

} // namespace

// DropChart takes the lock of its own manager, so the managers are locked one after another and
// never together. The list itself does not change during the walk.
void DropChartFromTileManagers(const CMXJ2Chart* chart)
{
    std::vector<CTileManager*>& managers = TileManagers();
    for (auto manager = managers.rbegin(); manager != managers.rend(); ++manager) (*manager)->DropChart(chart);
}

// -- tile requests -------------------------------------------------------------------

CTileRequest::CTileRequest(const CMXJ2Chart* chart, const CStr& fileName, const MXJ2TileKey& key,
                           uint16_t viewerBits, platform::WindowHandle requester)
    : Chart(chart), Key(key), FileName(fileName), Requesters{requester},
      Size(uint32_t(key.width) * uint32_t(key.height) * 4u), ViewerBits(viewerBits)
{
}

void CTileRequest::AddRequester(platform::WindowHandle window)
{
    // A window is entered once however often it asks, so that it gets one message for the tile and
    // not one per draw.
    if (std::find(Requesters.begin(), Requesters.end(), window) == Requesters.end()) Requesters.push_back(window);
}

void CTileRequest::RemoveRequester(platform::WindowHandle window)
{
    Requesters.erase(std::remove(Requesters.begin(), Requesters.end(), window), Requesters.end());
}

// -- construction ----------------------------------------------------------------------

CTileManager::CTileManager(CThread::CompletionCallback completion)
    : CThread(nullptr, "Tile manager"), m_placeholder(6, 6, KeepDC::No)
{
    OnTerminate = completion;
    // Stored before Resume, because FreeMemory compares the calling thread with this number to
    // learn whether it runs inside a load.
    m_workerThreadId = ThreadId;
    TileManagers().push_back(this);
    FillPlaceholder();
    if (ColourScheme)
        ColourScheme->AddCallback(CColourScheme::ModeListener::Bind<&CTileManager::ColourModeCallback>(*this));
    Resume();
}

// The worker is stopped first: until it has ended it may still use m_current, the lists and the
// lock. Only then are the callback and the list entry taken away and the tile in hand deleted.
CTileManager::~CTileManager()
{
    TerminateAndWait(platform::kWaitForever);
    if (ColourScheme)
        ColourScheme->RemoveCallback(CColourScheme::ModeListener::Bind<&CTileManager::ColourModeCallback>(*this));
    std::vector<CTileManager*>& managers = TileManagers();
    managers.erase(std::remove(managers.begin(), managers.end(), this), managers.end());
    delete m_current;   // only set while the worker ran, which has ended
    m_current = nullptr;
    // The three owning lists delete their requests (and bitmaps) themselves.
}

void CTileManager::SetProgressWindow(platform::WindowHandle window)
{
    CCriticalSectionLock lock(m_lock);
    m_progressWindow = window;
}

void CTileManager::SetTileLoader(TileLoader loader, void* context)
{
    // Loader and context change under one lock, and TakeNextRequest copies both under the same
    // lock, so the worker cannot pair a new loader with an old context.
    CCriticalSectionLock lock(m_lock);
    m_loader = loader;
    m_loaderContext = context;
}

void CTileManager::SetCacheLimit(uint32_t bytes)
{
    CCriticalSectionLock lock(m_lock);
    // A lower limit evicts nothing at once. It takes effect the next time MakeRoom runs, when a
    // tile is released or a load is finished.
    m_cacheLimit = bytes;
}

// -- what the user-interface thread calls ----------------------------------------------

void CTileManager::RequestTiles(const CMXJ2Chart* chart, const CStr& fileName, CTileSlot* slots, int32_t n,
                                uint16_t viewerBit, platform::WindowHandle requester)
{
    m_lock.Enter();
    // A new number makes the pins of earlier draws stale: FreeMemory spares only entries whose
    // PinnedInDraw equals the current number, and only while m_drawing is set.
    ++m_drawNumber;
    m_drawing = true;
    try {
        RequestTilesLocked(chart, fileName, slots, n, viewerBit, requester);
    } catch (...) {
        // The caller will not call Unlock after an exception, so the draw is ended and the lock
        // left here.
        m_drawing = false;
        m_lock.Leave();
        throw;
    }
}

void CTileManager::Unlock()
{
    // Cleared while the lock is still held, since FreeMemory reads it under the lock on either
    // thread.
    m_drawing = false;
    m_lock.Leave();
}

// Works by mark and sweep. The first loop looks for each slot's tile in the load in hand, the
// queue, the tiles in use and the kept tiles, marks what it finds with kTileTouched, and queues
// what is nowhere. The loops after it take this viewer's bit off each unmarked entry of the chart
// and clear the marks for the next call. With ViewerBits 3 and viewerBit 1 an unmarked tile keeps
// bit 2 and stays; with ViewerBits 1 it falls to 0 and is released or deleted.
void CTileManager::RequestTilesLocked(const CMXJ2Chart* chart, const CStr& fileName, CTileSlot* slots, int32_t n,
                                      uint16_t viewerBit, platform::WindowHandle requester)
{
    // Slots are queued from last to first and the worker takes requests from the front, so for new
    // tiles A, B, C the queue is C, B, A and C is loaded first.
    for (int32_t s = n - 1; s >= 0; --s) {
        CTileSlot& slot = slots[s];
        const uint32_t tile = slot.Key.tileNumber;

        if (m_current && m_current->Is(chart, tile)) {
            m_current->AddRequester(requester);
            m_current->ViewerBits |= viewerBit;
            m_current->Set(kTileTouched);
            // For a reload the search goes on, because the entry it will replace is still in
            // m_inUse. That entry must be marked and handed out too, or the sweep below would take
            // this viewer's bit off it.
            if (!m_current->ReloadOf) continue;
        }

        bool found = false;
        for (int32_t i = m_pending.Count() - 1; i >= 0 && !found; --i) {
            CTileRequest* request = m_pending[i];
            if (!request->Is(chart, tile)) continue;
            request->AddRequester(requester);
            request->ViewerBits |= viewerBit;
            request->Set(kTileTouched);
            // As with the load in hand, a queued reload does not end the search: its old entry in
            // m_inUse has yet to be marked.
            found = request->ReloadOf == nullptr;
        }
        if (found) continue;

        for (int32_t i = m_inUse.Count() - 1; i >= 0 && !found; --i) {
            CTileRequest* entry = m_inUse[i];
            if (!entry->Is(chart, tile)) continue;
            found = true;
            entry->ViewerBits |= viewerBit;
            entry->Set(kTileTouched);
            if (!entry->Bitmap && !entry->ReloadedBy) {
                auto reload = std::make_unique<CTileRequest>(chart, fileName, slot.Key, viewerBit, requester);
                reload->Set(kTileTouched);
                reload->ReloadOf = entry;
                // The entry is linked to its reload only after queuing has worked. If the list
                // throws, the unique_ptr deletes the reload and the entry holds no pointer to it.
                QueueRequest(reload.get());
                entry->ReloadedBy = reload.release();
            }
            DimForHandOut(*entry);
            HandOut(*entry, slot);
        }
        if (found) continue;

        for (int32_t i = m_kept.Count() - 1; i >= 0 && !found; --i) {
            if (!m_kept[i]->Is(chart, tile)) continue;
            found = true;
            // Moving the entry shifts its bytes from m_keptBytes to m_inUseBytes. A kept tile has
            // no viewers left, so its bits are set to this one rather than added to.
            CTileRequest* entry = TakeKeptAt(i);
            AppendInUse(entry);
            entry->ViewerBits = viewerBit;
            entry->Set(kTileTouched);
            DimForHandOut(*entry);
            HandOut(*entry, slot);
        }
        if (found) continue;

        auto request = std::make_unique<CTileRequest>(chart, fileName, slot.Key, viewerBit, requester);
        request->Set(kTileTouched);
        QueueRequest(request.get());
        request.release();
    }

    if (m_current) {
        // The load in hand cannot be deleted here, since the worker reads its key and file name
        // without the lock. If no viewer is left, FinishCurrent offers the finished tile to the
        // cache instead.
        if (!m_current->Has(kTileTouched) && m_current->Chart == chart && (m_current->ViewerBits & viewerBit)) {
            m_current->RemoveRequester(requester);
            m_current->ViewerBits &= uint16_t(~viewerBit);
        }
        m_current->Clear(kTileTouched);
    }

    for (int32_t i = m_pending.Count() - 1; i >= 0; --i) {
        CTileRequest* request = m_pending[i];
        if (request->Has(kTileTouched) || request->Chart != chart || !(request->ViewerBits & viewerBit)) {
            request->Clear(kTileTouched);
            continue;
        }
        request->RemoveRequester(requester);
        request->ViewerBits &= uint16_t(~viewerBit);
        if (request->ViewerBits == 0) {
            // The old entry must forget a reload that is about to be deleted. Otherwise it would
            // hold a dangling pointer, and the test of ReloadedBy above would stop it from ever
            // being reloaded.
            if (request->ReloadOf) request->ReloadOf->ReloadedBy = nullptr;
            delete m_pending.Extract(i);
        }
    }

    // Runs from the back, because TakeInUseAt removes the element at i and moves only those behind
    // it, which have been seen already.
    for (int32_t i = m_inUse.Count() - 1; i >= 0; --i) {
        CTileRequest* entry = m_inUse[i];
        if (!entry->Has(kTileTouched) && entry->Chart == chart && (entry->ViewerBits & viewerBit)) {
            entry->ViewerBits &= uint16_t(~viewerBit);
            if (entry->ViewerBits == 0) ReleaseTile(TakeInUseAt(i));
        } else {
            entry->Clear(kTileTouched);
        }
    }
}

void CTileManager::HandOut(CTileRequest& entry, CTileSlot& slot)
{
    // The slot borrows the bitmap and the entry goes on owning it. The pin set below keeps
    // FreeMemory away from it until Unlock.
    slot.Bitmap = entry.Bitmap.get();
    slot.NotLoaded = entry.Bitmap ? 0 : 1;
    slot.AllTransparent = entry.Has(kTileAllTransparent) ? 1 : 0;
    slot.AllOpaque = entry.Has(kTileAllOpaque) ? 1 : 0;
    entry.PinnedInDraw = m_drawNumber;
}

void CTileManager::DimForHandOut(CTileRequest& entry)
{
    // The bitmap is changed in place, so the flag records that it has been through the scheme and
    // a tile drawn many times is not dimmed again at each draw.
    if (!entry.Bitmap || entry.Has(kTileDimmed)) return;
    if (ColourScheme) ColourScheme->DimBitmap(*entry.Bitmap);
    entry.Set(kTileDimmed);
}

// Kept tiles go first, from the front, until enough is freed. With 300000 bytes wanted and kept
// tiles of 256 x 256 x 4 = 262144 bytes, the first is not enough and a second goes too, which
// frees 524288. The lock is re-entrant, so the drawing thread can come here between RequestTiles
// and Unlock.
bool CTileManager::FreeMemory(uint32_t wanted)
{
    CCriticalSectionLock lock(m_lock);
    uint64_t freed = 0;
    while (m_kept.Count() > 0 && freed < wanted) {
        freed += m_kept[0]->Size;
        DeleteKeptAt(0);
    }
    // When the worker runs short of memory in the middle of a load, only kept tiles are given up;
    // the bitmaps of tiles in use are left alone.
    const bool workerIsLoading = platform::CurrentThreadId() == m_workerThreadId && m_loading;
    if (!workerIsLoading) {
        for (int32_t i = m_inUse.Count() - 1; i >= 0 && freed < wanted; --i) {
            CTileRequest* entry = m_inUse[i];
            if (entry->Size == 0) continue;
            // A bitmap handed to the draw that is running stays until Unlock.
            if (m_drawing && entry->PinnedInDraw == m_drawNumber) continue;
            freed += entry->Size;
            m_inUseBytes -= entry->Size;
            entry->Bitmap.reset();
            // The entry stays in the list without pixels. Its size becomes 0 so that TakeInUseAt
            // does not subtract the same bytes again; the next draw that wants the tile queues a
            // reload.
            entry->Size = 0;
        }
    }
    return freed > 0;
}

void CTileManager::DropChart(const CMXJ2Chart* chart)
{
    CCriticalSectionLock lock(m_lock);
    // Only marked, because the worker may be loading it outside the lock. FinishCurrent sees the
    // mark and throws the result away.
    if (m_current && m_current->Chart == chart) m_current->Set(kTileCancelled);
    for (int32_t i = m_kept.Count() - 1; i >= 0; --i) {
        if (m_kept[i]->Chart == chart) DeleteKeptAt(i);
    }
    // Queued requests and tiles still in use for the chart would otherwise
    // stay under its address, where a chart created later could meet them.
    for (int32_t i = m_pending.Count() - 1; i >= 0; --i) {
        CTileRequest* request = m_pending[i];
        if (request->Chart != chart) continue;
        if (request->ReloadOf) request->ReloadOf->ReloadedBy = nullptr;
        delete m_pending.Extract(i);
    }
    for (int32_t i = m_inUse.Count() - 1; i >= 0; --i) {
        if (m_inUse[i]->Chart == chart) DropInUseAt(i);
    }
}

void CTileManager::ColourModeCallback(CColourScheme&, int32_t mode)
{
    OnColourModeChanged(mode);
}

void CTileManager::OnColourModeChanged(int32_t mode)
{
    CCriticalSectionLock lock(m_lock);
    // Kept tiles that were never handed out carry no kTileDimmed, so their pixels are as loaded
    // and they survive the change. Tiles in use are dropped altogether and loaded anew when next
    // requested.
    if (mode == 0 || mode == 1) {
        for (int32_t i = m_kept.Count() - 1; i >= 0; --i) {
            if (m_kept[i]->Has(kTileDimmed)) DeleteKeptAt(i);
        }
        DropAllTiles();
    } else if (mode == 2) {
        for (CTileRequest* entry : m_kept) entry->Clear(kTileDimmed);
        for (CTileRequest* entry : m_inUse) entry->Clear(kTileDimmed);
    }
    FillPlaceholder();
}

// -- list bookkeeping (under the lock) ---------------------------------------------------

void CTileManager::QueueRequest(CTileRequest* request)
{
    m_pending.Add(request);   // may throw before the list holds it: the caller still owns it
    // Woken here rather than once at the end of the request, so that a
    // request that throws after queuing still leaves no tile waiting unseen.
    WakeWorker();
}

void CTileManager::AppendInUse(CTileRequest* entry)
{
    // Takes ownership from the first line: if Add throws, the guard deletes the entry. The bytes
    // are counted only once the list holds it.
    std::unique_ptr<CTileRequest> owner(entry);
    m_inUse.Add(entry);
    owner.release();
    m_inUseBytes += entry->Size;
}

void CTileManager::AppendKept(CTileRequest* entry)
{
    std::unique_ptr<CTileRequest> owner(entry);
    m_kept.Add(entry);
    owner.release();
    m_keptBytes += entry->Size;
}

CTileRequest* CTileManager::TakeKeptAt(int32_t index)
{
    CTileRequest* entry = m_kept.Extract(index);
    // The size subtracted must be the one added by AppendKept, so an entry's Size may not change
    // while it is in a list unless the total is corrected as well, as FreeMemory does for tiles in
    // use.
    m_keptBytes -= entry->Size;
    return entry;
}

CTileRequest* CTileManager::TakeInUseAt(int32_t index)
{
    CTileRequest* entry = m_inUse.Extract(index);
    m_inUseBytes -= entry->Size;
    return entry;
}

void CTileManager::DeleteKeptAt(int32_t index)
{
    delete TakeKeptAt(index);
}

// To be called before an entry is deleted, so that no reload is left pointing at it. A queued
// reload is deleted at once. One the worker has in hand is only marked and unlinked, and
// FinishCurrent then finds no ReloadOf to follow.
void CTileManager::CancelReloadOf(CTileRequest* entry)
{
    CTileRequest* reload = entry->ReloadedBy;
    if (!reload) return;
    entry->ReloadedBy = nullptr;
    if (reload == m_current) {
        reload->Set(kTileCancelled);
        reload->ReloadOf = nullptr;
        return;
    }
    const int32_t index = m_pending.IndexOf(reload);
    if (index >= 0) delete m_pending.Extract(index);
}

// The entry must already be out of its list, or MakeRoom would count its bytes twice. It goes to
// the kept tiles if it has pixels and fits the budget, and is deleted otherwise.
void CTileManager::ReleaseTile(CTileRequest* entry)
{
    if (entry->Bitmap && MakeRoom(entry->Size)) {
        AppendKept(entry);
        return;
    }
    CancelReloadOf(entry);
    delete entry;
}

bool CTileManager::MakeRoom(uint32_t bytes)
{
    // Summed in 64 bits so that the total cannot wrap. The default budget of 10485760 bytes holds
    // 40 tiles of 262144: with 38 in use, 2 kept and one more to fit, the oldest kept tile goes
    // and the answer is true. With 40 in use, every kept tile goes and the answer is still false.
    auto total = [&] { return uint64_t(m_inUseBytes) + m_keptBytes + bytes; };
    while (m_kept.Count() > 0 && total() > m_cacheLimit) DeleteKeptAt(0);
    return total() <= m_cacheLimit;
}

void CTileManager::DropInUseAt(int32_t index)
{
    CTileRequest* entry = TakeInUseAt(index);
    CancelReloadOf(entry);
    delete entry;
}

void CTileManager::DropAllTiles()
{
    // The load in hand is marked to be discarded. Queued first-time requests stay, as they have no
    // pixels yet; queued reloads go with the entries they were to replace.
    if (m_current) m_current->Set(kTileCancelled);
    for (int32_t i = m_inUse.Count() - 1; i >= 0; --i) DropInUseAt(i);
}

void CTileManager::FillPlaceholder()
{
    uint32_t light = 0x30FFFFFF;
    if (ColourScheme && ColourScheme->NightMode()) {
        // Scales white by the dim factor: a factor of 128 gives 128 * 255 >> 8 = 127, so the light
        // squares become 0x307F7F7F.
        const uint32_t level = (ColourScheme->DimFactor() * 255u) >> 8;
        light = 0x30000000u | (level << 16) | (level << 8) | level;
    }
    const uint32_t dark = 0x30000000;
    for (int32_t row = 0; row < m_placeholder.Height(); ++row) {
        uint32_t* pixels = m_placeholder.Row(row);
        for (int32_t column = 0; column < m_placeholder.Width(); ++column) {
            pixels[column] = (row + column) % 2 == 0 ? light : dark;
        }
    }
}

// -- the worker ------------------------------------------------------------------------------

void CTileManager::Terminate()
{
    CThread::Terminate();
    // An idle worker waits without time-limit, so it has to be woken to get back to the check of
    // Terminated in Execute.
    WakeWorker();
}

void CTileManager::WakeWorker()
{
    {
        std::lock_guard<std::mutex> guard(m_wakeMutex);
        // The flag remembers a wake-up that comes after the worker found the queue empty but
        // before it waits; a bare notify would be lost then. Several wake-ups may merge into one,
        // since the worker empties the queue before it waits again.
        m_wakeRequested = true;
    }
    m_wakeCondition.notify_one();
}

void CTileManager::WaitForWork()
{
    // No time-out: every request queued wakes the worker (QueueRequest), and
    // so does Terminate, so an idle manager costs no wake-up at all.
    std::unique_lock<std::mutex> guard(m_wakeMutex);
    m_wakeCondition.wait(guard, [this] { return m_wakeRequested || Terminated.load(); });
    m_wakeRequested = false;
}

bool CTileManager::TakeNextRequest(int32_t& batchSize, int32_t& batchDone, TileLoader& loader, void*& loaderContext)
{
    CCriticalSectionLock lock(m_lock);
    if (m_pending.Count() == 0) return false;
    if (batchSize == 0 || batchDone == batchSize) {
        // The batch size is fixed when a batch starts and includes the request about to be taken.
        // With 120 requests waiting, none added or withdrawn and a progress window set, the
        // batches are 50, 50 and 20.
        batchSize = std::min(m_pending.Count(), kMaxBatch);
        batchDone = 0;
    }
    // From here the request is in no list and belongs to m_current until FinishCurrent takes it
    // over.
    m_current = m_pending.Extract(0);
    loader = m_loader;
    loaderContext = m_loaderContext;
    m_morePending = true;
    m_loading = true;
    return true;
}

void CTileManager::Execute(int32_t& error)
{
    error = 0;
    int32_t batchSize = 0;
    int32_t batchDone = 0;
    int32_t loadedSinceNotify = 0;
    // Both buffers live as long as the worker, so their memory can be used again from tile to
    // tile.
    CMXJ2TileDecodeBuffers buffers;
    std::vector<uint8_t> storedBytes;
    while (!Terminated) {
        TileLoader loader = nullptr;
        void* loaderContext = nullptr;
        if (!TakeNextRequest(batchSize, batchDone, loader, loaderContext)) {
            WaitForWork();
            continue;
        }
        // m_current's key and file name, and the loader, are only written
        // under the lock before the request reached this thread.
        uint8_t allTransparent = 0;
        uint8_t allOpaque = 0;
        std::unique_ptr<CBmp32> bitmap =
            loader ? loader(loaderContext, m_current->FileName, m_current->Key, allTransparent, allOpaque)
                     : LoadMXJ2Tile(m_current->FileName, m_current->Key, allTransparent, allOpaque, buffers,
                                    storedBytes);
        // Passed on separately instead of being set in m_current here, because the other thread
        // may change the request's Flags under the lock, which this thread does not hold now.
        const uint8_t flags =
            uint8_t((allTransparent ? kTileAllTransparent : 0) | (allOpaque ? kTileAllOpaque : 0));
        FinishCurrent(std::move(bitmap), flags, batchSize, batchDone, loadedSinceNotify);
    }
}

void CTileManager::FinishCurrent(std::unique_ptr<CBmp32> bitmap, uint8_t flags, int32_t& batchSize,
                                 int32_t& batchDone, int32_t& loadedSinceNotify)
{
    CCriticalSectionLock lock(m_lock);
    m_loading = false;
    // Takes over the request, so every branch below that does not release it deletes it on return.
    std::unique_ptr<CTileRequest> current(m_current);
    m_current = nullptr;

    if (current->Has(kTileCancelled)) {
        if (current->ReloadOf) current->ReloadOf->ReloadedBy = nullptr;
    } else if (current->ReloadOf && !bitmap) {
        current->ReloadOf->ReloadedBy = nullptr;
    } else {
        // A first load that failed still becomes an entry, with size 0, so that slots asking for
        // it get NotLoaded and a reload is queued.
        if (!bitmap) current->Size = 0;
        current->Bitmap = std::move(bitmap);
        current->Flags = uint8_t((current->Flags & ~(kTileAllTransparent | kTileAllOpaque)) | flags);
        if (current->ViewerBits == 0) {
            current->Requesters.clear();
            if (current->ReloadOf) current->ReloadOf->ReloadedBy = nullptr;
            current->ReloadOf = nullptr;
            ReleaseTile(current.release());
        } else {
            if (CTileRequest* replaced = current->ReloadOf) {
                // Unlinked first, so that DropInUseAt finds no reload to cancel when it deletes
                // the entry this tile replaces.
                replaced->ReloadedBy = nullptr;
                const int32_t index = m_inUse.IndexOf(replaced);
                if (index >= 0) DropInUseAt(index);
                current->ReloadOf = nullptr;
            }
            MakeRoom(current->Size);   // tiles in use are never refused
            // A window waiting for several tiles is listed once. Both this loop and the posting
            // loop run backwards, so requesters A, B of a single tile are stored as B, A and
            // posted to as A, B.
            for (auto window = current->Requesters.rbegin(); window != current->Requesters.rend(); ++window) {
                if (std::find(m_notify.begin(), m_notify.end(), *window) == m_notify.end()) {
                    m_notify.push_back(*window);
                }
            }
            current->Requesters.clear();
            AppendInUse(current.release());
        }
    }

    // Counts every finished request, cancelled and failed ones included, and goes back to 0 only
    // when a message has been posted.
    ++loadedSinceNotify;
    m_morePending = m_pending.Count() > 0;
    if (!m_morePending || loadedSinceNotify >= kNotifyThreshold) {
        if (!m_notify.empty()) {
            for (auto window = m_notify.rbegin(); window != m_notify.rend(); ++window) {
                PostTo(*window, kMessageTilesLoaded, 0, 0);
            }
            loadedSinceNotify = 0;
        }
        m_notify.clear();
    }
    if (m_progressWindow != platform::WindowHandle::None) {
        // An empty queue completes the batch even if requests were withdrawn: when the queue runs
        // dry after 30 of 50, the window is sent 50 of 50 and not left at 30.
        batchDone = m_morePending ? batchDone + 1 : batchSize;
        PostTo(m_progressWindow, kMessageTileProgress, uintptr_t(batchDone), intptr_t(batchSize));
        if (batchDone == batchSize) batchSize = 0;
    }
}

// -- the loader ------------------------------------------------------------------------------

namespace {

// The tile's file, closed on every way out of the loader.
struct TileFile {
    explicit TileFile(platform::FileHandle opened) : handle(opened) {}
    // A copy would close the same handle a second time.
    TileFile(const TileFile&) = delete;
    TileFile& operator=(const TileFile&) = delete;
    ~TileFile()
    {
        if (handle != platform::kInvalidFileHandle) platform::FileClose(handle);
    }

    const platform::FileHandle handle;
};

} // namespace

std::unique_ptr<CBmp32> LoadMXJ2Tile(const CStr& fileName, const MXJ2TileKey& key, uint8_t& allTransparent,
                                     uint8_t& allOpaque, CMXJ2TileDecodeBuffers& buffers,
                                     std::vector<uint8_t>& storedBytes)
{
    // Cleared first, so that each early return leaves both flags at 0.
    allTransparent = 0;
    allOpaque = 0;
    if (key.storedLength == 0 || key.storedLength > kMXJ2MaxStoredTileBytes) return nullptr;
    // Checked before the bitmap is made, which bounds it to 256 x 256 x 4 = 262144 bytes.
    if (key.width < 1 || key.width > 256 || key.height < 1 || key.height > 256) return nullptr;
    try {
        // Open, one read at the tile's offset, close: the fewest calls into
        // the kernel (no file stream measuring the file and seeking).
        int32_t error = ErrNone;
        FileOpenMode mode;
        const TileFile file{OpenFileInMode(fileName, kFileModeReadShareRead, mode, error)};
        if (error != ErrNone) return nullptr;
        storedBytes.resize(key.storedLength);
        uint32_t read = 0;
        // A short read counts as failure: if the key says 5000 bytes and only 3000 arrive, the
        // tile is not decoded.
        if (platform::FileReadAt(file.handle, int64_t(key.offset), storedBytes.data(), key.storedLength, read) !=
                platform::kErrorNone ||
            read != key.storedLength)
            return nullptr;
        // Unset: a decode that succeeds writes every pixel, and a failed
        // one throws the bitmap away.
        auto bitmap = std::make_unique<CBmp32>(key.width, key.height, KeepDC::No, CBmp32::UnsetPixels{});
        // The decoder gets only the address of the first row and the size, so the bitmap's rows
        // must lie in memory the way it writes them.
        const MXJ2TileDecodeResult decoded =
            DecodeMXJ2Tile(buffers, bitmap->Row(0), key.width, key.height, storedBytes.data(), key.storedLength);
        if (decoded.error != ErrNone) return nullptr;
        allTransparent = decoded.allTransparent;
        allOpaque = decoded.allOpaque;
        return bitmap;
    } catch (...) {
        // Out of memory, or a file that vanished under us: the tile stays
        // unloadable and is asked for again at the next draw.
        allTransparent = 0;
        allOpaque = 0;
        return nullptr;
    }
}

std::unique_ptr<CBmp32> LoadMXJ2Tile(const CStr& fileName, const MXJ2TileKey& key, uint8_t& allTransparent,
                                     uint8_t& allOpaque)
{
    // Buffers made for this call alone, so the function shares no state with the worker.
    CMXJ2TileDecodeBuffers buffers;
    std::vector<uint8_t> storedBytes;
    return LoadMXJ2Tile(fileName, key, allTransparent, allOpaque, buffers, storedBytes);
}

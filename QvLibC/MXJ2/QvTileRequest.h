// QvTileRequest.h: one chart tile at the tile manager: the same record is a
// queued request, the tile the worker loads, a tile in use and a kept tile.
//
// A request is identified by (chart, tile number); the chart pointer is an
// identity only and is never dereferenced. Every field is guarded by the
// tile manager's lock.
#pragma once

#include "QvLibC/Base/QvObject.h"
#include "QvLibC/Base/QvStr.h"
#include "QvLibC/Graphics/QvBmp32.h"
#include "QvLibC/MXJ2/QvMXJ2TileKey.h"
#include "platform/WindowHandle.h"

#include <cstdint>
#include <memory>
#include <vector>

class CMXJ2Chart;

// Flags of a tile request.
constexpr uint8_t kTileAllTransparent = 0x02;   // from the decoder
constexpr uint8_t kTileAllOpaque = 0x04;        // from the decoder
constexpr uint8_t kTileCancelled = 0x08;        // the worker throws the result away
constexpr uint8_t kTileDimmed = 0x10;           // dimmed since the last colour-mode change
constexpr uint8_t kTileTouched = 0x20;          // lives only inside one RequestTiles

class CTileRequest : public CObject {
public:
    // Bitmap null, flags 0, the one requester, size width x height x 4 bytes.
    CTileRequest(const CMXJ2Chart* chart, const CStr& fileName, const MXJ2TileKey& key, uint16_t viewerBits,
                 platform::WindowHandle requester);
    CTileRequest(const CTileRequest&) = delete;
    CTileRequest& operator=(const CTileRequest&) = delete;

    bool Is(const CMXJ2Chart* chart, uint32_t tileNumber) const
    {
        return Chart == chart && Key.tileNumber == tileNumber;
    }
    bool Has(uint8_t flag) const { return (Flags & flag) != 0; }
    void Set(uint8_t flag) { Flags |= flag; }
    void Clear(uint8_t flag) { Flags &= uint8_t(~flag); }

    void AddRequester(platform::WindowHandle window);
    void RemoveRequester(platform::WindowHandle window);

    std::unique_ptr<CBmp32> Bitmap;
    const CMXJ2Chart* Chart;
    MXJ2TileKey Key;
    CStr FileName;
    uint8_t Flags = 0;
    std::vector<platform::WindowHandle> Requesters;   // each at most once
    uint32_t Size;                          // bytes; 0 when loading failed or the bitmap was taken
    uint16_t ViewerBits;
    CTileRequest* ReloadOf = nullptr;       // the in-use tile without bitmap this request reloads
    CTileRequest* ReloadedBy = nullptr;     // the pending reload of this in-use tile
    uint32_t PinnedInDraw = 0;              // the draw that holds this tile's bitmap (see CTileManager)
};

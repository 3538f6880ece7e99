// QvNMEA0183Transfer.h: the transfer of a generic NMEA 0183 unit (device
// brands 1, 3, 5 and 6). Its connect sends nothing and waits for nothing: it
// fills in the capabilities of the brand and model and is done at once.
//
// Capabilities (in the transfer base): TextRule1 and CountLimits are the
// route capabilities (route name; lowest and highest route number, -1 when
// routes are not numbered; most points in a route, 0 without routes);
// TextRule2 and TextRule3 the waypoint capabilities (name and comment).
// Mask bits: 0x01 and 0x10 routes, 0x02 tracks, 0x04 and 0x40 waypoints,
// 0x08 and 0x80 proximity waypoints, 0x100 position data stream.
//
// User-interface thread only.
#pragma once

#include "QvLibC/Base/QvStr.h"
#include "QvLibC/NavMsg/NMEA/QvNMEATransfer.h"

#include <cstdint>
#include <memory>

class CNMEA0183Transfer : public CNMEATransfer {
public:
    explicit CNMEA0183Transfer(CNavMsgDevice* device);

    // Fills the capability mask and records by the device's brand and model
    // and sets done. Throws for a brand other than 1, 3, 5 and 6.
    void ConnectToDevice(bool& done) override;

    // ---- upload (WPL, then RTE; one sentence every 250 ms, nothing answers)
    // Progress totals: one step per waypoint and per RTE sentence (brand 1:
    // 7 names a sentence; brand 5: 4 sentences a route). Throws, before
    // anything is sent, for what the brand cannot take: waypoints for brands
    // other than 1, 5 and 6, routes for brands other than 1 and 5.
    void InitUploadProgress() override;
    // The timer paces an upload: handled, then the next step.
    void HandleTimeout(bool& handled) override;
    void SendNextWaypoint() override;
    void SendNextRouteItem() override;
    void EndUpload() override;

    // ---- download (WPL and RTE as they arrive; no end of its own)
    // Throws for a brand whose names it cannot split (other than 1, 5, 6).
    void StartDownload() override;
    // While a download runs every sentence is taken (none reaches the
    // devices); WPL and RTE without flags are received.
    bool HandlePacket(const CNMEAPacket& packet) override;

    // A received name field split by the brand's layout (name, separator,
    // comment width); the comment takes at most its width.
    void SplitWaypointAndComment(const CStr& text, CStr& name, CStr& comment) const;
    // The name field sent for a waypoint, by brand and model.
    CStr ComposeWaypointName(const INavMsgWaypoint& waypoint) const;

    // The route id of the first sentence of the route being received.
    CStr ReceivedRouteId;
    // 0 idle; 1 an RTE sentence was sent; 2 a WPL sentence was sent; 3
    // download waiting for waypoints; 4 for waypoints or routes; 5 inside a
    // route.
    int32_t SubState = 0;

protected:
    // The caller ends a generic download; what was complete stays.
    bool DownloadIsAllOrNothing() const override { return false; }

private:
    void SendWPL();
    void SendRTE();
    void SendAndCount(CNMEAPacket& packet, int32_t subState);
    bool ReceiveWPL(const CNMEAPacket& packet, bool& cancelled);
    bool ReceiveRTE(const CNMEAPacket& packet, bool& complete, bool& cancelled);
    bool AppendRouteNames(const CNMEAPacket& packet, int32_t count);
    int32_t Brand() const;
    int32_t Model() const;
};

// Character maps of the NMEA units (entry c: the character sent for c, 0
// where c is not allowed).
enum class NMEACharacterMap : int32_t {
    Printable,          // 32..126 without ! $ * , \ ^ ~; letters keep their case
    UpperSpaceDash,     // space, "-", digits, capitals; small letters become capitals
    UpperAlphanumeric,  // digits and capitals; small letters become capitals
    Digits,             // digits only
    FurunoName,         // "-", digits, capitals; small letters become capitals
    FurunoText1,        // space & ( ) + - / digits = ? capitals _; small letters become capitals
    FurunoText2,        // space # & ' digits capitals _; small letters become capitals
    MagellanName,       // space, digits, capitals; small letters become capitals
    MagellanText,       // space # % & ' ( ) + - . / digits : < = > @, letters keep their case
};
CNavMsgTextRule MakeNMEATextRule(int32_t maxLength, NMEACharacterMap map);

// Makes CNMEAProtocol create CNMEA0183Transfer for the generic brands.
void RegisterNMEA0183Transfer();

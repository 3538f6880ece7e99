// QvNavMsgTransfer.h: the base of every exchange with an instrument that
// runs over a device's protocol as a timed state machine: the connection
// handshake that opens a device (kind 1), an upload (2) or a download (3).
//
// The protocol makes the concrete transfer (TransferCreate) and keeps it in
// its list of running transfers until Finish, which hands the result back
// to the protocol and, for a connect, to the device, then removes and
// deletes the transfer. The timer (1000 ms, disabled at first) paces a
// transfer; an expiry its kind does not handle ends it with ErrTimeout.
//
// Result codes: 0 success, ErrCancelled (2), ErrTimeout (3), ErrNavInvalidData,
// ErrNavDataRejected and the codes of the operations a transfer calls.
// Progress classes: 0 none, 1 request sent, 2 waypoints, 3 routes, 4 tracks,
// 5 finished successfully. User-interface thread only.
#pragma once

#include "QvLibC/Base/QvObject.h"
#include "QvLibC/Base/QvScaledValue.h"
#include "QvLibC/Base/QvStringList.h"
#include "QvLibC/Base/QvTimer.h"
#include "QvLibC/NavMsg/QvNavMsgTransferData.h"

#include <array>
#include <cstdint>
#include <vector>

class CNavMsgDevice;
class CNavMsgProtocol;
class CNMEAPacket;

constexpr int32_t kNavMsgTransferConnect = 1;
constexpr int32_t kNavMsgTransferUpload = 2;
constexpr int32_t kNavMsgTransferDownload = 3;

// How a unit takes a text: at most MaxLength characters; Map[c] is sent in
// place of the 7-bit character c, 0 where c may not be sent at all.
struct CNavMsgTextRule {
    uint32_t MaxLength = 0xFFFFFFFF;
    std::array<uint8_t, 128> Map{};
};

struct CNavMsgTransferProgress {
    int32_t Result = 0;
    int32_t ProgressClass = 0;
    int32_t StepsDone = -1;
    int32_t StepsTotal = -1;
    int32_t ItemsDone = -1;
    int32_t ItemsTotal = -1;
    int32_t Waypoints = -1;
    int32_t Routes = -1;
    int32_t RoutePoints = -1;
    int32_t Tracks = -1;
    int32_t TrackPoints = -1;
    // Texts an upload cut so that their sentence keeps the 82-character
    // limit of NMEA 0183 (names, comments, route names), counted per text.
    int32_t TextsShortened = 0;
};

class CNavMsgTransfer : public CObject {
public:
    // Keeps the device and its host's protocol; the timer is built disabled.
    explicit CNavMsgTransfer(CNavMsgDevice* device);
    ~CNavMsgTransfer() override;
    CNavMsgTransfer(const CNavMsgTransfer&) = delete;
    CNavMsgTransfer& operator=(const CNavMsgTransfer&) = delete;

    // ---- the kinds' hooks (the base behaviour in brackets)
    // Starts the handshake; done: finished at once [done].
    virtual void ConnectToDevice(bool& done);
    virtual void OnRouteEnded();              // [nothing]
    virtual void AbortTransfer();             // [nothing]
    virtual void StartDownload();             // [nothing]
    virtual void InitUploadProgress();        // [nothing]
    // The timer expired [not handled: Finish(ErrTimeout)].
    virtual void HandleTimeout(bool& handled);
    virtual void SendNextProximityWaypoint(); // [nothing]
    virtual void SendNextRouteItem();         // [nothing]
    virtual void SendNextTrackItem();         // [nothing]
    virtual void SendNextWaypoint();          // [nothing]
    virtual void EndUpload();                 // [nothing]
    virtual void PrepareDevice(bool& done);   // [done]
    // A verified sentence, offered before the devices see it; true consumes
    // it. The NMEA transfers answer; the base takes nothing.
    virtual bool HandlePacket(const CNMEAPacket& packet);
    // Finish is ending the transfer with `result`, before the last progress
    // report [nothing]. Downloads take back what they must not leave behind.
    virtual void OnFinishing(int32_t result);

    // ---- running
    // Ends the transfer: afterwards it no longer exists.
    void Finish(int32_t result);
    // Disables the timer, sets the interval (ms) and enables it again.
    void RestartTimer(int32_t intervalMs);
    // Sends StepsDone / StepsTotal (0 for a total of 0 or less) to the
    // listener; cancelled: the listener asked to stop, and when the result
    // was still 0 the transfer finished with ErrCancelled (do not touch it).
    void ReportProgress(bool& cancelled);
    void ResetProgress();
    // Stores the phase (0..8) and the progress class it gives.
    void SetPhase(int32_t phase);

    // ---- uploads
    // Advances an upload by one item or to the next category that has
    // something (waypoints, proximity waypoints, routes, tracks; phases 1,
    // 3, 5, 7), or ends it (EndUpload) after the last.
    void Step();
    // The next route of the database becomes current; false past the last.
    bool NextRoute();

    // ---- received items (the database or track list must be attached)
    // A waypoint from received data, or the existing one with the same name
    // (without regard to case) and exactly the same position. Throws when a
    // field cannot be set.
    INavMsgWaypoint* CreateWaypoint(const CStr& name, const CStr& subName, double latitude, double longitude,
                                    float proximityM);
    INavMsgRoute* CreateRoute(int32_t number, bool hasNumber, const CStr& text, bool hasText, const CStr& sourceName);
    void AddRoutePoint(INavMsgWaypoint& waypoint, double value);
    // A route without points is deleted.
    void EndRoute();
    // A current track with fewer than 2 points is discarded first.
    INavMsgTrack* CreateTrack(int32_t number, bool hasNumber, const CStr& text, bool hasText, const CStr& sourceName);
    void AddTrackPoint(const CNavMsgTrackPoint& point);
    void EndTrack();
    // source + " - " + "Route"/"Track" + " " + number (or the current count)
    // [+ " - " + text].
    CStr MakeItemName(const char* kindWord, int32_t number, bool hasNumber, const CStr& text, bool hasText,
                      const CStr& sourceName) const;

    CNavMsgDevice* Device() const { return m_device; }
    CNavMsgProtocol* Protocol() const { return m_protocol; }
    int32_t Phase() const { return m_phase; }
    CTimer& Timer() { return m_timer; }

    // Filled by the handshake of the derived transfer.
    uint32_t CapabilityMask = 0;
    CNavMsgTextRule TextRule1;
    std::array<uint32_t, 3> CountLimits{0xFFFFFFFF, 0xFFFFFFFF, 0};
    CNavMsgTextRule TextRule2;
    CNavMsgTextRule TextRule3;
    CStringList ProductTexts;
    int32_t Kind = kNavMsgTransferConnect;
    uint32_t ProductId = 0;
    uint32_t SoftwareVersion = 0;             // {0, 0, minor, major} from the lowest byte
    CNavMsgTransferProgress Progress;
    // Receives the progress fraction; no callback: nobody listens.
    ScaledValueBinding ProgressListener;

    // What a download asks for, bits: 1 proximity waypoints, 2 routes, 4
    // the track log, 8 waypoints.
    uint32_t WantedCategories = 0;
    // The number of each database route for units that number their routes
    // (by route index; a route without an entry goes by its index + 1).
    std::vector<int32_t> RouteNumbers;
    // What uploads read and downloads fill; null when not attached.
    INavMsgWaypointDatabase* Database = nullptr;
    INavMsgTrackList* TrackList = nullptr;
    std::vector<INavMsgWaypoint*> WaypointsToSend;             // not owned
    std::vector<INavMsgWaypoint*> ProximityWaypointsToSend;    // not owned
    int32_t ProximityWaypointTotal = 0;
    int32_t RouteTotal = 0;
    int32_t TrackTotal = 0;
    int32_t WaypointTotal = 0;
    INavMsgRoute* CurrentRoute = nullptr;
    INavMsgTrack* CurrentTrack = nullptr;
    int32_t RouteIndex = -1;
    int32_t RoutePointIndex = -1;

private:
    void OnTimer(CTimer* timer);
    // Enters the category of `phase` (1, 3, 5, 7) when not in it, then runs
    // its step operation once.
    void EnterCategory(int32_t phase);
    bool HasRoutes() const { return Database != nullptr && Database->RouteCount() > 0; }
    void DiscardShortTrack();

    CTimer m_timer;
    CNavMsgDevice* m_device = nullptr;
    CNavMsgProtocol* m_protocol = nullptr;
    int32_t m_phase = 0;
    bool m_finishing = false;
};

// QvNMEATransfer.h: what the transfers of an NMEA 0183 host share (the
// generic, Furuno and Magellan transfers derive from it): sending one
// sentence with a timer restart and progress counting, the sequence state
// of a route being received, fitting user texts into the 82 characters of a
// sentence, and taking back what an unfinished download received.
//
// Downloads: every waypoint and route a download creates is remembered. A
// route still open when the transfer ends is incomplete and is removed; a
// download of a dialect with an end message of its own (Furuno, Magellan)
// that ends any other way than with success removes everything it received,
// so a silent or garbling peer never leaves half a transfer in the database.
//
// User-interface thread only.
#pragma once

#include "QvLibC/NavMsg/NMEA/QvNMEAPacket.h"
#include "QvLibC/NavMsg/QvNavMsgTransfer.h"

#include <cstdint>
#include <functional>
#include <initializer_list>
#include <vector>

class CNMEAProtocol;

// Received texts are taken up to this many characters (the 71 of a field).
constexpr int32_t kNMEAMaxFieldText = 71;
// The arrival radius of a route point received over NMEA 0183, metres.
constexpr float kNMEAArrivalRadiusM = 50.0F;

class CNMEATransfer : public CNavMsgTransfer {
public:
    // The device's host must speak NMEA 0183.
    explicit CNMEATransfer(CNavMsgDevice* device);

    // The received route's sequence fields go back to 0.
    void OnRouteEnded() override;
    // A sentence received for this transfer; true when it was taken.
    bool HandlePacket(const CNMEAPacket& packet) override = 0;
    void OnFinishing(int32_t result) override;

    // Sends one sentence through the protocol (checksum mode as
    // CNMEAPacket::PrepareForSend takes it; checksumOut may be null), then
    // restarts the timer with `periodMs` (0: no timer). Outside a connect the
    // sentence counts as one step of the transfer and of its phase and the
    // progress is reported; after a cancel this transfer no longer exists
    // and `cancelled` says so.
    void SendSentence(const CNMEAPacket& packet, int32_t periodMs, NMEAChecksumMode checksumMode, uint8_t* checksumOut,
                      bool& cancelled);

    CNMEAProtocol* NMEAProtocol() const { return m_nmeaProtocol; }

    // The route being received (Furuno and Magellan): its number, its
    // sentence or message total, and how many of its sentences were taken
    // (the next one must carry this count + 1).
    int32_t ReceivedRouteNumber = 0;
    int32_t ReceivedRouteTotal = 0;
    int32_t ReceivedSentenceCount = 0;

protected:
    // CreateWaypoint / CreateRoute that remember what they created.
    INavMsgWaypoint* ReceiveWaypoint(const CStr& name, const CStr& subName, double latitude, double longitude);
    void ReceiveRoute(int32_t number, bool hasNumber, const CStr& text, bool hasText, const char* sourceName);
    // The route being received is removed (an incomplete route), and its
    // sequence forgotten.
    void DiscardReceivedRoute();
    // The first waypoint of the database with the name, case ignored; null
    // when there is none.
    INavMsgWaypoint* FindWaypointByName(const CStr& name) const;
    // true: a download that ends without success keeps nothing it received.
    virtual bool DownloadIsAllOrNothing() const { return true; }

    // `build` fills `packet` from the texts; while the sentence it makes is
    // longer than 82 characters, the longest of the texts loses its last
    // character. Each text cut counts in Progress.TextsShortened. The texts
    // should already be what the sentence carries (allowed characters only,
    // at most 71), so that a character cut is a character less on the wire.
    void FitTexts(CNMEAPacket& packet, NMEAChecksumMode checksumMode, std::initializer_list<CStr*> texts,
                  const std::function<void(CNMEAPacket&)>& build);

private:
    void TakeBackReceived();

    CNMEAProtocol* m_nmeaProtocol = nullptr;
    std::vector<INavMsgWaypoint*> m_receivedWaypoints;
    std::vector<INavMsgRoute*> m_receivedRoutes;
};

// The text as a field carries it: the characters NMEA 0183 allows, at most 71.
CStr NMEAFieldText(const CStr& text);
// The last `width` characters of "00" followed by the number: 7 -> "07" or "007".
CStr NMEARouteNumberText(int32_t number, int32_t width);

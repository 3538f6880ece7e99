// QvNMEADetectorProbe.h: the auto-detection's listener on one serial port.
//
// Tries the port's candidates one after the other: opens the port (read
// only) on a candidate, counts the accepted sentences that arrive, and moves
// on when the listening pass ends without one. Lives on the detector's
// worker thread, which owns the port (its data events run on the worker).
#pragma once

#include "QvLibC/NavMsg/NMEA/QvNMEAReceiver.h"
#include "QvLibC/NavMsg/QvNMEADetectorCandidate.h"
#include "QvLibC/NavMsg/QvSerialPort.h"

#include <cstdint>
#include <map>
#include <utility>
#include <vector>

class CNMEADetector;
class CThread;

class CNMEADetectorProbe {
public:
    CNMEADetectorProbe(CNMEADetector& detector, CThread* worker, int32_t portNumber);
    CNMEADetectorProbe(const CNMEADetectorProbe&) = delete;
    CNMEADetectorProbe& operator=(const CNMEADetectorProbe&) = delete;

    void AddCandidate(const CNMEADetectorCandidate* candidate) { m_candidates.push_back(candidate); }
    int32_t PortNumber() const { return m_portNumber; }

    // One pass: ends the current candidate (a hit ends the probe) and opens
    // the next one that opens. remaining: candidates not yet finished;
    // openCount: probes listening; minFraction, stepFraction: the least
    // advanced probe's share of its candidates done and of one candidate.
    void Step(int32_t& remaining, int32_t& openCount, float& minFraction, float& stepFraction);
    // The end of the scan: closes the port; counters make the current
    // candidate the hit.
    void Finish();

    bool IsPortOpen() const { return m_portOpen; }
    // The candidate that got accepted sentences, or null.
    const CNMEADetectorCandidate* Hit() const;

private:
    void OnData(CSerialPort* port);
    void OnPacket(CNMEAReceiver& receiver, const CNMEAPacket& packet);
    int32_t CandidateCount() const { return static_cast<int32_t>(m_candidates.size()); }
    void ClosePort();

    int32_t m_hitIndex = -1;
    int32_t m_currentIndex = -1;
    CSerialPort m_port;
    CNMEADetector& m_detector;
    bool m_done = false;
    bool m_portOpen = false;
    std::map<std::pair<uint32_t, uint32_t>, uint32_t> m_counters;   // {talker, sentence} -> count
    CNMEAReceiver m_receiver;
    std::vector<const CNMEADetectorCandidate*> m_candidates;        // the detector's, in its order
    int32_t m_portNumber = 0;
};

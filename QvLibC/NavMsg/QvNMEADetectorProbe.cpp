/*
 * Each Step call ends one listening pass and begins the next; in between, received blocks go from
 * OnData through the receiver to OnPacket, which counts what the detector accepts. Step and Finish
 * close the port and then take a non-empty count as the hit. Hit returns a pointer to a candidate
 * the probe does not own, so the detector's list must stay unchanged while the probe is in use.
 */
#include "QvLibC/NavMsg/QvNMEADetectorProbe.h"

#include "QvLibC/Base/QvErrors.h"
#include "QvLibC/NavMsg/QvNMEADetector.h"

namespace {
constexpr SerialPortMode kProbeOpenMode = SerialPortMode::Read;
constexpr uint32_t kIgnoredPacketFlags = kNMEAFlagProprietary | kNMEAFlagQuery | kNMEAFlagChecksumError;
}

CNMEADetectorProbe::CNMEADetectorProbe(CNMEADetector& detector, CThread* worker, int32_t portNumber)
    : m_port(worker), m_detector(detector), m_receiver(CNMEADeliveryCallback::Bind<&CNMEADetectorProbe::OnPacket>(*this)), m_portNumber(portNumber)
{
    m_port.Path = MakeSerialPortPath(portNumber);
    m_port.OnReceive = CSerialPort::ReceiveCallback::Bind<&CNMEADetectorProbe::OnData>(*this);
}

void CNMEADetectorProbe::Step(int32_t& remaining, int32_t& openCount, float& minFraction, float& stepFraction)
{
    if (m_portOpen) {
        ClosePort();
        // Counters are never cleared: any entry ends the probe here, so the next candidate always
        // starts with none.
        if (!m_counters.empty()) {
            // The untried candidates are written off too: a hit at index 1 of 5 takes 4 off.
            remaining -= CandidateCount() - m_currentIndex;
            m_hitIndex = m_currentIndex;
            m_done = true;
        } else {
            remaining -= 1;
        }
    }
    while (!m_done && !m_portOpen) {
        ++m_currentIndex;
        if (m_currentIndex >= CandidateCount()) {
            m_done = true;
            break;
        }
        const CNMEADetectorCandidate& candidate = *m_candidates[static_cast<std::size_t>(m_currentIndex)];
        m_port.BaudRate = candidate.BaudRate;
        m_port.DataBits = candidate.DataBits;
        m_port.FlowControl = candidate.FlowControl;
        m_port.Parity = candidate.Parity;
        m_port.StopBits = candidate.StopBits;
        int32_t error = ErrNone;
        m_port.Open(kProbeOpenMode, error);
        if (error == ErrNone) {
            m_portOpen = true;
            // Only ever raised here, so the caller must start each pass at zero.
            ++openCount;
        } else {
            remaining -= 1;                       // counted as tried; the next one at once
        }
    }
    // A finished probe leaves the minimum alone, and one without candidates returns before the
    // division by their count.
    if (m_done) return;
    const float step = 1.0F / static_cast<float>(CandidateCount());
    // At index 2 of 4 the step is 0.25 and the fraction 0.5; the current candidate is not yet
    // included.
    const float fraction = static_cast<float>(m_currentIndex) * step;
    if (fraction < minFraction) {
        minFraction = fraction;
        stepFraction = step;
    }
}

void CNMEADetectorProbe::Finish()
{
    if (!m_portOpen) return;
    ClosePort();
    // Catches a sentence accepted since the last Step, which would otherwise be lost.
    if (!m_counters.empty()) {
        m_done = true;
        m_hitIndex = m_currentIndex;
    }
}

const CNMEADetectorCandidate* CNMEADetectorProbe::Hit() const
{
    return m_hitIndex < 0 ? nullptr : m_candidates[static_cast<std::size_t>(m_hitIndex)];
}

void CNMEADetectorProbe::ClosePort()
{
    m_port.Close();
    m_portOpen = false;
}

// Worker thread, once per block the port's reader stored. The receiver
// keeps a sentence cut between two blocks; a new candidate starts clean
// because the counters, not the receiver, decide.
void CNMEADetectorProbe::OnData(CSerialPort* port)
{
    uint8_t buffer[CSerialPort::kRecordSize];
    int32_t length = 0;
    int64_t stamp = 0;
    if (port->ReadRecord(buffer, length, stamp)) m_receiver.Receive(buffer, length, 0);
}

void CNMEADetectorProbe::OnPacket(CNMEAReceiver&, const CNMEAPacket& packet)
{
    // This test must precede the detector's, which marks the scan as found when it accepts; an
    // ignored packet would end the scan without a hit.
    if ((packet.Flags & kIgnoredPacketFlags) != 0) return;
    if (!m_detector.IsSentenceAccepted(packet.Talker, packet.Formatter)) return;
    ++m_counters[{packet.Talker, packet.Formatter}];
}

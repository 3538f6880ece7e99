// Sections: registration; construction; the port kind; setters; the tick
// and the sentence schedule; sending and delivery; the worker's events.
// The sentence contents are in QvNMEASimulatorSentences.cpp.
#include "QvLibC/NavMsg/QvNMEASimulatorPort.h"

#include "QvLibC/Base/QvErrors.h"
#include "QvLibC/Base/QvHighResolutionClock.h"
#include "QvLibC/NavMsg/NMEA/QvNMEAPacket.h"
#include "QvLibC/NavMsg/QvNMEASimulatorThread.h"
#include "QvLibC/NavMsg/QvNavMsgDeviceManager.h"
#include "QvLibC/NavMsg/QvNavMsgProtocol.h"

#include <algorithm>

namespace {

constexpr uint32_t kTicksPerSecond = 10;     // the schedule runs on every tenth tick

constexpr CNMEASimulatorTalkers kDefaultTalkers{
    NMEATalkerId("HC"), NMEATalkerId("GP"), NMEATalkerId("VM"), NMEATalkerId("SD"), NMEATalkerId("WI"),
};

} // namespace

// ---- registration -------------------------------------------------------------------------

void RegisterNMEASimulator()
{
    SetNavMsgSimulatorPortMaker([](CNavMsgDeviceManager* manager, const CStr& name) -> CNavMsgPort* {
        return new CNMEASimulatorPort(manager, name);
    });
}

// ---- construction --------------------------------------------------------------------------

CNMEASimulatorPort::CNMEASimulatorPort(CNavMsgDeviceManager* manager, const CStr& name)
    : CNavMsgPort(manager, kNavMsgPortClassSimulator, CStr(), name, 0, true), Talkers(kDefaultTalkers)
{
    int64_t counter = 0;
    CHighResolutionClock::GetCounter(counter);
    m_boat.Random.Seed(static_cast<uint32_t>(counter));
}

CNMEASimulatorPort::~CNMEASimulatorPort()
{
    Close();
    m_savedSettings.clear();
}

// ---- the port kind -------------------------------------------------------------------------

void CNMEASimulatorPort::Open(int32_t& error)
{
    error = ErrNone;
    if (m_worker) return;
    {
        CCriticalSectionLock guard(m_lock);
        m_sentenceCounters.fill(0);
        if (m_boat.Autopilot) m_boat.CourseOverGround = m_boat.CourseToSteer;
    }
    m_worker = std::make_unique<CNMEASimulatorThread>(*this);
    m_worker->OnTerminate = CThread::CompletionCallback::Bind<&CNMEASimulatorPort::OnWorkerEnded>(*this);
    m_worker->Resume();
}

void CNMEASimulatorPort::Close()
{
    if (!m_worker) return;
    // Stopping drains the owner's queue: the events still queued there must
    // not deliver into a host that may be closing.
    m_closing = true;
    m_worker->TerminateAndWait(platform::kWaitForever);
    m_worker.reset();
    {
        CCriticalSectionLock guard(m_lock);
        m_queue.clear();
    }
    // Events still pending were discarded with the worker's queue entries.
    m_deliveryPending = false;
    m_stateChangePending = false;
    m_closing = false;
}

void CNMEASimulatorPort::WriteBytes(const uint8_t*, int32_t, int32_t) {}

void CNMEASimulatorPort::SaveSettings()
{
    CCriticalSectionLock guard(m_lock);
    auto saved = std::make_unique<CNMEASimulatorSavedSettings>();
    saved->Heading = m_boat.Heading;
    saved->CourseToSteer = m_boat.CourseToSteer;
    saved->TruePosition = m_boat.TruePosition;
    saved->GGA = m_sentences.GGA;
    saved->GLL = m_sentences.GLL;
    saved->GSA = m_sentences.GSA;
    saved->RMC = m_sentences.RMC;
    saved->VTG = m_sentences.VTG;
    saved->Speed = m_boat.Speed;
    saved->Talkers = Talkers;
    saved->Autopilot = m_boat.Autopilot;
    m_savedSettings.push_back(std::move(saved));
}

// The derived motion is recalculated at once, so that course and speed over
// ground agree with the restored heading and speed before the next tick.
void CNMEASimulatorPort::RestoreSettings(int32_t& error)
{
    error = ErrNone;
    CCriticalSectionLock guard(m_lock);
    if (m_savedSettings.empty()) return;
    const std::unique_ptr<CNMEASimulatorSavedSettings> saved = std::move(m_savedSettings.back());
    m_savedSettings.pop_back();
    m_boat.Heading = saved->Heading;
    m_boat.CourseToSteer = saved->CourseToSteer;
    m_boat.TruePosition = saved->TruePosition;
    m_sentences.GGA = saved->GGA;
    m_sentences.GLL = saved->GLL;
    m_sentences.GSA = saved->GSA;
    m_sentences.RMC = saved->RMC;
    m_sentences.VTG = saved->VTG;
    m_boat.Speed = saved->Speed;
    Talkers = saved->Talkers;
    m_boat.Autopilot = saved->Autopilot;
    m_boat.Recalculate();
}

bool CNMEASimulatorPort::SupportsProtocol(int32_t protocolId) { return protocolId == kNavMsgProtocolNMEA0183; }

// ---- setters -----------------------------------------------------------------------------------

void CNMEASimulatorPort::SetPosition(const CGeoPos& position)
{
    CCriticalSectionLock guard(m_lock);
    m_boat.SetPosition(position);
}

void CNMEASimulatorPort::SetRudder(float value)
{
    CCriticalSectionLock guard(m_lock);
    m_boat.SetRudder(value);
}

void CNMEASimulatorPort::SetThrottle(float value)
{
    CCriticalSectionLock guard(m_lock);
    m_boat.SetThrottle(value);
}

void CNMEASimulatorPort::SetCourseToSteer(float angle)
{
    CCriticalSectionLock guard(m_lock);
    m_boat.SetCourseToSteer(angle);
}

bool CNMEASimulatorPort::GetAutopilot()
{
    CCriticalSectionLock guard(m_lock);
    return m_boat.Autopilot;
}

void CNMEASimulatorPort::Recalculate()
{
    CCriticalSectionLock guard(m_lock);
    m_boat.Recalculate();
}

void CNMEASimulatorPort::SeedRandom(uint32_t seed)
{
    CCriticalSectionLock guard(m_lock);
    m_boat.Random.Seed(seed);
}

CThread* CNMEASimulatorPort::Worker() const { return m_worker.get(); }

// ---- the tick and the sentence schedule ------------------------------------------------------------

void CNMEASimulatorPort::Tick(DateTime now, double dt)
{
    CCriticalSectionLock guard(m_lock);
    m_lastTickTime = now;
    m_boat.Advance(now, static_cast<float>(dt));
    if (m_tickCounter % kTicksPerSecond == 0) RunSentenceSchedule();
    ++m_tickCounter;
}

// Once a second: every enabled sentence counts the second and is sent when
// its count reaches the interval (an interval of 0 acts as 1). With
// interval 5 a sentence goes out on the fifth second, the tenth, ...
void CNMEASimulatorPort::RunSentenceSchedule()
{
    for (int32_t i = 0; i < kNMEASimulatorSentenceCount; ++i) {
        const auto sentence = static_cast<NMEASimulatorSentence>(i);
        const CNMEASimulatorBlock& block = m_sentences.Block(sentence);
        if (!block.Enabled) continue;
        int32_t& counter = m_sentenceCounters[static_cast<std::size_t>(i)];
        ++counter;
        if (static_cast<uint32_t>(counter) < block.Interval) continue;
        counter = 0;
        SendDue(sentence);
    }
}

// ---- sending and delivery --------------------------------------------------------------------------

// One sentence in ChecksumErrorRate gets a checksum one too high, as a line
// with transmission errors would deliver it.
NMEAChecksumMode CNMEASimulatorPort::ChooseChecksumMode()
{
    if (!(ChecksumErrorRate > 0.0F)) return NMEAChecksumMode::Normal;
    const auto r = static_cast<int32_t>((static_cast<uint64_t>(m_boat.Random.Next31()) * 100U) >> 31);
    return static_cast<float>(r) < ChecksumErrorRate * 100.0F ? NMEAChecksumMode::Wrong : NMEAChecksumMode::Normal;
}

// Caller holds the lock. A sentence beyond 82 characters (decimals set too
// high) throws from PrepareForSend; on the worker that ends the simulator
// and reaches the owner as a port error.
void CNMEASimulatorPort::SendSentence(const CNMEAPacket& packet)
{
    char text[kNMEAMaxSentenceLength];
    const int32_t length = packet.PrepareForSend(text, kNMEAMaxSentenceLength, ChooseChecksumMode(), nullptr);
    int64_t stamp = 0;
    CHighResolutionClock::GetCounter(stamp);
    if (m_queue.size() >= kMaxQueuedSentences) m_queue.pop_front();
    m_queue.push_back({std::string(text, static_cast<std::size_t>(length)), stamp});
    if (m_worker && platform::CurrentThreadId() == m_worker->ThreadId && !m_deliveryPending.exchange(true))
        m_worker->QueueToOwner({ThreadEventFunction::Bind<&CNMEASimulatorPort::OnDeliveryEvent>(*this)});
}

void CNMEASimulatorPort::PostStateChange()
{
    if (m_worker && !m_stateChangePending.exchange(true))
        m_worker->QueueToOwner({ThreadEventFunction::Bind<&CNMEASimulatorPort::OnStateChangeEvent>(*this)});
}

bool CNMEASimulatorPort::TakeSentence(std::string& text, int64_t& timeStamp)
{
    CCriticalSectionLock guard(m_lock);
    if (m_queue.empty()) return false;
    text = std::move(m_queue.front().Text);
    timeStamp = m_queue.front().TimeStamp;
    m_queue.pop_front();
    return true;
}

std::size_t CNMEASimulatorPort::QueuedSentenceCount()
{
    CCriticalSectionLock guard(m_lock);
    return m_queue.size();
}

void CNMEASimulatorPort::DeliverQueuedSentences()
{
    std::string text;
    int64_t stamp = 0;
    // Close (also one run from a delivery) empties the queue, which ends this.
    for (std::size_t due = QueuedSentenceCount(); due > 0 && TakeSentence(text, stamp); --due)
        Deliver(reinterpret_cast<const uint8_t*>(text.data()), static_cast<int32_t>(text.size()), stamp);
}

// ---- the worker's events (owner's thread) -------------------------------------------------------------

void CNMEASimulatorPort::OnDeliveryEvent(CThread*)
{
    // Cleared before draining: a sentence queued from here on posts anew.
    m_deliveryPending = false;
    if (m_closing) return;
    DeliverQueuedSentences();
}

void CNMEASimulatorPort::OnStateChangeEvent(CThread*)
{
    m_stateChangePending = false;
    if (m_closing) return;
    CStateObserver observer;
    {
        CCriticalSectionLock guard(m_lock);
        observer = StateObserver;
    }
    observer(this);
}

// The worker failed. This runs on the owner's thread (the completion event),
// so closing the devices on the port touches nothing from the worker.
void CNMEASimulatorPort::OnWorkerEnded(CThread*, int32_t error, CException* exception, bool& handled)
{
    handled = true;                                  // the port reports it; nothing is shown
    if (error == ErrNone || m_closing) return;
    NotifyPortError(error, exception);
}

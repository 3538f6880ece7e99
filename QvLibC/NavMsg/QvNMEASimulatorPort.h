// QvNMEASimulatorPort.h: the port that stands in for the instruments (port
// class 2). Instead of a serial line it runs a simulated boat
// (QvNMEASimulatorBoat.h) on its worker thread "NMEASimulator" and makes the
// NMEA 0183 sentences that a GPS, a heading sensor, an echo sounder, a speed
// log and a wind instrument would send. They reach the program through
// CNavMsgPort::Deliver, like the bytes of a serial port, so the NMEA layer
// and every device work on them unchanged. Only the NMEA 0183 protocol
// (id 2) runs on it; what protocols write to it is dropped.
//
// Threads: the worker ticks every 100 ms and holds the port's lock for the
// whole tick; once a second it builds the sentences that are due and queues
// them as text records {sentence, counter stamp}. Delivery, the state-change
// observer and the reporting of a failed worker run on the owner's thread
// (the user-interface thread), never on the worker. Users that read or
// write the model (Boat, Sentences, the talkers, the error rate, the
// observer) hold Lock(); the setters below take it themselves.
//
// The program makes the port through CNavMsgDeviceManager::CreateSimulatorPort
// once RegisterNMEASimulator has run.
#pragma once

#include "QvLibC/Base/QvCriticalSection.h"
#include "QvLibC/Base/QvDateTime.h"
#include "QvLibC/Geodesy/QvGeoPos.h"
#include "QvLibC/NavMsg/NMEA/QvNMEAPacket.h"
#include "QvLibC/NavMsg/QvNMEASimulatorBoat.h"
#include "QvLibC/NavMsg/QvNMEASimulatorSentenceSettings.h"
#include "QvLibC/NavMsg/QvNavMsgPort.h"

#include <array>
#include <atomic>
#include <cstdint>
#include <deque>
#include <memory>
#include <string>
#include <vector>

class CNMEASimulatorThread;
class CThread;

// Installs the simulator's maker in the device manager
// (SetNavMsgSimulatorPortMaker): the program calls it at start-up, before
// the own ship asks for its simulator port.
void RegisterNMEASimulator();

// The talkers of the simulated instruments, two letters packed as
// NMEATalkerId does ("GP" = 0x5047).
struct CNMEASimulatorTalkers {
    uint32_t Heading;
    uint32_t GPS;
    uint32_t SpeedLog;
    uint32_t Depth;
    uint32_t Wind;
};

// What SaveSettings pushes and RestoreSettings applies.
struct CNMEASimulatorSavedSettings {
    float Heading = 0.0F;
    float CourseToSteer = 0.0F;
    CGeoPos TruePosition;
    CNMEASimulatorGGABlock GGA;
    CNMEASimulatorGLLBlock GLL;
    CNMEASimulatorGSABlock GSA;
    CNMEASimulatorRMCBlock RMC;
    CNMEASimulatorVTGBlock VTG;
    float Speed = 0.0F;
    CNMEASimulatorTalkers Talkers{};
    bool Autopilot = false;
};

class CNMEASimulatorPort : public CNavMsgPort {
public:
    // Called on the owner's thread after every tick.
    using CStateObserver = CCallback<void(CNMEASimulatorPort* port)>;

    // Port class 2, path empty, present; the boat at rest at 0 N 0 E.
    CNMEASimulatorPort(CNavMsgDeviceManager* manager, const CStr& name);
    // Stops the worker when it runs.
    ~CNMEASimulatorPort() override;

    // ---- the port kind
    // Stops the worker (waits for it) and drops the sentences not yet delivered.
    void Close() override;
    // Clears the sentence counters, points the course over ground at the
    // course to steer when the autopilot is on, and starts the worker.
    // error 0 always.
    void Open(int32_t& error) override;
    // The simulated instruments take no input: written bytes are dropped.
    void WriteBytes(const uint8_t* bytes, int32_t length, int32_t tag) override;
    void RestoreSettings(int32_t& error) override;
    void SaveSettings() override;
    bool SupportsProtocol(int32_t protocolId) override;

    // ---- setters for the shell and the own ship (each takes the lock)
    void SetPosition(const CGeoPos& position);
    void SetRudder(float value);
    void SetThrottle(float value);
    void SetCourseToSteer(float angle);
    bool GetAutopilot();
    // Recalculate under the lock, for callers that changed the boat's speed,
    // heading, wind or current.
    void Recalculate();
    // Seeds the source of the spoiled checksums and the GPS error.
    void SeedRandom(uint32_t seed);

    // ---- the tick
    // One step of the simulation at clock time `now` (UTC) after dt seconds:
    // the boat moves, and on every tenth tick (the first included) the due
    // sentences are queued. Takes the lock. On the worker every queued
    // sentence posts a delivery event to the owner; a caller on another
    // thread hands them on with DeliverQueuedSentences.
    void Tick(DateTime now, double dt);
    // On the owner's thread: hands the sentences queued when it is called
    // to Deliver, oldest first, outside the lock (those the worker adds
    // meanwhile wait for the next delivery event).
    void DeliverQueuedSentences();
    // Removes the oldest queued sentence; false when none.
    bool TakeSentence(std::string& text, int64_t& timeStamp);
    // Sentences made and not yet delivered (takes the lock).
    std::size_t QueuedSentenceCount();

    // ---- state read and written under Lock()
    CCriticalSection& Lock() { return m_lock; }
    CNMEASimulatorBoat& Boat() { return m_boat; }
    CNMEASimulatorSentenceSettings& Sentences() { return m_sentences; }
    CNMEASimulatorTalkers Talkers{};
    // Fraction of sentences sent with a wrong checksum (the correct one + 1), 0 .. 1.
    float ChecksumErrorRate = 0.0F;
    CStateObserver StateObserver;
    uint32_t TickCounter() const { return m_tickCounter; }
    DateTime LastTickTime() const { return m_lastTickTime; }
    int32_t SentenceCounter(NMEASimulatorSentence sentence) const
    {
        return m_sentenceCounters[static_cast<std::size_t>(sentence)];
    }
    int32_t SavedSettingsCount() const { return static_cast<int32_t>(m_savedSettings.size()); }
    // The worker while the port is open.
    CThread* Worker() const;

    // Event functions run on the owner's thread (the worker posts them).
    void OnDeliveryEvent(CThread* sender);
    void OnStateChangeEvent(CThread* sender);
    // Worker side: posts the state-change event unless one is still waiting
    // on the owner's queue.
    void PostStateChange();

    // Sentences made but not yet delivered are kept up to this many; beyond
    // it the oldest are dropped, as a receive buffer overruns.
    static constexpr std::size_t kMaxQueuedSentences = 1024;

private:
    struct CQueuedSentence {
        std::string Text;
        int64_t TimeStamp = 0;
    };
    using SendFunction = void (CNMEASimulatorPort::*)(CNMEAPacket& packet);

    void RunSentenceSchedule();
    void SendSentence(const CNMEAPacket& packet);
    NMEAChecksumMode ChooseChecksumMode();
    void OnWorkerEnded(CThread* thread, int32_t error, CException* exception, bool& handled);

    // Sentence contents (QvNMEASimulatorSentences.cpp), from the boat.
    void BuildDBK(CNMEAPacket& packet);
    void BuildDBS(CNMEAPacket& packet);
    void BuildDBT(CNMEAPacket& packet);
    void BuildDPT(CNMEAPacket& packet);
    void BuildGGA(CNMEAPacket& packet);
    void BuildGLL(CNMEAPacket& packet);
    void BuildGSA(CNMEAPacket& packet);
    void SendGSV();
    void BuildHDG(CNMEAPacket& packet);
    void BuildHDM(CNMEAPacket& packet);
    void BuildHDT(CNMEAPacket& packet);
    void BuildMWV(CNMEAPacket& packet);
    void BuildRMC(CNMEAPacket& packet);
    void BuildVHW(CNMEAPacket& packet);
    void BuildVTG(CNMEAPacket& packet);
    void BuildVWR(CNMEAPacket& packet);
    void SendDue(NMEASimulatorSentence sentence);
    char GPSStatus(char value) const;
    float WindAngleOffBow() const;

    CCriticalSection m_lock;
    CNMEASimulatorBoat m_boat;
    CNMEASimulatorSentenceSettings m_sentences;
    std::array<int32_t, kNMEASimulatorSentenceCount> m_sentenceCounters{};
    uint32_t m_tickCounter = 0;
    DateTime m_lastTickTime = 0.0;
    std::deque<CQueuedSentence> m_queue;                    // made on the worker, delivered on the owner
    std::vector<std::unique_ptr<CNMEASimulatorSavedSettings>> m_savedSettings;   // newest last
    std::unique_ptr<CNMEASimulatorThread> m_worker;
    bool m_closing = false;                                 // Close runs: queued events deliver nothing
    // At most one delivery and one state-change event wait on the owner's
    // queue at a time: an owner that falls behind (or a worker paced by a
    // clock that does not wait) never floods its queue. Each event delivers
    // everything that is due when it runs.
    std::atomic<bool> m_deliveryPending{false};
    std::atomic<bool> m_stateChangePending{false};
};

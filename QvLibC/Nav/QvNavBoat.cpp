// Sections: free functions; construction and destruction; communication
// (start, stop, the device callbacks, the data watch); position, snapshot and
// autopilot. The once-a-second update is in QvNavBoatUpdate.cpp, the
// own-ship sentences in QvNavBoatNMEAOutput.cpp.
#include "QvLibC/Nav/QvNavBoat.h"

#include "QvLibC/Base/QvErrors.h"
#include "QvLibC/Base/QvException.h"
#include "QvLibC/Base/QvFlagScope.h"
#include "QvLibC/Geometry/QvAngles.h"
#include "QvLibC/Geodesy/QvGeoPos3.h"
#include "QvLibC/Nav/QvAisTargetList.h"
#include "QvLibC/Nav/QvDepthProfile.h"
#include "QvLibC/Nav/QvNavAlarmList.h"
#include "QvLibC/Nav/QvNavClock.h"
#include "QvLibC/Nav/QvNavRouter.h"
#include "QvLibC/Nav/QvNavSnapshot.h"
#include "QvLibC/Nav/QvNavTrack.h"
#include "QvLibC/Nav/QvNavVectors.h"
#include "QvLibC/NavMsg/Garmin/QvGarminProtocol.h"
#include "QvLibC/NavMsg/QvNMEASimulatorPort.h"
#include "QvLibC/NavMsg/QvNavMsgAISReceiver.h"
#include "QvLibC/NavMsg/QvNavMsgCompass.h"
#include "QvLibC/NavMsg/QvNavMsgDataOutput.h"
#include "QvLibC/NavMsg/QvNavMsgDeviceManager.h"
#include "QvLibC/NavMsg/QvNavMsgHost.h"
#include "QvLibC/NavMsg/QvNavMsgPort.h"
#include "QvLibC/NavMsg/QvNavMsgProtocol.h"
#include "QvLibC/NavMsg/QvNavMsgRouteOutput.h"
#include "QvLibC/NavMsg/QvNavMsgSounder.h"
#include "QvLibC/NavMsg/QvNavMsgSpeedLog.h"
#include "QvLibC/NavMsg/QvNavMsgWindSensor.h"

#include <cmath>
#include <type_traits>
#include <utility>

namespace {

// Where the GPS's construction errors point in the crash report.
constexpr const char* kBoatSourceFile = "QvNavBoat";
constexpr int32_t kBoatLineSwitchOff = 518;
constexpr int32_t kBoatLinePlace = 520;

// The Garmin position-data capability of a connected unit.
constexpr uint32_t kBoatCapabilityPvtData = 0x100;

} // namespace

// ---- free functions --------------------------------------------------------------

bool PositionsEqual(const CGeoPos& a, const CGeoPos& b)
{
    return a.latitude == b.latitude && a.longitude == b.longitude;
}

// ---- construction and destruction -------------------------------------------------

CNavBoat::CNavBoat(CWaypointManager* waypointManager, CNavMsgDeviceManager* deviceManager,
                   const Callbacks& callbacks)
    : m_deviceManager(deviceManager), m_callbacks(callbacks)
{
    try {
        MakeHorizontalCoordinateSystem(m_horizontalFrame, CGeoPos3{0.0, 0.0, 0.0});
        m_alarmList = std::make_unique<CNavAlarmList>();
        m_vectors = std::make_unique<CNavVectors>();
        m_vectors->SetVectorMask(kStoppedVectorMask);
        m_depthProfile = std::make_unique<CDepthProfile>();
        m_simulatorPort.reset(m_deviceManager->CreateSimulatorPort());
        m_realAisList = std::make_unique<CAisTargetList>();
        m_realAisList->alarmList = m_alarmList.get();
        m_simulatedAisList = std::make_unique<CAisTargetList>();
        m_simulatedAisList->alarmList = m_alarmList.get();
        m_activeAisList = m_realAisList.get();
        CreateDevices();
        m_waypointManager = waypointManager;
        UpdateDataWatch();
    } catch (...) {
        // The manager lists what was made so far; take it back before the
        // members delete it.
        ReleaseAll();
        throw;
    }
}

CNavBoat::~CNavBoat()
{
    // The owner is ending the own ship: nothing it closes now reports back.
    m_callbacks = Callbacks{};
    Stop();
    RecordingTrack = nullptr;
    ReleaseRouter();
    ReleaseAll();
}

// Real before simulated, kind by kind; the devices are made one after the
// other so that the manager lists them in that order.
void CNavBoat::CreateDevices()
{
    CNavMsgDeviceManager* manager = m_deviceManager;
    CreateDevice(m_aisReceiver, [manager] { return std::make_unique<CNavMsgAISReceiver>(manager); });
    CreateDevice(m_routeOutput, [manager] { return std::make_unique<CNavMsgRouteOutput>(manager); });
    CreateDevice(m_compass, [manager] { return std::make_unique<CNavMsgCompass>(manager); });
    CreateDevice(m_gps, [manager] { return std::make_unique<CNavMsgGPS>(manager); });
    CreateDevice(m_speedLog, [manager] { return std::make_unique<CNavMsgSpeedLog>(manager); });
    // The data output lists itself with the manager when it is made.
    CreateDevice(m_dataOutput,
                 [manager] { return std::unique_ptr<CNavMsgDataOutput>(CNavMsgDataOutput::Create(manager)); });
    CreateDevice(m_sounder, [manager] { return std::make_unique<CNavMsgSounder>(manager); });
    CreateDevice(m_windSensor, [manager] { return std::make_unique<CNavMsgWindSensor>(manager); });
}

template <typename Device, typename Make>
void CNavBoat::CreateDevice(CNavBoatDeviceTriple<Device>& triple, Make make)
{
    triple.Real = make();
    const bool listsItself = triple.Real->Kind() == kNavMsgDeviceDataOutput;
    const bool throwOnError = triple.Real->Kind() == kNavMsgDeviceGPS;
    if (!listsItself) m_deviceManager->AddDevice(triple.Real.get());
    PrepareDevice(*triple.Real, nullptr, throwOnError);
    triple.Simulated = make();
    if (!listsItself) m_deviceManager->AddDevice(triple.Simulated.get());
    PrepareDevice(*triple.Simulated, m_simulatorPort.get(), throwOnError);
    triple.UseReal();
}

// The device starts switched off on its port, with the own ship's callbacks.
template <typename Device>
void CNavBoat::PrepareDevice(Device& device, CNavMsgPort* port, bool throwOnError)
{
    int32_t error = ErrNone;
    if (device.Enabled()) {
        device.CheckPort(false, device.Port(), device.Protocol(), error);
        if (error == ErrNone) device.SetEnabled(false);
        else if (throwOnError) throw CException(MakeErrorText(error, CStr(), kBoatSourceFile, kBoatLineSwitchOff));
    }
    device.SetPort(port, error);
    if (error != ErrNone && throwOnError) throw CException(MakeErrorText(error, CStr(), kBoatSourceFile, kBoatLinePlace));
    device.NoDataCallback = CNavMsgDevice::StateCallback::Bind<&CNavBoat::OnNoData>(*this);
    device.DataResumedCallback = CNavMsgDevice::StateCallback::Bind<&CNavBoat::OnDataBack>(*this);
    if constexpr (std::is_same_v<Device, CNavMsgGPS>)
        device.OnPosition = CNavMsgGPS::PositionCallback::Bind<&CNavBoat::OnGPSPosition>(*this);
    if constexpr (std::is_same_v<Device, CNavMsgAISReceiver>)
        device.OnMessage = CNavMsgAISReceiver::MessageCallback::Bind<&CNavBoat::OnAisMessage>(*this);
}

template <typename Device>
void CNavBoat::ReleaseDevices(CNavBoatDeviceTriple<Device>& triple)
{
    triple.Active = nullptr;
    for (std::unique_ptr<Device>* device : {&triple.Real, &triple.Simulated}) {
        if (*device == nullptr) continue;
        m_deviceManager->RemoveDevice(device->get());
        device->reset();
    }
}

void CNavBoat::ReleaseAll()
{
    ReleaseDevices(m_windSensor);
    ReleaseDevices(m_sounder);
    ReleaseDevices(m_dataOutput);
    ReleaseDevices(m_speedLog);
    ReleaseDevices(m_gps);
    ReleaseDevices(m_compass);
    ReleaseDevices(m_routeOutput);
    ReleaseDevices(m_aisReceiver);
    m_activeAisList = nullptr;
    m_realAisList.reset();
    m_simulatedAisList.reset();
    if (m_simulatorPort != nullptr) m_deviceManager->RemoveSimulatorPort(m_simulatorPort.get());
    m_simulatorPort.reset();
    m_depthProfile.reset();
    m_vectors.reset();
    m_alarmList.reset();
}

CNavMsgDevice* CNavBoat::ActiveDevice(int32_t index) const
{
    switch (index) {
    case 0: return m_aisReceiver.Active;
    case 1: return m_routeOutput.Active;
    case 2: return m_compass.Active;
    case 3: return m_gps.Active;
    case 4: return m_speedLog.Active;
    case 5: return m_dataOutput.Active;
    case 6: return m_sounder.Active;
    case 7: return m_windSensor.Active;
    default: return nullptr;
    }
}

// ---- communication --------------------------------------------------------------------

void CNavBoat::Start()
{
    if (m_state != Stopped) return;
    m_state = Starting;
    {
        // An exception out of an open or a callback must not leave the own
        // ship "starting": Stop would then only be remembered, and the
        // devices would report their close to an owner that is going away.
        const CFlagScope starting(m_starting);
        SetMonitorCallbacks(true);
        m_pendingOpens = 0;
        for (int32_t i = 0; i < kDeviceKinds; ++i)
            if (ActiveDevice(i)->Enabled()) ++m_pendingOpens;
        for (int32_t i = 0; i < kDeviceKinds; ++i) {
            CNavMsgDevice* device = ActiveDevice(i);
            // A device may report back (and call Stop) during Open.
            if (device->Enabled() && !m_stopRequested)
                device->Open(CNavMsgDevice::DeviceCallback::Bind<&CNavBoat::OnDeviceOpened>(*this),
                             CNavMsgDevice::ClosedCallback::Bind<&CNavBoat::OnDeviceClosed>(*this));
        }
    }
    if (m_stopRequested) {
        Stop();
        return;
    }
    // With no device switched on no open reports back: run at once.
    if (m_pendingOpens == 0) EnterRunningWhenOpened();
    uint32_t mode = 0;
    if (Compass()->Enabled()) mode |= CNavVectors::kHeadingMeasured;
    if (SpeedLog()->Enabled()) mode |= CNavVectors::kRunMeasured;
    if (WindSensor()->Enabled()) mode |= CNavVectors::kWindMeasured;
    m_vectors->SetMode(mode);
}

void CNavBoat::Stop()
{
    if (m_state == Stopped) return;
    if (m_starting) {
        m_stopRequested = true;
        return;
    }
    SetMonitorCallbacks(false);
    m_distanceSinceStart = kNoValue;
    m_state = Stopped;
    m_startTime = 0.0;
    m_countingDistance = false;
    m_stopRequested = false;
    for (int32_t i = 0; i < kDeviceKinds; ++i) ActiveDevice(i)->Close(ErrNone);
    m_vectors->SetVectorMask(kStoppedVectorMask);
    m_vectors->SetMode(0);
    m_depthProfile->SetValid(false);
    UseRealSet();
    UpdateDataWatch();
}

// The alarm list sees every sentence of the NMEA 0183 ports while
// communication runs (the protocol's monitor callback).
void CNavBoat::SetMonitorCallbacks(bool install)
{
    const CNavMsgPacketObserver monitor =
        install ? CNavMsgPacketObserver::Bind<&CNavAlarmList::OnNMEASentence>(*m_alarmList) : CNavMsgPacketObserver();
    const auto& ports = m_deviceManager->Ports();
    for (auto port = ports.rbegin(); port != ports.rend(); ++port) {
        CNavMsgHost* host = (*port)->Host();
        if (host == nullptr || host->Protocol() == nullptr) continue;
        if (host->Protocol()->ProtocolId() == kNavMsgProtocolNMEA0183) host->Protocol()->MonitorCallback = monitor;
    }
}

void CNavBoat::OpenDone()
{
    --m_pendingOpens;
    if (m_pendingOpens <= 0) EnterRunningWhenOpened();
}

void CNavBoat::EnterRunningWhenOpened()
{
    if (m_state != Starting || m_stopRequested) return;
    m_vectors->SetVectorMask(kRunningVectorMask);
    m_state = Running;
    m_startTime = NavUtcNow();
    m_distanceSinceStart = 0.0;
    m_countingDistance = true;
    m_callbacks.Started(this, 0);
    m_depthProfile->SetValid(true);
    UpdateDataWatch();
}

// A device that fails to open reports it once, here: a port that could not
// be opened (the port error) included, since no later close follows it.
void CNavBoat::OpenError(CNavMsgDevice* device, int32_t error)
{
    if (m_state == Stopped) return;
    if (error != ErrNone) m_callbacks.DeviceError(this, device, error, true);
    OpenDone();
}

void CNavBoat::OnDeviceOpened(CNavMsgDevice* device)
{
    // A Garmin unit sends positions only when asked to.
    CNavMsgHost* host = device->Host();
    if (device == GPS() && device->Protocol() == kNavMsgProtocolGarmin &&
        device->OpenState() == kNavMsgDeviceOpen && (GPS()->CapabilityMask() & kBoatCapabilityPvtData) != 0 &&
        host != nullptr && host->Protocol() != nullptr && host->Protocol()->ProtocolId() == kNavMsgProtocolGarmin) {
        int32_t ignored = ErrNone;
        static_cast<CGarminProtocol*>(host->Protocol())->StartPvtData(ignored);
    }
    OpenDone();
}

// The device's single closing report: an open that failed (it was still
// opening), or an open device that stopped (a port error).
void CNavBoat::OnDeviceClosed(CNavMsgDevice* device, int32_t stateBefore, int32_t error)
{
    if (stateBefore != kNavMsgDeviceOpen) {
        OpenError(device, error);
        return;
    }
    if (m_state != Stopped) m_callbacks.CommunicationStopped(this, device, stateBefore, error);
}

void CNavBoat::OnNoData(CNavMsgDevice* device, int32_t state)
{
    m_callbacks.NoData(this, device, state);
}

void CNavBoat::OnDataBack(CNavMsgDevice* device, int32_t state)
{
    m_callbacks.DataBack(this, device, state);
}

// Every fix goes to the track being recorded. The track keeps its points
// and rewrites its file when it can; the first failure of a run of them goes
// to the owner, who tells the user.
void CNavBoat::OnGPSPosition(DateTime fixTime, const CGeoPos& position)
{
    CNavTrack* track = RecordingTrack;
    if (track == nullptr || track->Recorder() == nullptr) return;
    int32_t error = ErrNone;
    track->AddTrackPoint(track->Recorder(), fixTime, position, error);
    if (error != ErrNone) m_callbacks.TrackFileError(this, error);
}

void CNavBoat::OnAisMessage(CNavMsgAISReceiver* device, const CNMEAPacket* packet, const CAisBitBuffer& message)
{
    CAisMessageSource source;
    if (packet != nullptr) {
        source.time = packet->TimeStamp;
        source.talker = MakeTalkerString(packet->Talker);
    }
    if (const CNavMsgPort* port = device->Port(); port != nullptr) source.portName = port->Name();
    int32_t ignored = ErrNone;
    m_activeAisList->HandleMessage(source, message, ignored);
}

void CNavBoat::UseSimulatedSet()
{
    if (m_state != Stopped) return;
    m_aisReceiver.UseSimulated();
    m_routeOutput.UseSimulated();
    m_compass.UseSimulated();
    m_gps.UseSimulated();
    m_speedLog.UseSimulated();
    m_dataOutput.UseSimulated();
    m_sounder.UseSimulated();
    m_windSensor.UseSimulated();
    m_simulatedSetInUse = true;
    UpdateDataWatch();
}

void CNavBoat::UseRealSet()
{
    m_activeAisList = m_realAisList.get();
    m_aisReceiver.UseReal();
    m_routeOutput.UseReal();
    m_compass.UseReal();
    m_gps.UseReal();
    m_speedLog.UseReal();
    m_dataOutput.UseReal();
    m_sounder.UseReal();
    m_windSensor.UseReal();
    m_simulatedSetInUse = false;
}

void CNavBoat::SetDeviceWatch(CNavMsgDevice* device, bool watch) const
{
    if (device->DataMonitoring() != watch) device->SetDataMonitoring(watch);
}

// The instruments are watched for silence only while communication runs,
// on the set in use; the AIS receiver and the two outputs never (an AIS
// receiver is silent when no vessel is near).
void CNavBoat::UpdateDataWatch()
{
    const bool running = WatchData && m_state == Running;
    const bool real = running && !m_simulatedSetInUse;
    const bool simulated = running && m_simulatedSetInUse;
    struct Watched {
        CNavMsgDevice* real;
        CNavMsgDevice* simulated;
        bool watched;
    };
    const Watched devices[] = {
        {m_compass.Real.get(), m_compass.Simulated.get(), true},
        {m_gps.Real.get(), m_gps.Simulated.get(), true},
        {m_speedLog.Real.get(), m_speedLog.Simulated.get(), true},
        {m_sounder.Real.get(), m_sounder.Simulated.get(), true},
        {m_windSensor.Real.get(), m_windSensor.Simulated.get(), true},
        {m_aisReceiver.Real.get(), m_aisReceiver.Simulated.get(), false},
        {m_routeOutput.Real.get(), m_routeOutput.Simulated.get(), false},
        {m_dataOutput.Real.get(), m_dataOutput.Simulated.get(), false},
    };
    for (const Watched& device : devices) {
        SetDeviceWatch(device.real, device.watched && real);
        SetDeviceWatch(device.simulated, device.watched && simulated);
    }
}

// ---- position, snapshot and autopilot -----------------------------------------------------

void CNavBoat::SetPosition(const CGeoPos& position)
{
    if (!PositionsEqual(position, m_position)) {
        m_position = position;
        MakeHorizontalCoordinateSystem(m_horizontalFrame, CGeoPos3{position.latitude, position.longitude, 0.0});
    }
    m_positionValid = true;
}

bool CNavBoat::GPSDataStale() const
{
    const CNavMsgGPS* gps = GPS();
    return m_state == Running && gps != nullptr &&
           (gps->OpenState() != kNavMsgDeviceOpen || gps->NoDataState() != kNavMsgDataFlowing);
}

bool CNavBoat::GPSValuesCurrent() const
{
    const CNavMsgGPS* gps = GPS();
    return m_state == Running && gps != nullptr && !GPSDataStale() && gps->Position().valid &&
           gps->FixState().valid && gps->FixState().value != 0;
}

void CNavBoat::GetNavSnapshot(CNavSnapshot& out) const
{
    out.SetTime(NavUtcNow());
    float speed = 0.0F;
    float course = 0.0F;
    const bool velocityValid = GPS()->GetVelocity(speed, course);
    const bool courseValid = velocityValid && GPS()->CourseKnown();
    out.SetCourse(courseValid ? course : CNavSnapshot::kNotAvailable);
    out.SetSpeed(velocityValid ? speed : CNavSnapshot::kNotAvailable);
    out.SetFlag(CNavSnapshot::Flag::CourseValid, courseValid);
    out.SetFlag(CNavSnapshot::Flag::SpeedValid, velocityValid);
    out.SetFixKind(GPS()->FixState().value);
    out.SetFlag(CNavSnapshot::Flag::FixValid, GPS()->FixState().valid);
    out.SetHeading(m_vectors->Heading());
    out.SetFlag(CNavSnapshot::Flag::HeadingValid, true);
    out.SetPosition(m_position.latitude, m_position.longitude);
    out.SetFlag(CNavSnapshot::Flag::PositionValid, m_positionValid);
    // Wind directions as sailors give them: the way the wind blows from.
    const CPolarVector& trueWind = m_vectors->WindAbs();
    const CPolarVector& apparentWind = m_vectors->WindRel();
    out.SetTrueWindDirection(NormalizeAngleF(trueWind.Angle() + kNavPi));
    out.SetApparentWindDirection(NormalizeAngleF(apparentWind.Angle() + kNavPi));
    out.SetTrueWindSpeed(trueWind.Length());
    out.SetApparentWindSpeed(apparentWind.Length());
    for (CNavSnapshot::Flag flag :
         {CNavSnapshot::Flag::TrueWindDirectionValid, CNavSnapshot::Flag::ApparentWindDirectionValid,
          CNavSnapshot::Flag::TrueWindSpeedValid, CNavSnapshot::Flag::ApparentWindSpeedValid})
        out.SetFlag(flag, true);
}

bool CNavBoat::IsAutopilotEngaged() const
{
    const CNavMsgRouteOutput* output = RouteOutput();
    if (output != nullptr && output->Enabled() && output->AutopilotAttached) return true;
    if (!m_simulatedSetInUse) return false;
    CNMEASimulatorPort* simulator = Simulator();
    return simulator != nullptr && simulator->Worker() != nullptr && simulator->GetAutopilot();
}

CNMEASimulatorPort* CNavBoat::Simulator() const { return dynamic_cast<CNMEASimulatorPort*>(m_simulatorPort.get()); }

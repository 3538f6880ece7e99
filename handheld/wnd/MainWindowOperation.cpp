// The main window at run time: the first show, window messages (tile
// manager, storage cards), the scheduler's channels, the own ship's
// callbacks, starting and stopping the communication with the GPS, the
// chart collection's callbacks, the status icons, the buttons on the chart
// and the layout.
#include "handheld/wnd/MainWindow.h"

#include "handheld/wnd/ChartSetForm.h"
#include "handheld/wnd/MainMenu.h"
#include "handheld/wnd/ViewMenu.h"

#include "handheld/wnd/NavInfoPanel.h"
#include "handheld/wnd/NavigationProgram.h"
#include "handheld/wnd/ProgressPopup.h"
#include "handheld/wnd/SimulatorPanel.h"
#include "handheld/wnd/SplashForm.h"

#include "QvLibC/Base/QvApplication.h"
#include "QvLibC/Base/QvErrors.h"
#include "QvLibC/Base/QvException.h"
#include "QvLibC/Base/QvScreenMetrics.h"
#include "QvLibC/Base/QvWaveSound.h"
#include "QvLibC/ChartView/QvNavChartView.h"
#include "QvLibC/ChartView/QvNavChartViewerControl.h"
#include "QvLibC/MXJ2/QvMXJ2Chart.h"
#include "QvLibC/MXJ2/QvMXJ2PDACharts.h"
#include "QvLibC/MXJ2/QvTileManager.h"
#include "QvLibC/Nav/QvNavBoat.h"
#include "QvLibC/Nav/QvNavScheduler.h"
#include "QvLibC/Nav/QvNavTrack.h"
#include "QvLibC/Nav/QvNavVectors.h"
#include "QvLibC/NavMsg/NMEA/QvNMEAProtocol.h"
#include "QvLibC/NavMsg/QvGPSClock.h"
#include "QvLibC/NavMsg/QvNMEASimulatorPort.h"
#include "QvLibC/NavMsg/QvNavMsgDevice.h"
#include "QvLibC/NavMsg/QvNavMsgDeviceManager.h"
#include "QvLibC/NavMsg/QvNavMsgGPS.h"
#include "QvLibC/NavMsg/QvNavMsgHost.h"
#include "QvLibC/NavMsg/QvNavMsgPort.h"
#include "QvLibC/NavMsg/QvNavMsgSerialPort.h"
#include "QvLibC/UI/QvButton.h"
#include "QvLibC/UI/QvImage.h"
#include "QvLibC/UI/QvLabel.h"
#include "QvLibC/UI/QvMessageDialog.h"
#include "QvLibC/UI/QvProgressBar.h"
#include "QvLibC/UI/QvScreenScale.h"
#include "platform/Cursor.h"
#include "platform/IdleInhibit.h"
#include "platform/StorageCards.h"
#include "platform/WindowSystem.h"

#include <algorithm>
#include <cmath>
#include <string>
#include <string_view>

const CLanguageText kMainWindowChooseChartSet = {
    {"Select chartset", "Selecteer kaart set", "Selektiere Kartenset", "", "", "", "", ""}};
const CLanguageText kMainWindowWarningCaption = {{"Warning", "Waarschuwing", "Warnung", "", "", "", "", ""}};
const CLanguageText kMainWindowCommunicationStopped = {
    {"The communication with the GPS has stopped.", "De communicatie met de GPS is uitgevallen.",
     "Die Kommunikation mit dem GPS is verbrochen.", "", "", "", "", ""}};
const CLanguageText kMainWindowNoPositionSinceOpen = {
    {"Vaerlo 4 has not received any NMEA position sentences on %s since communication was opened.\n\nDo you want "
     "the keep the communication open?",
     "Vaerlo 4 heeft geen NMEA positieberichten ontvangen op %s sinds de communicatie is geopend.\n\nWilt u de "
     "communicatie geopend laten?",
     "Vaerlo 4 hat keine geeignete NMEA-datei erhalten auf %s seit die Kommunikation ge\xF6" "ffnet ist.\r\n\r\nSoll "
     "die Kommunikation ge\xF6" "ffnet bleiben?",
     "", "", "", "", ""}};

namespace {

// The help of both no-position questions in English and Dutch.
constexpr const char* kMainWindowCheckGPSEnglish =
    "Please check if:\n  - the GPS has been connected to %s\n  - the GPS is switched on\n  - the GPS is set to the "
    "NMEA 0183-protocol\n  - the GPS sends the GGA, GLL or RMC sentence of the NMEA-protocol\n  - the communication "
    "settings are correct";
constexpr const char* kMainWindowCheckGPSDutch =
    "Controleer of:\n  - de GPS is aangesloten op %s\n  - de GPS aan staat\n  - de GPS staat ingesteld op het NMEA "
    "0183-protocol\n  - de GPS het GGA-, GLL- of RMC-bericht van het NMEA-protocol verstuurt\n  - de "
    "communicatie-instellingen juist zijn";

}  // namespace

const CLanguageText kMainWindowNoPositionSinceOpenHelp = {
    {kMainWindowCheckGPSEnglish, kMainWindowCheckGPSDutch,
     "Kontrollieren Sie ob:\r\n  - der GPS angeschlossen ist an %s\r\n  - der GPS angeschaltet ist\r\n  - der GPS "
     "eingestellt ist auf dem Protokoll NMEA 0183\r\n  - der GPS den GGA-, GLL- oder RMC-Bericht des "
     "NMEA-Protokolls versendet\r\n  - die Kommunikationseinstellungen korrekt sind",
     "", "", "", "", ""}};
const CLanguageText kMainWindowNoPositionFor = {
    {"Vaerlo 4 has not received any NMEA position sentences in the last %d seconds on %s.\n\nDo you want the keep "
     "the communication open?",
     "Vaerlo 4 heeft al %d seconden lang geen geschikte NMEA-positieberichten ontvangen op %s.\n\nWilt u de "
     "communicatie geopend laten?",
     "Vaerlo 4 hat schon %d Sekunden keine geeignete Positionsdatei erhalten auf %s.\n\nSoll die Kommunikation "
     "ge\xF6" "ffnet bleiben?",
     "", "", "", "", ""}};
const CLanguageText kMainWindowNoPositionForHelp = {
    {kMainWindowCheckGPSEnglish, kMainWindowCheckGPSDutch,
     "Kontrollieren Sie ob:\r\n\r\n  - der GPS angeschlossen ist an %s\r\n  - der GPS angeschaltet ist\r\n  - der "
     "GPS eingestellt ist auf dem Protokoll NMEA 0183\r\n  - der GPS den GGA-, GLL- oder RMC-Bericht des "
     "NMEA-Protokolls versendet\r\n - die Kommunikationseinstellungen korrekt sind",
     "", "", "", "", ""}};
const CLanguageText kMainWindowUnknownError = {{"Unknown error.", "", "", "", "", "", "", ""}};

namespace {

constexpr const char* kMainWindowOperationSource = "wnd\\wndMain";
// The generic NMEA 0183 GPS.
constexpr int32_t kMainWindowGenericBrand = 1;
constexpr int32_t kMainWindowNMEAProtocol = 2;
// Pending change bits the view channel reads.
constexpr uint32_t kMainWindowChangePosition = 0x8;
constexpr uint32_t kMainWindowChangeVectors = 0x4;

// The no-position question and its help by the device's no-data state.
struct MainWindowNoPositionTexts {
    int32_t state;
    const CLanguageText* question;
    const CLanguageText* help;
};
constexpr MainWindowNoPositionTexts kMainWindowNoPositionTexts[] = {
    {kNavMsgDataNeverReceived, &kMainWindowNoPositionSinceOpen, &kMainWindowNoPositionSinceOpenHelp},
    {kNavMsgDataStopped, &kMainWindowNoPositionFor, &kMainWindowNoPositionForHelp},
};

// The text with its first "%d" replaced by the number and its first "%s" by
// the source's name. The name is copied as it stands: it is never read as a
// format.
CStr MainWindowFillIn(const char* text, int32_t number, const CStr& sourceName)
{
    std::string filled(text);
    if (const size_t at = filled.find("%d"); at != std::string::npos) filled.replace(at, 2, std::to_string(number));
    if (const size_t at = filled.find("%s"); at != std::string::npos) filled.replace(at, 2, sourceName.View());
    return CStr(std::string_view(filled));
}

// Where the device waits for data, as the user knows it: the port's name
// ("COM1:"), or the simulator's, whose port has no name of its own.
CStr MainWindowSourceNameOf(const CNavMsgDevice* device)
{
    const CNavMsgHost* host = device != nullptr ? device->Host() : nullptr;
    const CNavMsgPort* port = host != nullptr ? host->Port() : nullptr;
    if (port == nullptr) return CStr();
    if (port->PortClass() == kNavMsgPortClassSimulator) return CStr(kSimulatorName);
    return port->Name();
}

// "Cannot open the device (COM9:)": the port that an open failed on.
CStr MainWindowPortNotOpened(const CNavMsgDevice* device)
{
    return CStr(GetErrorText(ErrDeviceOpen)) + " (" + MainWindowSourceNameOf(device) + ")";
}

// The stored course into the vectors and, when it is a position, the stored
// position into the own ship.
void ApplyLastPosition(const CSettings& settings, CNavBoat& boat)
{
    boat.Vectors().Init(CPolarPair{0.0F, settings.COG}, settings.COG, 0.0F, 0.0F);
    if (settings.HasUsableLastPosition()) boat.SetPosition(settings.LastPosition);
}

}  // namespace

// ---- first show ---------------------------------------------------------------------------

void CMainWindow::OnShow()
{
    const platform::WaitCursor wait;
    ApplySettings();
    UpdateStatusIcons();
    RefreshLanguage();
    UpdateTexts();
    UpdateLayout();
    if (OnShowEvent.function != nullptr) OnShowEvent.function(OnShowEvent.context, this);
    if (!Scheduler().Timer().Enabled) {
        Scheduler().Timer().Enabled = true;
        Scheduler().Timer().UpdateTimer();
    }
    m_splash.reset();
    TellStartProblems();
}

void CMainWindow::ApplySettings()
{
    CNavMsgGPS* gps = Boat().GPSDevices().Real.get();
    int32_t error = 0;
    if (!gps->Enabled()) {
        gps->CheckPort(true, gps->Port(), gps->Protocol(), error);
        if (error != 0) throw CException(MakeErrorText(error, CStr(), kMainWindowOperationSource, 884));
        gps->SetEnabled(true);
    }
    if (gps->Brand() != kMainWindowGenericBrand) {
        gps->SetBrand(kMainWindowGenericBrand);
        gps->SetModel(0);
    }
    if (gps->Protocol() != kMainWindowNMEAProtocol) {
        gps->CheckPort(true, gps->Port(), kMainWindowNMEAProtocol, error);
        if (error != 0) throw CException(MakeErrorText(error, CStr(), kMainWindowOperationSource, 887));
        gps->SetProtocol(kMainWindowNMEAProtocol);
    }
    gps->Datum = m_settings.GPSDatum;
    ApplyLastPosition(m_settings, Boat());
    if (m_settings.Open) StartCommunication();
    // A stored "Simluator on" starts the simulator again, as a stored "Open"
    // does the GPS: the demo device runs on the simulator from its start.
    else if (m_settings.SimulatorOn) StartSimulator();
    ShowInitialChart();
    SetSoundEnabled(m_settings.SoundEnabled);         // both sounds, the setting, the icons
    m_infoPanel->ShowLabelSet(m_settings.NavigationType);
    if (m_settings.NavigationVisible) {
        m_infoPanel->SetVisible(true);
        m_navigationButton->State = 2;
        m_navigationButton->Invalidate();
    }
    ApplyViewSettings();
}

void CMainWindow::ApplyViewSettings()
{
    CNavChartView& view = View();
    view.EditTracking([&](auto& tracking) {
        tracking.TrackingMode = CNavChartView::Tracking(m_settings.TrackingMode);   // 0 to 7, as the settings load it
    });
    view.EditTracks([&](auto& trackOptions) { trackOptions.DrawBoatTrack = m_settings.DrawTrack; });
    view.EditAnnotations([&](auto& annotations) { annotations.DrawCompassNeedle = m_settings.DrawCompassNeedle; });
    view.EditAnnotations([&](auto& annotations) { annotations.DrawScaleBar = m_settings.DrawScale; });
    view.EditTracking([&](auto& tracking) { tracking.ZoomFlag = m_settings.TrackingZoom100; });
    if (GPSClock != nullptr) GPSClock->SetTimeOffset(m_settings.UTCOffset);
}

void CMainWindow::RefreshLanguage() { m_infoPanel->SetPositionCaption(); }

void CMainWindow::UpdateTexts()
{
    m_infoPanel->UpdateTexts(Boat(), m_settings);
    View().EditUnits([&](auto& units) { units.DistanceUnit = m_settings.UnitDistance; });
    View().EditUnits([&](auto& units) { units.SmallDistanceUnit = m_settings.UnitDistanceSmall; });
    if (m_simulatorPanel != nullptr) m_simulatorPanel->UpdateSpeedUnit();
}

// ---- communication ------------------------------------------------------------------------

void CMainWindow::StartCommunication()
{
    std::string path = "COM";
    path += std::to_string(m_settings.Port);
    path += ':';
    CNavMsgPort* port = DeviceManager().GetPort(CStr(std::string_view(path)));
    CNavMsgGPS* gps = Boat().GPSDevices().Real.get();
    int32_t error = 0;
    gps->SetPort(port, error);
    if (error != 0) throw CException(MakeErrorText(error, CStr(std::string_view(path)), kMainWindowOperationSource, 351));
    if (port != nullptr && port->IsOpen())
        throw CException(MakeErrorText(ErrNavPortOpened, CStr(std::string_view(path)), kMainWindowOperationSource, 353));
    if (auto* serial = dynamic_cast<CNavMsgSerialPort*>(port); serial != nullptr)
        serial->SerialPort().BaudRate = static_cast<uint32_t>(m_settings.Baudrate);
    gps->PositionSmoothing = m_settings.GPSFilter;
    gps->JumpFilter = m_settings.GPSFilter;
    // Until the own ship reports that it runs, or the start ends otherwise.
    m_startingCursor = std::make_unique<platform::WaitCursor>();
    try {
        Boat().Start();
    } catch (...) {
        m_startingCursor.reset();
        throw;
    }
    UpdateLayout();
    UpdateStatusIcons();
}

void CMainWindow::StartSimulator()
{
    CNavMsgGPS* gps = Boat().GPSDevices().Real.get();
    int32_t error = 0;
    gps->SetPort(Boat().SimulatorPort(), error);
    if (error != 0) throw CException(MakeErrorText(error, CStr(kSimulatorName), kMainWindowOperationSource, 351));
    Boat().Start();
    UpdateLayout();
    UpdateStatusIcons();
}

bool CMainWindow::SimulatorMode() const
{
    const CNavMsgGPS* gps = Boat().GPSDevices().Real.get();
    return Boat().SimulatedSetInUse() || (gps->Port() != nullptr && gps->Port() == Boat().SimulatorPort());
}

void CMainWindow::StopCommunication(bool writeSetting)
{
    m_startingCursor.reset();
    m_stopWhenWarningAnswered = false;
    std::unique_ptr<CNavTrack> recorded(Boat().RecordingTrack);
    Boat().RecordingTrack = nullptr;
    if (recorded != nullptr) recorded->OnPartEnded = {};
    FinishRecording(std::move(recorded));
    if (writeSetting) {
        if (SimulatorMode()) m_settings.SetSimulatorOn(false);
        else m_settings.SetOpen(false);
    }
    Boat().Stop();
    m_screenAwake.reset();
    m_simulatorPanel.reset();
    UpdateLayout();
    ShowGPSDataState();
}

void CMainWindow::OnRecordingPartEnded(std::unique_ptr<CNavTrack> part)
{
    KeepFinishedRecording(std::move(part));
    if (m_settings.DrawTrack) m_chartControl->Invalidate();
}

void CMainWindow::OnBoatStarted(CNavBoat* boat, int32_t)
{
    m_startingCursor.reset();
    KeepScreenAwakeWhileRunning();
    m_tracks.DeleteAll();
    auto track = std::make_unique<CNavTrack>(CNavTrack::WriteFile::Yes);
    track->SetPath(m_tracksFolder.ConcatText("Track.trk"));
    track->OnPartEnded = CNavTrack::PartEndedCallback::Bind<&CMainWindow::OnRecordingPartEnded>(*this);
    m_unwrittenTracks.LeavePath(track->Path());
    // The own ship records into it; the main window owns it until the stop.
    boat->RecordingTrack = track.release();
    if (SimulatorMode()) {
        auto* simulator = dynamic_cast<CNMEASimulatorPort*>(boat->SimulatorPort());
        if (simulator != nullptr) {
            m_simulatorPanel = std::make_unique<CSimulatorPanel>(
                this, boat->Position(), m_settings, *simulator,
                CSimulatorPanel::CloseRequest::Bind<&CMainWindow::OnSimulatorPanelClose>(*this));
            platform::ReleaseCapture();
            m_simulatorPanel->SetVisible(true);
        }
        m_settings.SetSimulatorOn(true);
    } else {
        m_settings.SetOpen(true);
    }
    UpdateLayout();
    ShowGPSDataState();
}

void CMainWindow::OnSimulatorPanelClose(CSimulatorPanel*)
{
    StopCommunication(true);
}

// Every failed open, a port that cannot be opened included: the user is
// told and the communication ends, nothing is left waiting for data. The
// device reports only that its port failed, so the message names the port.
void CMainWindow::OnDeviceError(CNavBoat*, CNavMsgDevice* device, int32_t error, bool)
{
    CommunicationFailed(error == ErrNavPortError ? MainWindowPortNotOpened(device) : CStr());
}

void CMainWindow::OnCommunicationStopped(CNavBoat*, CNavMsgDevice*, int32_t, int32_t)
{
    CommunicationFailed();
}

// Inside the device's report: a port's failure comes inside the delivery of
// the ports' events (a modal box here stopped every port's data, the
// simulator's too, for as long as it was open, while the scheduler went on
// and opened the no-position question or a storage box on top of it); an
// open that fails comes inside the own ship's start.
void CMainWindow::CommunicationFailed(const CStr& reason)
{
    // The GPS is closed already (a pulled cable): the icon, the panel and
    // the boat say so at once, not only once the warning is answered.
    ShowGPSDataState();
    // This communication's warning waits or is open already; its answer
    // ends the whole communication.
    if (m_stopWhenWarningAnswered) return;
    m_messages.Post(Message::CommunicationStopped, [this, reason] {
        ShowCommunicationWarning(reason);
        return CMessageOrder::Shown::Answered;
    });
    // A start that failed never runs; a running communication keeps its
    // other devices, its update and its recording while the user reads.
    if (Boat().GetState() == CNavBoat::Running) m_stopWhenWarningAnswered = true;
    else StopCommunication(true);
}

void CMainWindow::ShowCommunicationWarning(const CStr& reason)
{
    CStr text = GetLanguageString(kMainWindowCommunicationStopped);
    if (!reason.IsEmpty()) text += CStr("\n\n") + reason;
    ShowWarning(text);
    if (m_stopWhenWarningAnswered) StopCommunication(true);
}

// ---- the no-position warning --------------------------------------------------------------

void CMainWindow::OnNoPositionWarning(CNavBoat*, CNavMsgDevice* device, int32_t state)
{
    ShowGPSDataState();
    if (m_stopWhenWarningAnswered) {
        // Not while the communication ends with a warning: asked once that
        // is answered, if the communication still runs.
        m_messages.Post(Message::NoPosition, [this, device, state] { return AskNoPosition(device, state, Recheck::Yes); });
        return;
    }
    // A new no-data state replaces the open question (at once: at most one
    // is on the screen); under another message it waits, and is asked once
    // that is answered if still due.
    if (m_messages.Open() == Message::NoPosition) {
        m_noPositionWarning.reset();
        m_messages.Closed(Message::NoPosition);
    }
    if (m_messages.AnyOpen()) {
        m_messages.Post(Message::NoPosition, [this, device, state] { return AskNoPosition(device, state, Recheck::Yes); });
        return;
    }
    m_messages.TellNow(Message::NoPosition, [this, device, state] { return AskNoPosition(device, state, Recheck::No); });
}

CMessageOrder::Shown CMainWindow::AskNoPosition(CNavMsgDevice* device, int32_t state, Recheck recheck)
{
    if (recheck == Recheck::Yes &&
        (device == nullptr || !ShowsModel() || Boat().GetState() != CNavBoat::Running || device->NoDataState() != state))
        return CMessageOrder::Shown::NotShown;
    const CStr source = MainWindowSourceNameOf(device);
    const int32_t seconds = device != nullptr ? static_cast<int32_t>(std::lround(device->DataTimeout)) : 0;
    CStr question = GetLanguageString(kMainWindowUnknownError);
    CStr help;
    for (const MainWindowNoPositionTexts& texts : kMainWindowNoPositionTexts) {
        if (texts.state != state) continue;
        question = MainWindowFillIn(GetLanguageString(*texts.question).Text(), seconds, source);
        help = MainWindowFillIn(GetLanguageString(*texts.help).Text(), seconds, source);
    }
    ShowNoPositionWarning(question, help);
    return CMessageOrder::Shown::StaysOpen;
}

// The panel, the boat and the communication icon follow whether the GPS's
// values are current (a stopped, silent or closed GPS is not shown as a
// valid one).
void CMainWindow::ShowGPSDataState()
{
    // The devices may still report while the window is taken down.
    if (m_chartControl == nullptr || m_infoPanel == nullptr) return;
    UpdateStatusIcons();
    m_infoPanel->UpdateFixColour(Boat());
    m_infoPanel->UpdateValues(Boat(), m_settings);
    m_chartControl->Invalidate();
}

void CMainWindow::ShowNoPositionWarning(const CStr& question, const CStr& help)
{
    // At most one: a new no-data state replaces the open question.
    m_noPositionWarning.reset();
    m_noPositionWarning = std::make_unique<CMessageDialog>(
        this, GetLanguageString(kMainWindowWarningCaption), question, kMessageIconWarning,
        kMessageButtonYes | kMessageButtonNo | kMessageButtonHelp, help);
    m_noPositionWarning->OnHideEvent = {&OnNoPositionWarningClosed, this};
    platform::ReleaseCapture();
    CapturedControl = nullptr;
    // Without a modal loop: the chart and the communication keep running.
    m_noPositionWarning->SetVisible(true);
}

// The dialog hides itself when answered (Help leaves it open).
void CMainWindow::OnNoPositionWarningClosed(void* context, CWindow* dialog)
{
    auto* self = static_cast<CMainWindow*>(context);
    if (dialog != self->m_noPositionWarning.get()) return;
    const bool stop = dialog->ModalResult == kModalNo;
    self->CloseNoPositionWarning();
    if (stop) self->StopCommunication(true);
}

void CMainWindow::CloseNoPositionWarning()
{
    if (m_noPositionWarning == nullptr) return;
    m_messages.Closed(Message::NoPosition);
    m_noPositionWarning->OnHideEvent = {};
    // While the program ends Close deletes at once, and this may run inside
    // the dialog's own button handler: the dialog is then left to the
    // destructor.
    if (GlobalApplication != nullptr && GlobalApplication->ExitRequested) {
        m_noPositionWarning->SetVisible(false);
        return;
    }
    // The toolkit deletes it once the current handler has returned.
    m_noPositionWarning.release()->Close();
}

void CMainWindow::OnPositionRestored(CNavBoat*, CNavMsgDevice*, int32_t)
{
    m_messages.Withdraw(Message::NoPosition);
    CloseNoPositionWarning();
    ShowGPSDataState();
}

void CMainWindow::OnTileManagerTerminate(CThread*, int32_t error, CException*, bool&)
{
    // The tile manager outlives the own ship while the window is released.
    if (error != 0 && m_program.HasBoat() && ShowsModel()) StopCommunication(false);
}

// ---- the scheduler's channels -------------------------------------------------------------

void CMainWindow::OnTick100ms(CNavSchedulerChannel*) {}

void CMainWindow::OnTickDevices(CNavSchedulerChannel* channel)
{
    const std::vector<CNavMsgDevice*>& devices = DeviceManager().Devices();
    for (auto device = devices.rbegin(); device != devices.rend(); ++device) (*device)->CheckDataTimeout(channel->tick);
    uint32_t bits = 0;
    Boat().Update(*channel, 0.0F, bits);
    m_pendingChanges |= bits;
    // Every tick, not only when the fix changed: a position that comes or
    // goes makes the values current or not as well (no repaint unless the
    // colour changes).
    m_infoPanel->UpdateFixColour(Boat());
}

void CMainWindow::OnTickView(CNavSchedulerChannel* channel)
{
    const bool running = Boat().GetState() == CNavBoat::Running;
    KeepScreenAwakeWhileRunning();
    // Course and speed change without the position too (the boat stops or
    // starts, a fix repeats the last position): the panel and the boat follow.
    if ((m_pendingChanges & (kMainWindowChangePosition | kMainWindowChangeVectors)) != 0) {
        m_settings.SetLastPosition(Boat().Vectors().GroundTrack().Angle(), Boat().Position(), Boat().PositionValid());
        if (running) View().UpdateTracking();
        m_infoPanel->UpdateValues(Boat(), m_settings);
        m_chartControl->Invalidate();
    }
    m_pendingChanges = 0;
    SaveSettingsOnTick(*channel);
    FollowWaitingTrackPoints();
    TellWaitingMessages();
}

void CMainWindow::KeepScreenAwakeWhileRunning()
{
    // The screen must not blank or lock while the skipper navigates.
    const bool running = Boat().GetState() == CNavBoat::Running;
    if (running && m_screenAwake == nullptr) m_screenAwake = std::make_unique<platform::ScreenAwakeHold>();
    if (!running) m_screenAwake.reset();
}

// ---- window messages ----------------------------------------------------------------------

intptr_t CMainWindow::WindowMessage(uint32_t message, uintptr_t wParam, intptr_t lParam)
{
    switch (message) {
    case kMessageTilesLoaded:
        View().Invalidate();
        return 0;
    case kMessageTileProgress:
        OnTileProgress(static_cast<int32_t>(wParam), static_cast<int32_t>(lParam));
        return 0;
    case platform::kMessageFileChange:
        StorageCardChanged(lParam);
        return 0;
    default: return CWindow::WindowMessage(message, wParam, lParam);
    }
}

void CMainWindow::StorageCardChanged(intptr_t notification)
{
    platform::FileChangeNotification change;
    if (!platform::TakeFileChangeNotification(notification, change)) return;
    const int32_t chartSetsBefore = Collection().GetChartSetCount();
    const CStr card{std::string_view(change.item)};
    if (change.event == platform::kFileChangeDriveRemoved) {
        View().BeginUpdate();
        Collection().RemoveChartRoot(card);
        View().EndUpdate();
        ShowInitialChart();
        if (Collection().GetEnabledChartSetCount() == 0) ChooseChartSet(chartSetsBefore);
    } else if (change.event == platform::kFileChangeDriveAdded) {
        Collection().AddChartRoot(card);
        View().BeginUpdate();
        Collection().ScanChartFolders();
        View().EndUpdate();
        TellIfChartsUnreadable(std::string(card.View()));
        ChooseChartSet(chartSetsBefore);
    }
}

void CMainWindow::OnTileProgress(int32_t done, int32_t total)
{
    CProgressBar& bar = *m_progressBar;
    const int32_t maximum = std::max(total - 1, bar.Minimum);
    if (maximum != bar.Maximum) {
        bar.Maximum = maximum;
        bar.Position = std::min(bar.Position, maximum);
        bar.Invalidate();
    }
    bar.SetVisible(done != total);
    if (done != bar.Position) {
        bar.Position = done;
        bar.Invalidate();
        platform::UpdateWindow(GetWindowHandle());
    }
}

// ---- charts -------------------------------------------------------------------------------

void CMainWindow::ChooseChartSet(int32_t chartSetsBefore)
{
    const int32_t inUse = Collection().GetEnabledChartSetCount();
    const int32_t total = Collection().GetChartSetCount();
    // Several sets in use, or a set that was not there before among others:
    // the user chooses. A card put back with the only set is no choice.
    if (inUse > 1 || (chartSetsBefore < total && total > 1)) {
        OpenChartSetList();
        return;
    }
    if (inUse != 0 || total == 0) return;
    if (total > 1) {
        OpenChartSetList();
        return;
    }
    // None in use and only one on the device: that one, without asking.
    for (const auto& folder : Collection().Folders())
        for (const auto& set : folder->Sets)
            for (auto entry = set->Entries.rbegin(); entry != set->Entries.rend(); ++entry) (*entry)->SetEnabled(true);
    View().BeginUpdate();
    int32_t error = 0;
    Collection().ApplyChartSelection(error);
    View().EndUpdate();
    ShowInitialChart();
}

// A card that comes or goes while a message is open: the list waits for it.
void CMainWindow::OpenChartSetList()
{
    m_messages.TellNow(Message::ChartSetList, [this] {
        CChartSetForm form(GetLanguageString(kMainWindowChooseChartSet), this, *this);
        return CMessageOrder::Shown::Answered;
    });
}

void CMainWindow::ShowInitialChart()
{
    CNavChartView& view = View();
    if (view.ViewCalibration() != nullptr || view.ChartCount() == 0) return;
    view.ShowChart(view.Entry(0)->Chart);
    if (Boat().PositionValid()) {
        view.GotoPosition(Boat().Position(), view.ViewCentrePixel());
        view.UpdateTracking();
    }
}

void CMainWindow::OnChartEnabled(CChartEntry* entry, int32_t gone)
{
    if (!entry->Chart) return;
    CNavChartView& view = View();
    if (gone == 0) {
        view.AddChart(entry->Chart.get());
        return;
    }
    // The chart object is deleted next: the viewer must not keep it at
    // either end of its order (a chart loaded later may get its address).
    // The stored choice stays.
    if (view.FrontChart == entry->Chart.get()) view.FrontChart = nullptr;
    if (view.BackChart == entry->Chart.get()) view.BackChart = nullptr;
    for (int32_t i = view.ChartCount() - 1; i >= 0; --i) {
        if (view.Entry(i)->Chart != entry->Chart.get()) continue;
        view.RemoveChart(i);
        return;
    }
}

void CMainWindow::OnChartProgress(int32_t current, int32_t total)
{
    ShowChartProgress(kMainWindowLoadingCharts, current, total);
}

void CMainWindow::OnChartUnloadProgress(int32_t current, int32_t total)
{
    ShowChartProgress(kMainWindowUnloadingCharts, current, total);
}

void CMainWindow::ShowChartProgress(const CLanguageText& text, int32_t current, int32_t total)
{
    const int32_t step = std::clamp(total / 20, 1, 5);
    const bool due = current == total || current % step == 0;
    CWindow* window = m_splash != nullptr ? static_cast<CWindow*>(m_splash.get()) : m_progressPopup.get();
    CProgressBar* bar = m_splash != nullptr ? m_splash->ProgressBar() : m_progressPopup->ProgressBar();
    if (current == 0) {
        if (m_splash != nullptr) {
            m_splash->SetProgressText(GetLanguageString(text));
        } else {
            platform::ReleaseCapture();
            m_progressPopup->SetCaption(GetLanguageString(text));
            m_progressPopup->SetVisible(true);
        }
        bar->Maximum = std::max(total, bar->Minimum);
        bar->Position = 0;
        bar->Invalidate();
        platform::UpdateWindow(window->GetWindowHandle());
    } else if (due) {
        bar->Position = current;
        bar->Invalidate();
        platform::UpdateWindow(window->GetWindowHandle());
    }
    if (m_splash == nullptr && current == total) m_progressPopup->SetVisible(false);
}

// ---- buttons and taps ---------------------------------------------------------------------

void CMainWindow::OnZoomIn(CControl* form, CControl*, int32_t, int32_t)
{
    CNavChartView& view = static_cast<CMainWindow*>(form)->View();
    if (view.ViewCalibration() != nullptr) view.Zoom(2.0, view.ViewCentrePixel());
}

void CMainWindow::OnZoomOut(CControl* form, CControl*, int32_t, int32_t)
{
    CNavChartView& view = static_cast<CMainWindow*>(form)->View();
    if (view.ViewCalibration() != nullptr) view.Zoom(0.5, view.ViewCentrePixel());
}

void CMainWindow::OnNavButton(CControl* form, CControl* control, int32_t, int32_t)
{
    auto* self = static_cast<CMainWindow*>(form);
    self->m_settings.SetNavigationVisible(static_cast<CButton*>(control)->State == 2);
    self->UpdateLayout();
    self->View().UpdateTracking();
}

void CMainWindow::OnMenuButton(CControl* form, CControl*, int32_t, int32_t)
{
    CMainMenu menu(GetLanguageString(kMainMenuCaption), *static_cast<CMainWindow*>(form));
}

void CMainWindow::OnChartViewMenu(CControl* form, CControl*, int32_t, int32_t)
{
    // The viewer has moved its cursor to the held point: the menu acts on the charts there.
    CViewMenu menu(GetLanguageString(kViewMenuCaption), *static_cast<CMainWindow*>(form));
}

void CMainWindow::SelectBackchart(CMXJ2Chart* chart)
{
    CNavChartView& view = View();
    if (chart != nullptr && view.FrontChart == chart) SelectFrontchart(nullptr);
    view.BackChart = chart;
    m_settings.SetBackchart(chart != nullptr ? chart->Info().FileName() : CStr());
    view.Refresh();
}

void CMainWindow::SelectFrontchart(CMXJ2Chart* chart)
{
    CNavChartView& view = View();
    if (chart != nullptr && view.BackChart == chart) SelectBackchart(nullptr);
    view.FrontChart = chart;
    m_settings.SetFrontchart(chart != nullptr ? chart->Info().FileName() : CStr());
    view.Refresh();
}

void CMainWindow::ResetChartOrder()
{
    CNavChartView& view = View();
    view.FrontChart = nullptr;
    view.BackChart = nullptr;
    m_settings.SetBackchart(CStr());
    m_settings.SetFrontchart(CStr());
    view.Refresh();
}

void CMainWindow::SetSoundEnabled(bool enabled)
{
    m_fixLostSound->Enabled = m_fixRestoredSound->Enabled = enabled;
    m_settings.SetSoundEnabled(enabled);
    UpdateStatusIcons();
}

void CMainWindow::OnInfoPanelClick(CControl* form, CControl*, int32_t, int32_t)
{
    auto* self = static_cast<CMainWindow*>(form);
    const int32_t type = self->m_settings.NavigationType == 0 ? 1 : 0;
    self->m_settings.SetNavigationType(type);
    self->m_infoPanel->ShowLabelSet(type);
}

void CMainWindow::OnChartViewNotify(CControl* form, CControl*, int32_t x, int32_t y)
{
    auto* self = static_cast<CMainWindow*>(form);
    CNavChartView& view = self->View();
    if (view.PenTools().ToolMode != CNavChartView::Tool::Pan || view.ViewCalibration() == nullptr ||
        view.PenDrag().DragState != CNavChartView::Drag::Nothing)
        return;
    if (view.IsTracking() && view.TrackingSettings().ZoomFlag) return;
    // The chart cursor is where the pen touched.
    const CPoint2D tapped{static_cast<double>(x), static_cast<double>(y)};
    view.GotoPosition(view.CursorPosition(), tapped);
    view.UpdateTracking();
}

// ---- layout and status --------------------------------------------------------------------

void CMainWindow::UpdateLayout()
{
    CNavChartView& view = View();
    const bool zoomButtons = view.ViewCalibration() != nullptr &&
                             view.PenDrag().DragState == CNavChartView::Drag::Nothing &&
                             !(view.IsTracking() && view.TrackingSettings().ZoomFlag);
    m_zoomInButton->SetVisible(zoomButtons);
    m_zoomOutButton->SetVisible(zoomButtons);
    m_infoPanel->SetVisible(m_settings.NavigationVisible);
    const int32_t panelHeight = m_infoPanel->Visible() ? m_infoPanel->Height() : 0;
    m_chartControl->SetBounds(0, 0, Width(), Height() - panelHeight);
    m_navigationButton->SetParent(m_infoPanel->Visible() ? static_cast<CControl*>(this) : m_chartControl);
}

void CMainWindow::Relayout(int32_t orientation)
{
    CWindow::Relayout(orientation);
    SetBounds(0, 0, GlobalScreenMetrics->ScreenWidth, GlobalScreenMetrics->ScreenHeight);
    const int32_t w = Width();
    const int32_t h = Height();
    const int32_t iconX = w - ScaleX(20);
    m_communicationIcon->SetBounds(iconX, h - ScaleY(82), ScaleX(18), ScaleY(18));
    m_simulatorIcon->SetBounds(iconX, h - ScaleY(82), ScaleX(18), ScaleY(18));
    m_trackingIcon->SetBounds(iconX, h - ScaleY(102), ScaleX(18), ScaleY(18));
    // Beside the tracking icon, whose 100% variant it marks: in the column,
    // between tracking and communication, it would cover both.
    m_zoomIcon->SetBounds(iconX - ScaleX(20), h - ScaleY(102), ScaleX(18), ScaleY(18));
    m_muteIcon->SetBounds(iconX, h - ScaleY(122), ScaleX(18), ScaleY(18));
    m_unsavedIcon->SetBounds(iconX, h - ScaleY(142), ScaleX(18), ScaleY(18));
    m_trackWaitingIcon->SetBounds(iconX, h - ScaleY(162), ScaleX(18), ScaleY(18));
    const int32_t buttonX = w - ScaleX(36);
    m_menuButton->SetBounds(buttonX, ScaleY(4), ScaleX(32), ScaleY(32));
    m_zoomInButton->SetBounds(buttonX, ScaleY(40), ScaleX(32), ScaleY(32));
    m_zoomOutButton->SetBounds(buttonX, ScaleY(76), ScaleX(32), ScaleY(32));
    m_progressBar->SetBounds(ScaleX(5), ScaleY(1), w - ScaleX(10), ScaleY(3));
    m_navigationButton->SetBounds(w - ScaleX(24), h - ScaleY(62), ScaleX(24), ScaleY(62));
    m_infoPanel->SetBounds(0, h - ScaleY(62), w - ScaleX(24), ScaleY(62));
    m_chartControl->SetBounds(0, 0, w, h - (m_infoPanel->Visible() ? m_infoPanel->Height() : 0));
    m_infoPanel->Layout();
    if (m_simulatorPanel != nullptr) m_simulatorPanel->Relayout(orientation);
}

void CMainWindow::SetIcon(CImage* icon, bool visible, bool enabled)
{
    if (icon->Visible() == visible && icon->Enabled == enabled) return;
    icon->SetVisible(visible);
    icon->Enabled = enabled;
    icon->Invalidate();
}

void CMainWindow::UpdateStatusIcons()
{
    const bool simulator = m_settings.SimulatorOn;
    const bool tracking = View().IsTracking();
    // Greyed while the GPS sends nothing: the port is open, no data comes.
    SetIcon(m_communicationIcon, !simulator, m_settings.Open && !Boat().GPSDataStale());
    SetIcon(m_simulatorIcon, simulator, true);
    SetIcon(m_trackingIcon, true, tracking);
    SetIcon(m_zoomIcon, true, tracking && View().TrackingSettings().ZoomFlag);
    SetIcon(m_muteIcon, true, !m_settings.SoundEnabled);
    SetIcon(m_unsavedIcon, m_settings.HasUnsavedValues(), true);
    SetIcon(m_trackWaitingIcon, m_trackPointsWaited, true);
}

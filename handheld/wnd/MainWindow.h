// MainWindow.h: the handheld program's only top-level window for the whole
// run. It owns the chart viewer control with the navigation chart view, the
// fonts, the two fix sounds and the shell's panels; the model objects it
// shows (the settings record, the tile manager, the waypoint manager, the
// device manager, the own ship, the scheduler, the chart collection and the
// tracks shown on the chart) belong to the program's composition root
// (NavigationProgram.h), which it is given.
//
// The root builds it in steps (MainWindow.cpp): the constructor shows the
// splash form and makes the fonts, BuildChartViewer makes the chart viewer
// and the controls once the model objects are there, and FinishStart loads
// the last track and the sounds, asks for a chart set and shows the
// disclaimer; TakeDown undoes BuildChartViewer before the root releases the
// model objects. The first show applies the settings and starts the
// scheduler, whose three channels then drive the own ship and the chart
// (MainWindowOperation.cpp). GlobalMainWindow points to it from the start of
// its construction to the end of its destruction.
//
// User-interface thread only. Texts are Windows-1252.
#pragma once

#include "handheld/common/Vaerlo4Settings.h"
#include "handheld/wnd/MessageOrder.h"

#include "QvLibC/Base/QvLanguageText.h"
#include "QvLibC/Base/QvStr.h"
#include "QvLibC/Base/QvThread.h"
#include "QvLibC/Nav/QvNavBoat.h"
#include "QvLibC/Nav/QvTrackList.h"
#include "QvLibC/Nav/QvUnwrittenTracks.h"
#include "QvLibC/UI/QvWindow.h"
#include "platform/Cursor.h"
#include "platform/IdleInhibit.h"
#include "platform/StorageCards.h"

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

class CButton;
class CException;
class CChartCollection;
class CChartEntry;
class CFont;
class CImage;
class CMessageDialog;
class CMXJ2Chart;
class CNavigationProgram;
class CNavChartView;
class CNavChartViewerControl;
class CNavInfoPanel;
class CNavMsgDevice;
class CNavMsgDeviceManager;
class CNavScheduler;
struct CNavSchedulerChannel;
class CProgressBar;
class CProgressPopup;
class CSimulatorPanel;
class CSplashForm;
class CThread;
class CTileManager;
class CWaveSound;
class CWaypointManager;

extern const CLanguageText kMainWindowLoadingCharts;
extern const CLanguageText kMainWindowUnloadingCharts;
// Caption of the chart set list the main window opens.
extern const CLanguageText kMainWindowChooseChartSet;
// The communication warnings: the caption of both, the text shown when the
// communication stopped, and the no-position question (format 1: nothing
// since the open, format 3: nothing for %d seconds) with its help (formats
// 2 and 4); %s is the port's name.
extern const CLanguageText kMainWindowWarningCaption;
extern const CLanguageText kMainWindowCommunicationStopped;
extern const CLanguageText kMainWindowNoPositionSinceOpen;
extern const CLanguageText kMainWindowNoPositionSinceOpenHelp;
extern const CLanguageText kMainWindowNoPositionFor;
extern const CLanguageText kMainWindowNoPositionForHelp;
extern const CLanguageText kMainWindowUnknownError;
// Storage that fails (told once per run; the track once per failure
// streak: without room, and when its folder cannot be written for another
// reason), and what the track's status icon tells when tapped.
extern const CLanguageText kMainWindowSettingsNotSaved;
extern const CLanguageText kMainWindowTrackNotWritten;
extern const CLanguageText kMainWindowTrackNotWrittenCannotWrite;
extern const CLanguageText kMainWindowTrackPointsWait;
extern const CLanguageText kMainWindowChartsUnreadable;
extern const CLanguageText kMainWindowSettingsDamaged;
// At the program's end: track points that neither the card nor the device's
// own memory takes.
extern const CLanguageText kMainWindowTrackGivenUp;

class CMainWindow;
extern CMainWindow* GlobalMainWindow;

// The folders that can hold charts: "\" first, then every mounted storage
// card as "\<name>".
std::vector<CStr> GetStorageCardFolders();

class CMainWindow : public CWindow {
public:
    // The caption, the splash form, the folders and the fonts; the model
    // objects of `program` are built after this and read only from
    // BuildChartViewer on.
    CMainWindow(const CStr& programName, CNavigationProgram& program);
    ~CMainWindow() override;

    // ---- the start and the end, in the root's order
    // The chart viewer on the tile manager with the view attached to the
    // waypoint manager, the own ship and the tracks, the status icons, the
    // chart buttons, the progress bar, the info panel and the storage-card
    // watch.
    void BuildChartViewer();
    // The chart collection reports its charts and its progress to the window.
    void WatchChartCollection();
    // After the chart scan: the last "Track.trk", the fix sounds, the
    // chart-set choice and the disclaimer.
    void FinishStart();
    // Before the root releases the model objects (the communication has
    // stopped): what BuildChartViewer and FinishStart made goes, the view
    // is detached and the last position written. Idempotent.
    void TakeDown();
    // What the model objects call back, each with this window as context.
    CNavBoat::Callbacks OwnShipCallbacks();
    CThread::CompletionCallback TileManagerCallback();
    // True from BuildChartViewer to TakeDown.
    bool ShowsModel() const { return m_chartControl != nullptr && m_infoPanel != nullptr; }

    // ---- form operations
    void OnShow() override;
    intptr_t WindowMessage(uint32_t message, uintptr_t wParam, intptr_t lParam) override;
    void Relayout(int32_t orientation) override;

    // ---- what the menus and forms use
    void StartCommunication();
    // The GPS on the own ship's simulator port instead of a serial port.
    void StartSimulator();
    bool SimulatorMode() const;
    // writeSetting: record the stop (COM "Open" or "Simluator on" false).
    void StopCommunication(bool writeSetting);
    // Both fix sounds on or off, the setting written, the mute icon shown.
    void SetSoundEnabled(bool enabled);
    void ShowInitialChart();
    // Opens the chart set list when more than one set is in use, when a set
    // appeared (fewer sets before than now), or when none is in use among
    // two or more; with none in use and only one set on the device, that set
    // is switched on without asking.
    void ChooseChartSet(int32_t chartSetsBefore);
    // The chart goes to the back (or to the front) of the viewer's order and
    // leaves the other end if it was there; the setting holds its file path
    // (empty for null).
    void SelectBackchart(CMXJ2Chart* chart);
    void SelectFrontchart(CMXJ2Chart* chart);
    // Neither a front nor a back chart; both settings empty.
    void ResetChartOrder();
    void UpdateLayout();
    void UpdateStatusIcons();
    // After a form's OK has written settings: tells at once when one of its
    // writes failed (FailedWrites as it was before the writes).
    void TellIfSettingsNotSaved(uint32_t failedWritesBefore);
    void UpdateTexts();
    void RefreshLanguage();
    void ApplyViewSettings();

    static void ForceFolder(const CStr& folder);
    static void SetPlotPosition(CNavChartView& view, float x, float y);

    // The model objects the window was given.
    CSettings& Settings() { return m_settings; }
    CNavBoat& Boat() const;
    CNavChartViewerControl& ChartControl() const { return *m_chartControl; }
    CNavChartView& View() const;
    CChartCollection& Collection() const;
    CTrackList& Tracks() { return m_tracks; }
    CTileManager& TileManager() const;
    CNavMsgDeviceManager& DeviceManager() const;
    CNavScheduler& Scheduler() const;
    CNavInfoPanel& InfoPanel() const { return *m_infoPanel; }
    CSplashForm* SplashForm() const { return m_splash.get(); }
    CSimulatorPanel* SimulatorPanel() const { return m_simulatorPanel.get(); }
    CImage* CommunicationIcon() const { return m_communicationIcon; }
    CImage* SimulatorIcon() const { return m_simulatorIcon; }
    CImage* TrackingIcon() const { return m_trackingIcon; }
    CImage* ZoomIcon() const { return m_zoomIcon; }
    CImage* MuteIcon() const { return m_muteIcon; }
    // Shown while settings wait to be saved.
    CImage* UnsavedIcon() const { return m_unsavedIcon; }
    // Shown while track points wait in memory for their file; a tap tells
    // what waits and why.
    CImage* TrackWaitingIcon() const { return m_trackWaitingIcon; }
    // Track points that wait in memory: the recording's not yet in its file
    // and those of the finished recordings that wait for room.
    int32_t TrackPointsWaiting() const;
    // The main window's messages, one at a time.
    CMessageOrder& Messages() { return m_messages; }
    CButton* MenuButton() const { return m_menuButton; }
    const CWaveSound& FixLostSound() const { return *m_fixLostSound; }
    const CWaveSound& FixRestoredSound() const { return *m_fixRestoredSound; }
    CButton* ZoomInButton() const { return m_zoomInButton; }
    CButton* NavigationButton() const { return m_navigationButton; }
    CProgressBar* TileProgressBar() const { return m_progressBar; }
    uint32_t PendingChanges() const { return m_pendingChanges; }
    // The open no-position warning (shown without a modal loop), or null.
    CMessageDialog* NoPositionWarning() const { return m_noPositionWarning.get(); }

    // ---- scheduler channels
    void OnTick100ms(CNavSchedulerChannel* channel);
    void OnTickDevices(CNavSchedulerChannel* channel);
    void OnTickView(CNavSchedulerChannel* channel);
    // Takes the screen-awake hold while the own ship runs, ends it when not.
    void KeepScreenAwakeWhileRunning();

private:
    void BuildShell(const CStr& programName);
    void ApplySettings();
    void LoadStartTrack();
    void LoadSound(CWaveSound& sound, const char* fileName);
    void OnTileProgress(int32_t done, int32_t total);
    void ShowChartProgress(const CLanguageText& text, int32_t current, int32_t total);
    void StorageCardChanged(intptr_t notification);
    static void SetIcon(CImage* icon, bool visible, bool enabled);

    // Own-ship callbacks.
    void OnBoatStarted(CNavBoat* boat, int32_t error);
    void OnCommunicationStopped(CNavBoat* boat, CNavMsgDevice* device, int32_t state, int32_t error);
    void OnDeviceError(CNavBoat* boat, CNavMsgDevice* device, int32_t error, bool final);
    void OnNoPositionWarning(CNavBoat* boat, CNavMsgDevice* device, int32_t state);
    void OnPositionRestored(CNavBoat* boat, CNavMsgDevice* device, int32_t state);
    static void OnNoPositionWarningClosed(void* context, CWindow* dialog);
    // The recording before a date jump, shown with the tracks of earlier
    // connections while the track is drawn; when the card refused its file
    // it waits for room as a stopped recording does.
    void OnRecordingPartEnded(std::unique_ptr<CNavTrack> part);
    // A device that failed to open or closed, inside its callback: the
    // icon, the panel and the boat show it at once, and the "communication
    // has stopped" warning (with the reason below its text when there is
    // one) waits for the view channel. A communication that has not started
    // ends at once; a running one keeps its other devices until the warning
    // is answered, then ends (written).
    void CommunicationFailed(const CStr& reason = CStr());
    // Status icons, info panel and chart after the GPS's data went silent
    // or came back.
    void ShowGPSDataState();
    void ShowNoPositionWarning(const CStr& question, const CStr& help);
    void CloseNoPositionWarning();
    // Chart collection and tile manager callbacks.
    void OnChartEnabled(CChartEntry* entry, int32_t gone);
    void OnChartProgress(int32_t current, int32_t total);
    void OnChartUnloadProgress(int32_t current, int32_t total);
    void OnTileManagerTerminate(CThread* thread, int32_t error, CException* exception, bool& handled);
    // Buttons and taps.
    static void OnZoomIn(CControl* form, CControl* control, int32_t x, int32_t y);
    static void OnZoomOut(CControl* form, CControl* control, int32_t x, int32_t y);
    static void OnNavButton(CControl* form, CControl* control, int32_t x, int32_t y);
    static void OnMenuButton(CControl* form, CControl* control, int32_t x, int32_t y);
    static void OnChartViewMenu(CControl* form, CControl* control, int32_t x, int32_t y);
    static void OnInfoPanelClick(CControl* form, CControl* control, int32_t x, int32_t y);
    static void OnChartViewNotify(CControl* form, CControl* control, int32_t x, int32_t y);
    void OnSimulatorPanelClose(CSimulatorPanel* panel);

    // The messages (MainWindowStorage.cpp) go through m_messages: one at a
    // time, and none inside the data path (a fix, a device's report or
    // failure): what comes up there is noted and told from the view
    // channel, whose box leaves the scheduler and the delivery of the
    // devices' data running. The communication warning goes first (it
    // closes the no-position question: the failure answers it).
    void TellWaitingMessages();
    // The modal "Warning" box with OK.
    void ShowWarning(const CStr& text);
    using Message = CMessageOrder::Message;
    // Storage that fails: each problem is told once per run (the track once
    // per failure streak), in a warning box and in the log; the voyage goes on.
    // Noted, then told at once unless another message is open.
    void TellStorageProblem(Message problem, const std::string& detail);
    // Noted (and logged) only: told by TellWaitingMessages.
    void NoteStorageProblem(Message problem, const std::string& detail);
    // The warning box of a problem, as the order shows it.
    CMessageOrder::Show StorageMessage(Message problem);
    // The chart set list, as a message.
    void OpenChartSetList();
    // The "communication has stopped" warning, with the reason below its
    // text when there is one; its answer ends a running communication.
    void ShowCommunicationWarning(const CStr& reason);
    // The no-position question for the device's no-data state; one that
    // waited is asked only while the state lasts and the communication runs.
    enum class Recheck { No, Yes };
    CMessageOrder::Shown AskNoPosition(CNavMsgDevice* device, int32_t state, Recheck recheck);
    // The track's waiting points after a write or a retry: the icon follows
    // them, and once none waits a new failure is told again.
    void FollowWaitingTrackPoints();
    // The track warning, when it is still open once everything is written.
    void CloseOpenTrackWarning();
    static void OnTrackWaitingIcon(CControl* form, CControl* control, int32_t x, int32_t y);
    void OnSettingsSaveFailed(int32_t error);
    void OnTrackFileError(CNavBoat* boat, int32_t error);
    // The recording at the end of the communication: into the chart's
    // tracks (when drawn); one whose file missed changes is written once
    // more, and waits for room when that fails too.
    void FinishRecording(std::unique_ptr<CNavTrack> track);
    // A finished recording (also the part before a date jump) into the
    // chart's tracks (when drawn); one whose file misses changes waits for
    // room in m_unwrittenTracks and the chart draws a copy.
    void KeepFinishedRecording(std::unique_ptr<CNavTrack> track);
    // At the program's end: the recordings that wait for room are tried
    // once more, else kept in the device's own memory until the next start
    // puts them into "Tracks"; what can be kept nowhere is told before it
    // is given up.
    void KeepUnwrittenTracksAtEnd();
    // The view channel's saving: the last position every few seconds of the
    // channel's clock, and the settings that wait after a failure.
    void SaveSettingsOnTick(const CNavSchedulerChannel& channel);
    // At the first show: hives set aside as damaged, charts all refused.
    void TellStartProblems();
    // After a scan: when it found chart files and could read none of them.
    void TellIfChartsUnreadable(const std::string& where);

    CNavigationProgram& m_program;
    CSettings& m_settings;
    CTrackList& m_tracks;
    CImage* m_simulatorIcon = nullptr;           // children of the chart control
    std::unique_ptr<CSimulatorPanel> m_simulatorPanel;
    CImage* m_communicationIcon = nullptr;
    CImage* m_muteIcon = nullptr;
    CImage* m_trackingIcon = nullptr;
    CImage* m_zoomIcon = nullptr;
    CImage* m_unsavedIcon = nullptr;
    CImage* m_trackWaitingIcon = nullptr;
    CMessageOrder m_messages;
    // A running communication whose device closed: it ends when its warning
    // is answered (or sooner, when it is stopped otherwise).
    bool m_stopWhenWarningAnswered = false;
    // The last error of a track write (why the points wait), and whether
    // any waited at the last look.
    int32_t m_trackFileError = 0;
    bool m_trackPointsWaited = false;
    CStr m_trackWarningText;                     // the track warning's text as last shown
    // Finished recordings whose file waits for room (retried with the settings).
    CUnwrittenTracks m_unwrittenTracks;
    double m_lastSettingsSave = 0.0;             // the view channel's time (days) of the last save
    CButton* m_menuButton = nullptr;
    CButton* m_zoomInButton = nullptr;
    CButton* m_zoomOutButton = nullptr;
    CButton* m_navigationButton = nullptr;
    CNavInfoPanel* m_infoPanel = nullptr;        // a child of the window
    CStr m_soundsFolder;
    CStr m_tracksFolder;
    std::unique_ptr<CWaveSound> m_fixLostSound;
    std::unique_ptr<CWaveSound> m_fixRestoredSound;
    std::unique_ptr<CProgressPopup> m_progressPopup;
    std::unique_ptr<CSplashForm> m_splash;
    // Owned while open; once closed the toolkit deletes it.
    std::unique_ptr<CMessageDialog> m_noPositionWarning;
    uint32_t m_pendingChanges = 0;
    std::unique_ptr<CFont> m_smallFont;
    std::unique_ptr<CFont> m_boldFont8;
    std::unique_ptr<CFont> m_boldFont12;
    std::unique_ptr<CFont> m_boldFont15;
    std::unique_ptr<CFont> m_secondSmallFont;
    CProgressBar* m_progressBar = nullptr;       // a child of the window
    CNavChartViewerControl* m_chartControl = nullptr;   // a child of the window
    std::unique_ptr<platform::StorageCardWatch> m_storageCards;
    // The wait cursor from StartCommunication until the own ship runs or
    // the communication stops.
    std::unique_ptr<platform::WaitCursor> m_startingCursor;
    // Held exactly while the own ship runs.
    std::unique_ptr<platform::ScreenAwakeHold> m_screenAwake;
};

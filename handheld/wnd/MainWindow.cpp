// The main window's construction and shut-down: the steps of the start and
// the end the composition root (NavigationProgram.cpp) calls in its fixed
// order, and what the window owns.
#include "handheld/wnd/MainWindow.h"

#include "handheld/wnd/AppStart.h"
#include "handheld/wnd/NavInfoPanel.h"
#include "handheld/wnd/NavigationProgram.h"
#include "handheld/wnd/ProgressPopup.h"
#include "handheld/wnd/SimulatorPanel.h"
#include "handheld/wnd/SplashForm.h"

#include "QvLibC/Base/QvErrors.h"
#include "QvLibC/Base/QvException.h"
#include "QvLibC/Base/QvFiles.h"
#include "QvLibC/Base/QvProgramInfo.h"
#include "QvLibC/Base/QvScreenMetrics.h"
#include "QvLibC/Base/QvWaveSound.h"
#include "QvLibC/ChartView/QvNavChartView.h"
#include "QvLibC/ChartView/QvNavChartViewerControl.h"
#include "QvLibC/MXJ2/QvMXJ2PDACharts.h"
#include "QvLibC/Nav/QvNavBoat.h"
#include "QvLibC/Nav/QvNavTrack.h"
#include "QvLibC/NavMsg/QvNavMsgGPS.h"
#include "QvLibC/UI/QvButton.h"
#include "QvLibC/UI/QvFont.h"
#include "QvLibC/UI/QvGUIFolder.h"
#include "QvLibC/UI/QvImage.h"
#include "QvLibC/UI/QvMessageDialog.h"
#include "QvLibC/UI/QvProgressBar.h"
#include "platform/Log.h"
#include "platform/MessageBox.h"
#include "platform/StorageCards.h"
#include "platform/WindowSystem.h"

#include <string>

CMainWindow* GlobalMainWindow = nullptr;

const CLanguageText kMainWindowLoadingCharts = {{"Loading charts", "Kaarten laden", "Karten laden", "", "", "", "", ""}};
const CLanguageText kMainWindowUnloadingCharts = {
    {"Unloading charts", "Kaarten uitladen", "Karten entladen", "", "", "", "", ""}};

namespace {

const CLanguageText kMainWindowDisclaimerCaption = {{"Disclaimer", "Waarschuwing", "Warnung", "", "", "", "", ""}};
const CLanguageText kMainWindowDisclaimer = {{
    "The use of this program and the charts is at your own risk.\n\nQuorvane Software cannot be held responsible "
    "for any damage caused by the use of this program.",
    "Gebruik van dit programma en kaarten is geheel voor eigen risico.\n\nQuorvane Software stelt zich niet "
    "aansprakelijk voor schade tengevolge van het gebruik ervan.",
    "Die Benutzung dieses Programms und dieser Karten ist auf eigenes Risiko.\r\n\r\nQuorvane Software kann nicht "
    "verantwortlich gemacht werden f\xFCr Schaden durch Benutzung dieses Programms.",
    "", "", "", "", ""}};

constexpr const char* kMainWindowSource = "wnd\\wndMain";
// The system message box's OK button with the warning icon.
constexpr uint32_t kMainWindowWarningStyle = 0x00000030;
// The parent owns the icon. The caller keeps a plain pointer, which is valid only as long as the
// chart control lives.
CImage* MakeStatusIcon(CControl* parent, const char* picture)
{
    auto* icon = new CImage(parent, GUIPicturePath(picture));
    return icon;
}

CButton* MakeChartButton(CControl* parent, CFont* font, const char* picture, CControlPointEvent onClick)
{
    auto* button = new CButton(parent, CStr(), font);
    button->FillWhenPressed = false;
    button->Invalidate();
    button->LoadBitmap(GUIPicturePath(picture));
    button->OnClick = onClick;
    return button;
}

}  // namespace

// The root comes first even when no card is mounted. A card named "Storage Card" gives "\Storage
// Card", while a name that already starts with a backslash is taken as it is. The test for an
// empty name must come before front(), which is undefined on an empty string.
std::vector<CStr> GetStorageCardFolders()
{
    std::vector<CStr> folders{CStr("\\")};
    for (const std::string& card : platform::MountedStorageCards()) {
        if (!card.empty() && card.front() == '\\') folders.emplace_back(std::string_view(card));
        else folders.push_back(CStr("\\").Concat(CStr(std::string_view(card))));
    }
    return folders;
}

CMainWindow::CMainWindow(const CStr& programName, CNavigationProgram& program)
    : CWindow(programName, nullptr)
    , m_program(program)
    , m_settings(program.Settings())
    , m_tracks(program.Tracks())
{
    GlobalMainWindow = this;
    try {
        BuildShell(programName);
    } catch (...) {
        // The destructor does not run for an object whose constructor throws, so the global
        // pointer has to be cleared here or it would point to a dead window.
        GlobalMainWindow = nullptr;
        throw;
    }
}

// Runs inside the constructor, before the program's model objects are built, so nothing here may
// use Boat(), Collection() or View(). The splash form comes before the folders and fonts so that
// it is on the screen while they are made.
void CMainWindow::BuildShell(const CStr& programName)
{
    Invalidate();
    // UpdateWindow paints at once instead of waiting for a message loop. It is skipped when the
    // window has no handle.
    if (GetWindowHandle() != platform::WindowHandle::None) platform::UpdateWindow(GetWindowHandle());

    m_progressPopup = std::make_unique<CProgressPopup>(this);
    const CStr productName = GlobalProgramInfo != nullptr ? GlobalProgramInfo->ProductName : programName;
    m_splash = std::make_unique<CSplashForm>(productName, this);
    // The platform's capture and the toolkit's own record of it are cleared together, so that the
    // two agree when the splash form appears.
    platform::ReleaseCapture();
    CapturedControl = nullptr;
    m_splash->SetVisible(true);
    m_splash->Invalidate();
    platform::UpdateWindow(m_splash->GetWindowHandle());

    // Without program information the root serves as program folder, which gives "\Sounds\" and
    // "\Tracks\". The trailing backslash matters: file names are appended directly, as in
    // LoadStartTrack and LoadSound.
    const CStr programFolder = GlobalProgramInfo != nullptr ? GlobalProgramInfo->ProgramFolder : CStr("\\");
    m_soundsFolder = programFolder.ConcatText("Sounds\\");
    m_tracksFolder = programFolder.ConcatText("Tracks\\");
    // Only the tracks folder is created. A failure throws and ends the construction, whereas a
    // missing sound file is merely logged later.
    ForceFolder(m_tracksFolder);

    m_smallFont = std::make_unique<CFont>(CStr("Tahoma"), 7, 0);
    m_secondSmallFont = std::make_unique<CFont>(CStr("Tahoma"), 7, 0);
    m_boldFont8 = std::make_unique<CFont>(CStr("Tahoma"), 8, kFontBold);
    m_boldFont12 = std::make_unique<CFont>(CStr("Tahoma"), 12, kFontBold);
    m_boldFont15 = std::make_unique<CFont>(CStr("Tahoma"), 15, kFontBold);
}

// Each callback is bound to this very object, so the window has to exist whenever the own ship
// makes one of these calls.
CNavBoat::Callbacks CMainWindow::OwnShipCallbacks()
{
    CNavBoat::Callbacks callbacks;
    callbacks.Started = CNavBoat::StartedCallback::Bind<&CMainWindow::OnBoatStarted>(*this);
    callbacks.DeviceError = CNavBoat::DeviceErrorCallback::Bind<&CMainWindow::OnDeviceError>(*this);
    callbacks.NoData = CNavBoat::DeviceStateCallback::Bind<&CMainWindow::OnNoPositionWarning>(*this);
    callbacks.DataBack = CNavBoat::DeviceStateCallback::Bind<&CMainWindow::OnPositionRestored>(*this);
    callbacks.CommunicationStopped =
        CNavBoat::CommunicationStoppedCallback::Bind<&CMainWindow::OnCommunicationStopped>(*this);
    callbacks.TrackFileError = CNavBoat::TrackFileErrorCallback::Bind<&CMainWindow::OnTrackFileError>(*this);
    return callbacks;
}

CThread::CompletionCallback CMainWindow::TileManagerCallback()
{
    return CThread::CompletionCallback::Bind<&CMainWindow::OnTileManagerTerminate>(*this);
}

// Needs the tile manager, the waypoint manager and the own ship, so the program must have built
// them first. ShowsModel stays false until the info panel, made near the end, exists as well as
// the chart control.
void CMainWindow::BuildChartViewer()
{
    m_pendingChanges = 0;
    // View() goes through this pointer, so no line above may use the view.
    m_chartControl = new CNavChartViewerControl(this);
    m_chartControl->Init(&TileManager());
    m_chartControl->SetParent(this);
    m_chartControl->OnDoubleClick = &OnChartViewNotify;
    m_chartControl->DoubleClickEnabled = true;
    m_chartControl->OnTapAndHold = &OnChartViewMenu;
    m_chartControl->TapAndHoldEnabled = true;
    View().EditAnnotations([](auto& annotations) { annotations.DrawCursor = false; });
    m_chartControl->SetBounds(0, 0, GlobalScreenMetrics->ScreenWidth, GlobalScreenMetrics->ScreenHeight);

    View().Attach(&m_program.WaypointManager(), nullptr, &Boat());
    View().EditOwnShip([](auto& ownShip) { ownShip.OwnShipSimpleMarker = true; });
    // The view is given the address of the list, not a copy; the track that LoadStartTrack adds
    // later goes into the same list.
    View().EditTracks([&](auto& trackOptions) {
        trackOptions.TrackList = &m_tracks;
        trackOptions.DrawTrackList = true;
    });
    SetPlotPosition(View(), 0.5F, 0.5F);

    m_communicationIcon = MakeStatusIcon(m_chartControl, "img_status_communication.bmp");
    m_simulatorIcon = MakeStatusIcon(m_chartControl, "img_status_sim.bmp");
    m_simulatorIcon->Transparent = true;
    m_simulatorIcon->Invalidate();
    m_simulatorIcon->HitTestable = false;
    m_trackingIcon = MakeStatusIcon(m_chartControl, "img_status_tracking.bmp");
    m_zoomIcon = MakeStatusIcon(m_chartControl, "img_status_zoom100.bmp");
    m_muteIcon = MakeStatusIcon(m_chartControl, "img_status_mute.bmp");
    m_unsavedIcon = MakeStatusIcon(m_chartControl, "img_status_unsaved.bmp");
    m_trackWaitingIcon = MakeStatusIcon(m_chartControl, "img_status_track_waiting.bmp");
    // The argument list has no count and ends with nullptr. The simulator icon is left out because
    // it was made transparent on its own above.
    SetControlsTransparent(1, m_communicationIcon, m_trackingIcon, m_zoomIcon, m_muteIcon, m_unsavedIcon,
                           m_trackWaitingIcon, nullptr);
    // Pen input passes through them to the chart; a tap on the waiting
    // track's icon tells what waits and why.
    SetControlsHitTestable(0, m_communicationIcon, m_trackingIcon, m_zoomIcon, m_muteIcon, m_unsavedIcon, nullptr);
    m_trackWaitingIcon->OnClick = &OnTrackWaitingIcon;
    m_trackWaitingIcon->SetVisible(false);
    // The settings belong to the program and not to this window, so TakeDown has to unbind this
    // again.
    m_settings.OnSaveFailed = decltype(m_settings.OnSaveFailed)::Bind<&CMainWindow::OnSettingsSaveFailed>(*this);

    m_menuButton = MakeChartButton(m_chartControl, m_boldFont8.get(), "btn_menu_small.bmp", &OnMenuButton);

    // The bar and the info panel are children of the window, unlike the icons and buttons, so they
    // do not go when TakeDown deletes the chart control.
    m_progressBar = new CProgressBar(this);
    m_progressBar->Position = 0;
    m_progressBar->Minimum = 0;
    m_progressBar->Maximum = 100;
    m_progressBar->BarColour = 0xC56A31;
    m_progressBar->BackgroundColour = 0xEBEBEB;
    m_progressBar->SetVisible(false);

    m_zoomInButton = MakeChartButton(m_chartControl, m_boldFont15.get(), "btn_zoom_in.bmp", &OnZoomIn);
    m_zoomOutButton = MakeChartButton(m_chartControl, m_boldFont15.get(), "btn_zoom_out.bmp", &OnZoomOut);
    m_navigationButton = MakeChartButton(m_chartControl, m_boldFont15.get(), "btn_nav_expand.bmp", &OnNavButton);
    // The button carries two pictures: expand normally and collapse while it is toggled.
    m_navigationButton->LoadToggledBitmap(GUIPicturePath("btn_nav_collapse.bmp"));
    SetControlsTransparent(1, m_menuButton, m_zoomInButton, m_zoomOutButton, m_navigationButton, nullptr);

    m_infoPanel = new CNavInfoPanel(this);
    m_infoPanel->OnClick = &OnInfoPanelClick;

    // Storage cards coming and going arrive as kMessageFileChange.
    m_storageCards = platform::StorageCardWatch::Start(GetWindowHandle(), platform::kMessageFileChange);
}

// Anything the collection loaded before this call has not been reported to the window. Loading and
// unloading get separate handlers.
void CMainWindow::WatchChartCollection()
{
    CChartCollection& collection = Collection();
    collection.OnChartChanged = CChartCollection::ChartChanged::Bind<&CMainWindow::OnChartEnabled>(*this);
    collection.OnLoadProgress = CChartCollection::Progress::Bind<&CMainWindow::OnChartProgress>(*this);
    collection.OnUnloadProgress = CChartCollection::Progress::Bind<&CMainWindow::OnChartUnloadProgress>(*this);
}

// Comes after BuildChartViewer and the chart scan: it uses the own ship's GPS device, and the
// choice of a chart set depends on the sets already found.
void CMainWindow::FinishStart()
{
    LoadStartTrack();

    m_fixLostSound = std::make_unique<CWaveSound>();
    LoadSound(*m_fixLostSound, "GPS lost.wav");
    m_fixRestoredSound = std::make_unique<CWaveSound>();
    LoadSound(*m_fixRestoredSound, "GPS restored.wav");
    // The GPS device only borrows the two sounds. The window keeps ownership, so TakeDown clears
    // these pointers before it frees the sounds. Real is used without a null check and must be set
    // by now.
    CNavMsgGPS* gps = Boat().GPSDevices().Real.get();
    gps->FixLostSound = m_fixLostSound.get();
    gps->FixRestoredSound = m_fixRestoredSound.get();

    // Passing the present count as the count before means that no set can seem to have just
    // appeared. With two sets on the device and one in use, the list therefore stays closed; only
    // the number in use can open it.
    ChooseChartSet(Collection().GetChartSetCount());

    const CStr caption = GetLanguageString(kMainWindowDisclaimerCaption);
    const CStr disclaimer = GetLanguageString(kMainWindowDisclaimer);
    // The active window, when there is one, owns the box; otherwise it has no owner.
    platform::ShowMessageBox(ActiveWindow != nullptr ? ActiveWindow->GetWindowHandle() : platform::WindowHandle::None,
                             disclaimer.View(), caption.View(), kMainWindowWarningStyle);
}

// TakeDown is called here too, in case the program has not done so. The popup and the splash form
// come from the constructor, so they are released here. The global pointer is cleared last, so
// code that runs during the shut-down can still use it.
CMainWindow::~CMainWindow()
{
    TakeDown();
    m_progressPopup.reset();
    m_splash.reset();
    GlobalMainWindow = nullptr;
}

// A second run, such as the destructor's, finds the owning pointers empty and the chart control
// null, so nothing is freed twice; the last position is simply saved again.
void CMainWindow::TakeDown()
{
    m_screenAwake.reset();
    m_startingCursor.reset();
    // The message order is told that the question is closed only when one is really open, and
    // before the pointer is emptied.
    if (m_noPositionWarning != nullptr) m_messages.Closed(Message::NoPosition);
    m_noPositionWarning.reset();
    // The last position and the recordings that wait for room are written
    // now; a failure of the settings can no longer be shown.
    m_settings.OnSaveFailed = {};
    m_settings.SaveLastPosition();
    KeepUnwrittenTracksAtEnd();
    // The own ship may not exist, for example when the start failed early, and Boat() may not be
    // called then. While it exists, its GPS device must let go of the sounds before they are freed
    // below.
    if (m_program.HasBoat()) {
        CNavMsgGPS* gps = Boat().GPSDevices().Real.get();
        gps->FixLostSound = nullptr;
        gps->FixRestoredSound = nullptr;
    }
    m_fixLostSound.reset();
    m_fixRestoredSound.reset();
    m_secondSmallFont.reset();
    m_smallFont.reset();
    m_boldFont8.reset();
    m_boldFont12.reset();
    m_boldFont15.reset();
    m_storageCards.reset();
    // The view belongs to the chart control, so it has to be detached from the model objects
    // before the delete. The null afterwards makes ShowsModel false and lets a second call skip
    // this block.
    if (m_chartControl != nullptr) {
        View().Detach();
        delete m_chartControl;                    // the view, the icons and the chart buttons with it
        m_chartControl = nullptr;
    }
}

// Valid only between BuildChartViewer and TakeDown, as the pointer is not checked. Code that may
// run outside that span should ask ShowsModel first.
CNavChartView& CMainWindow::View() const { return *m_chartControl->NavView(); }
// These objects are asked from the program on every call because they do not exist yet when the
// window is constructed. Settings and tracks do, so the constructor binds them as references.
CNavBoat& CMainWindow::Boat() const { return m_program.Boat(); }
CChartCollection& CMainWindow::Collection() const { return m_program.Collection(); }
CTileManager& CMainWindow::TileManager() const { return m_program.TileManager(); }
CNavMsgDeviceManager& CMainWindow::DeviceManager() const { return m_program.DeviceManager(); }
CNavScheduler& CMainWindow::Scheduler() const { return m_program.Scheduler(); }

// An existing folder is left alone. ForceDirectories reports failure through error, which becomes
// an exception whose text is made from the error and the folder, so a caller that goes on can
// count on the folder.
void CMainWindow::ForceFolder(const CStr& folder)
{
    if (DirectoryExists(folder)) return;
    int32_t error = 0;
    ForceDirectories(folder, error);
    if (error != 0) throw CException(MakeErrorText(error, folder, kMainWindowSource, 51));
}

void CMainWindow::SetPlotPosition(CNavChartView& view, float x, float y)
{
    view.EditTracking([&](auto& tracking) {
        tracking.PlotPosition[0] = x;
        tracking.PlotPosition[1] = y;
    });
}

// Without the file the list stays as it is and the start goes on. Otherwise the list takes
// ownership of the track, whatever error says.
void CMainWindow::LoadStartTrack()
{
    const CStr path = m_tracksFolder.ConcatText("Track.trk");
    if (!FileExists(path)) return;
    auto track = std::make_unique<CNavTrack>(CNavTrack::WriteFile::No);
    int32_t error = 0;
    // A damaged file still shows what was read before the damage.
    track->LoadFile(path, error);
    m_tracks.Add(std::move(track));
}

// A sound that cannot be read is no reason not to navigate: it is logged
// and the program runs without it (a sound without data plays nothing).
void CMainWindow::LoadSound(CWaveSound& sound, const char* fileName)
{
    const CStr path = m_soundsFolder.ConcatText(fileName);
    int32_t error = 0;
    sound.Load(path, error);
    if (error == 0) return;
    // With "\" as program folder, the line starts: sound "\Sounds\GPS lost.wav" not loaded. The
    // reason for the error comes last.
    std::string line = "sound \"";
    line += path.View();
    line += "\" not loaded, the program runs without it: ";
    line += GetErrorText(error);
    platform::Log(platform::LogLevel::Warning, line);
}

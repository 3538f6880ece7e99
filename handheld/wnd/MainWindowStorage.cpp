// The main window and storage that fails: settings that cannot be saved, a
// track that cannot be written, a card whose charts cannot be read, a
// damaged settings file. Each is an event of life at sea, not a fault of the
// program: it is told once per run, in a warning box and in the log, and the
// voyage goes on. Settings that wait to be saved also show a status icon
// until a later save succeeds; a form's OK tells its own failure at once.
//
// No box opens inside the data path: a problem that comes up while a fix or
// a device's report is delivered is noted there and told from the view
// channel, whose box leaves the fixes flowing (the scheduler and the
// delivery of the devices' data go on in its loop). The communication
// warning (MainWindowOperation.cpp) waits there the same way. One message at
// a time: a problem waits while the no-position question or another warning
// is open, and that question waits while a warning is open. The settings and
// the track log their own failure streaks (the error's text at the start, a
// count at the end).
#include "handheld/wnd/MainWindow.h"

#include "QvLibC/Base/QvErrors.h"
#include "QvLibC/MXJ2/QvMXJ2PDACharts.h"
#include "QvLibC/Nav/QvNavBoat.h"
#include "QvLibC/Nav/QvNavSchedulerChannel.h"
#include "QvLibC/Nav/QvNavTrack.h"
#include "QvLibC/NavMsg/QvNavMsgDevice.h"
#include "QvLibC/UI/QvImage.h"
#include "QvLibC/UI/QvMessageDialog.h"
#include "platform/Log.h"
#include "platform/MessageBox.h"
#include "platform/Registry.h"

#include <string>
#include <utility>

const CLanguageText kMainWindowSettingsNotSaved = {
    {"The settings could not be saved. Vaerlo 4 goes on with the settings as they are and saves them as soon as "
     "it can.",
     "De instellingen konden niet worden opgeslagen. Vaerlo 4 gaat verder met de instellingen zoals ze zijn en slaat "
     "ze op zodra dat kan.",
     "Die Einstellungen konnten nicht gespeichert werden. Vaerlo 4 arbeitet mit den Einstellungen weiter und "
     "speichert sie, sobald es geht.",
     "", "", "", "", ""}};
const CLanguageText kMainWindowTrackNotWritten = {
    {"The track could not be written. Vaerlo 4 keeps recording and writes the track as soon as there is room "
     "again.",
     "Het spoor kon niet worden opgeslagen. Vaerlo 4 blijft opnemen en schrijft het spoor weg zodra er weer ruimte "
     "is.",
     "Der Track konnte nicht gespeichert werden. Vaerlo 4 zeichnet weiter auf und schreibt den Track, sobald wieder "
     "Platz ist.",
     "", "", "", "", ""}};
const CLanguageText kMainWindowTrackNotWrittenCannotWrite = {
    {"The track could not be written. Vaerlo 4 keeps recording and writes the track as soon as it can.",
     "Het spoor kon niet worden opgeslagen. Vaerlo 4 blijft opnemen en schrijft het spoor weg zodra dat kan.",
     "Der Track konnte nicht gespeichert werden. Vaerlo 4 zeichnet weiter auf und schreibt den Track, sobald es "
     "geht.",
     "", "", "", "", ""}};
const CLanguageText kMainWindowTrackPointsWait = {
    {"%d track points wait in memory. Vaerlo 4 writes them as soon as it can.\n\n%s",
     "%d spoorpunten wachten in het geheugen. Vaerlo 4 schrijft ze weg zodra dat kan.\n\n%s",
     "%d Trackpunkte warten im Speicher. Vaerlo 4 schreibt sie, sobald es geht.\n\n%s",
     "", "", "", "", ""}};
const CLanguageText kMainWindowTrackGivenUp = {
    {"The track could not be written: neither the storage card nor the device's memory has room for it. The part "
     "not yet written is lost when Vaerlo 4 ends.",
     "Het spoor kon niet worden opgeslagen: de geheugenkaart noch het geheugen van het apparaat heeft er ruimte voor. "
     "Het deel dat nog niet is opgeslagen gaat verloren wanneer Vaerlo 4 stopt.",
     "Der Track konnte nicht gespeichert werden: weder die Speicherkarte noch der Speicher des Ger\xE4ts hat Platz "
     "daf\xFCr. Der noch nicht gespeicherte Teil geht verloren, wenn Vaerlo 4 endet.",
     "", "", "", "", ""}};
const CLanguageText kMainWindowChartsUnreadable = {
    {"None of the charts on the storage card could be read. The chart files may be damaged.",
     "Geen van de kaarten op de geheugenkaart kon worden gelezen. De kaartbestanden zijn mogelijk beschadigd.",
     "Keine der Karten auf der Speicherkarte konnte gelesen werden. Die Kartendateien sind m\xF6glicherweise "
     "besch\xE4" "digt.",
     "", "", "", "", ""}};
const CLanguageText kMainWindowSettingsDamaged = {
    {"The settings file was damaged and has been set aside. The settings that could be read are kept; the others "
     "are back to their defaults.",
     "Het instellingenbestand was beschadigd en is apart gezet. De instellingen die gelezen konden worden zijn "
     "behouden; de andere staan weer op hun standaardwaarde.",
     "Die Einstellungsdatei war besch\xE4" "digt und wurde beiseitegelegt. Die lesbaren Einstellungen bleiben "
     "erhalten; die anderen sind wieder auf ihren Standardwerten.",
     "", "", "", "", ""}};

namespace {

// The system message box's OK button with the warning icon.
constexpr uint32_t kWarningBoxStyle = 0x00000030;
// Seconds between saves of the last position: a kill loses at most these
// seconds of the voyage's end.
constexpr double kStoragePositionSaveSeconds = 5.0;
constexpr double kStorageSecondsPerDay = 86400.0;

using Message = CMessageOrder::Message;

struct StorageProblemText {
    Message problem;
    const CLanguageText* text;
    const char* logName;       // null: the settings and the track log their own streaks
};
constexpr StorageProblemText kStorageProblemTexts[] = {
    {Message::SettingsNotSaved, &kMainWindowSettingsNotSaved, nullptr},
    {Message::TrackNotWritten, &kMainWindowTrackNotWritten, nullptr},
    {Message::ChartsRefused, &kMainWindowChartsUnreadable, "no chart on the card could be read"},
    {Message::SettingsDamaged, &kMainWindowSettingsDamaged, "damaged settings file set aside"},
};

const StorageProblemText& StorageProblemTextOf(Message problem)
{
    for (const StorageProblemText& text : kStorageProblemTexts)
        if (text.problem == problem) return text;
    throw CException("no text for this storage problem");
}

// A track that cannot be written for want of room waits for room; one whose
// folder cannot be written (a write-protected card) is not told so.
const CLanguageText& TrackNotWrittenText(int32_t error)
{
    return error == ErrDiskFull ? kMainWindowTrackNotWritten : kMainWindowTrackNotWrittenCannotWrite;
}

// The text with its first "%d" replaced by the number and its first "%s" by
// `why`, which is copied as it stands.
CStr FillInCountAndWhy(const CStr& text, int32_t count, const CStr& why)
{
    std::string filled(text.View());
    if (const size_t at = filled.find("%d"); at != std::string::npos) filled.replace(at, 2, std::to_string(count));
    if (const size_t at = filled.find("%s"); at != std::string::npos) filled.replace(at, 2, why.View());
    return CStr(std::string_view(filled));
}

} // namespace

void CMainWindow::TellWaitingMessages()
{
    if (m_messages.Waits(Message::CommunicationStopped)) {
        // The failure answers the question whether to keep the communication open.
        m_messages.Withdraw(Message::NoPosition);
        if (m_messages.Open() == Message::NoPosition) CloseNoPositionWarning();
    }
    m_messages.TellWaiting();
}

void CMainWindow::ShowWarning(const CStr& text)
{
    const CStr caption = GetLanguageString(kMainWindowWarningCaption);
    platform::ShowMessageBox(ActiveWindow != nullptr ? ActiveWindow->GetWindowHandle() : platform::WindowHandle::None,
                             text.View(), caption.View(), kWarningBoxStyle);
}

void CMainWindow::TellStorageProblem(Message problem, const std::string& detail)
{
    NoteStorageProblem(problem, detail);
    TellWaitingMessages();
}

void CMainWindow::NoteStorageProblem(Message problem, const std::string& detail)
{
    if (!m_messages.PostOnce(problem, StorageMessage(problem))) return;
    if (const char* logName = StorageProblemTextOf(problem).logName; logName != nullptr)
        platform::Log(platform::LogLevel::Warning,
                      std::string("storage: ") + logName + (detail.empty() ? "" : ": ") + detail);
}

CMessageOrder::Show CMainWindow::StorageMessage(Message problem)
{
    return [this, problem] {
        const CLanguageText& text =
            problem == Message::TrackNotWritten ? TrackNotWrittenText(m_trackFileError) : *StorageProblemTextOf(problem).text;
        const CStr shown = GetLanguageString(text);
        if (problem == Message::TrackNotWritten) m_trackWarningText = shown;
        ShowWarning(shown);
        return CMessageOrder::Shown::Answered;
    };
}

// Both may come inside the data path (a fix's track write; a setting
// written by a device's report): noted, told from the view channel.
void CMainWindow::OnSettingsSaveFailed(int32_t)
{
    if (m_unsavedIcon != nullptr) UpdateStatusIcons();
    NoteStorageProblem(Message::SettingsNotSaved, "");
}

void CMainWindow::OnTrackFileError(CNavBoat*, int32_t error)
{
    m_trackFileError = error;
    NoteStorageProblem(Message::TrackNotWritten, "");
    FollowWaitingTrackPoints();
}

int32_t CMainWindow::TrackPointsWaiting() const
{
    int32_t waiting = m_unwrittenTracks.PointCount();
    const CNavTrack* recording = m_program.HasBoat() ? Boat().RecordingTrack : nullptr;
    if (recording != nullptr && recording->FileMissesChanges())
        waiting += recording->Count() - recording->Recorder()->pointsInFile;
    return waiting;
}

void CMainWindow::FollowWaitingTrackPoints()
{
    if (m_trackWaitingIcon == nullptr) return;
    const bool waiting = TrackPointsWaiting() > 0;
    if (waiting == m_trackPointsWaited) return;
    m_trackPointsWaited = waiting;
    SetIcon(m_trackWaitingIcon, waiting, true);
    if (waiting) return;
    // Everything is written: the warning does not outlive the failure, and
    // the next failure is a new streak, told again.
    CloseOpenTrackWarning();
    m_messages.Forget(Message::TrackNotWritten);
    m_messages.Withdraw(Message::TrackNotWritten);
}

void CMainWindow::CloseOpenTrackWarning()
{
    if (m_messages.Open() != Message::TrackNotWritten) return;
    // The box is the toolkit's message dialog in its own modal loop, the
    // active window while it is open; its OK ends it as the skipper's would.
    auto* box = dynamic_cast<CMessageDialog*>(ActiveWindow);
    if (box != nullptr && box->Text() == m_trackWarningText && box->ModalResult == kModalNone)
        box->ModalResult = kModalOK;
}

void CMainWindow::OnTrackWaitingIcon(CControl* form, CControl*, int32_t, int32_t)
{
    auto* self = static_cast<CMainWindow*>(form);
    const CStr why(GetErrorText(self->m_trackFileError));
    const CStr text = FillInCountAndWhy(GetLanguageString(kMainWindowTrackPointsWait), self->TrackPointsWaiting(), why);
    self->m_messages.ShowNow(Message::TrackWaiting, [self, &text] { self->ShowWarning(text); });
}

void CMainWindow::FinishRecording(std::unique_ptr<CNavTrack> track)
{
    if (track == nullptr) return;
    track->WriteMissedChanges();
    KeepFinishedRecording(std::move(track));
}

void CMainWindow::KeepFinishedRecording(std::unique_ptr<CNavTrack> track)
{
    if (track->FileMissesChanges()) {
        if (m_settings.DrawTrack) m_tracks.Add(track->CopyToDraw());
        m_unwrittenTracks.Add(std::move(track));
        return;
    }
    if (m_settings.DrawTrack) m_tracks.Add(std::move(track));
}

void CMainWindow::KeepUnwrittenTracksAtEnd()
{
    const int32_t givenUp = m_unwrittenTracks.KeepAtEnd(KeptTracksFolder());
    if (givenUp == 0) return;
    platform::Log(platform::LogLevel::Warning,
                  "storage: " + std::to_string(givenUp) + " track points can be kept nowhere; the skipper is told");
    const CStr text = GetLanguageString(kMainWindowTrackGivenUp);
    m_messages.ShowNow(Message::TrackWaiting, [this, &text] { ShowWarning(text); });
}

void CMainWindow::TellIfSettingsNotSaved(uint32_t failedWritesBefore)
{
    if (m_settings.FailedWrites() == failedWritesBefore) return;
    UpdateStatusIcons();
    m_messages.TellNow(Message::SettingsNotSaved, StorageMessage(Message::SettingsNotSaved));
}

void CMainWindow::SaveSettingsOnTick(const CNavSchedulerChannel& channel)
{
    // A clock set back (a new GPS time) starts the interval again.
    if (channel.time < m_lastSettingsSave) m_lastSettingsSave = channel.time;
    if ((channel.time - m_lastSettingsSave) * kStorageSecondsPerDay < kStoragePositionSaveSeconds - 0.01) return;
    m_lastSettingsSave = channel.time;
    const bool waited = m_settings.HasUnsavedValues();
    if (waited) m_settings.RetryUnsaved();
    m_settings.SaveLastPosition();
    if (waited != m_settings.HasUnsavedValues()) UpdateStatusIcons();
    m_unwrittenTracks.RetryWrites();
    FollowWaitingTrackPoints();
}

void CMainWindow::TellStartProblems()
{
    const std::vector<std::string> setAside = platform::RegistryHivesSetAside();
    if (!setAside.empty()) TellStorageProblem(Message::SettingsDamaged, setAside.front());
    TellIfChartsUnreadable("the cards at start");
}

void CMainWindow::TellIfChartsUnreadable(const std::string& where)
{
    const int32_t found = Collection().ScannedChartFiles();
    if (found == 0 || Collection().UnreadableChartFiles() != found) return;
    TellStorageProblem(Message::ChartsRefused, std::to_string(found) + " chart files on " + where);
}

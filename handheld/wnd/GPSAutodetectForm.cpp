/*
 * Runs a dialog that looks for a GPS receiver on the serial ports and keeps the chosen port and
 * rate in m_result. The constructor builds the controls; OnShow binds the callbacks, collects the
 * port and rate pairs to try and starts the detector. Ports that are already open are not tried:
 * those that deliver positions go into m_foundInUse and count as finds. The detector reports back
 * through ShowProgress and ShowOutcome, and ShowFound picks one find and enables Apply.
 */
#include "handheld/wnd/GPSAutodetectForm.h"

#include "QvLibC/Nav/QvNavBoat.h"

#include "QvLibC/Base/QvFormat.h"
#include "QvLibC/Base/QvScreenMetrics.h"
#include "QvLibC/Nav/QvNavBoat.h"
#include "QvLibC/NavMsg/NMEA/QvNMEAPacket.h"
#include "QvLibC/NavMsg/QvNavMsgGPS.h"
#include "QvLibC/NavMsg/QvNavMsgPort.h"
#include "QvLibC/NavMsg/QvSerialPort.h"
#include "QvLibC/UI/QvButton.h"
#include "QvLibC/UI/QvFont.h"
#include "QvLibC/UI/QvLabel.h"
#include "QvLibC/UI/QvProgressBar.h"
#include "QvLibC/UI/QvScreenScale.h"
#include "platform/Cursor.h"
#include "platform/WindowSystem.h"

#include <algorithm>

const CLanguageText kGPSAutodetectCaption = {{"Detect GPS", "Detecteer GPS", "GPS ermitteln", "", "", "", "", ""}};

namespace {

const CLanguageText kAutodetectInitializing = {
    {"Initializing...", "Initialiseren...", "Initialisieren...", "", "", "", "", ""}};
const CLanguageText kAutodetectDetecting = {{"Detecting...", "Detecteren...", "Ermitteln...", "", "", "", "", ""}};
const CLanguageText kAutodetectNotFound = {
    {"No GPS found.", "Geen GPS gevonden.", "GPS nicht gefunden", "", "", "", "", ""}};
// Filled with the port number and the baud rate (both unsigned).
const CLanguageText kAutodetectFound = {{"GPS found at COM%u, %u baud.", "GPS gevonden op COM%u, %u baud.",
                                         "GPS gefunden auf COM%u, %u baud.", "", "", "", "", ""}};
const CLanguageText kAutodetectApply = {{"Apply", "Toepassen", "Anwenden", "", "", "", "", ""}};
const CLanguageText kAutodetectCancel = {{"Cancel", "Annuleren", "Annullieren", "", "", "", "", ""}};

// The sentences that prove a GPS receiver, in the order they are added.
constexpr uint32_t kAutodetectSentences[] = {NMEAFormatterId("GGA"), NMEAFormatterId("GLL"), NMEAFormatterId("RMC")};

// Slower rates are never tried: a GPS receiver talks NMEA 0183 at 4800 baud
// or faster.
constexpr int32_t kAutodetectSlowestBaudRate = 4800;

// Colours are 0x00BBGGRR: the bar's 0xC56A31 is red 0x31, green 0x6A and blue 0xC5, a medium blue.
constexpr platform::ColourRef kAutodetectBarBackground = 0xEBEBEB;
constexpr platform::ColourRef kAutodetectBarColour = 0xC56A31;

CGPSAutodetectForm& AutodetectFormOf(CControl* form)
{
    return *static_cast<CGPSAutodetectForm*>(form);
}

// The hit on the lowest port, then the lowest rate: the port the user most
// likely means when more than one receiver answered.
bool AutodetectLowerPortFirst(const CNMEADetectorCandidate& a, const CNMEADetectorCandidate& b)
{
    // COM3 at 9600 comes before COM5 at 4800, and on COM3 itself 4800 comes before 9600.
    if (a.PortNumber != b.PortNumber) return a.PortNumber < b.PortNumber;
    return a.BaudRate < b.BaudRate;
}

}  // namespace

// No control gets a position here; Relayout sets all the bounds. The labels and buttons are handed
// plain pointers to the two fonts, which the form owns.
CGPSAutodetectForm::CGPSAutodetectForm(const CStr& caption, CWindow* owner, const CNavBoat* boat)
    : CWindow(caption, owner), m_boat(boat)
{
    m_progressBar = new CProgressBar(this);
    m_progressBar->Minimum = 0;
    m_progressBar->Maximum = 100;
    m_progressBar->Position = 0;
    m_progressBar->BackgroundColour = kAutodetectBarBackground;
    m_progressBar->BarColour = kAutodetectBarColour;

    m_boldFont = std::make_unique<CFont>(CStr("Arial"), 8, kFontBold);
    m_normalFont = std::make_unique<CFont>(CStr("Arial"), 8, 0);

    m_statusLabel = new CLabel(this, CStr(), m_normalFont.get());
    m_statusLabel->Transparent = true;

    m_cancelButton = new CButton(this, GetLanguageString(kAutodetectCancel), m_boldFont.get());
    m_cancelButton->OnClick = &OnCancel;
    m_applyButton = new CButton(this, GetLanguageString(kAutodetectApply), m_boldFont.get());
    m_applyButton->OnClick = &OnApply;
    // Stays disabled until ShowFound has put a receiver into m_result.
    m_applyButton->Enabled = false;
}

// The detector (the last member) goes first: it stops a running detection
// and joins its thread, and no callback reaches the form afterwards.
CGPSAutodetectForm::~CGPSAutodetectForm() = default;

void CGPSAutodetectForm::OnShow()
{
    // The port queries below take a while: the first text shows before them.
    SetStatus(GetLanguageString(kAutodetectInitializing));
    Invalidate();
    platform::UpdateWindow(GetWindowHandle());

    // Callbacks, listen time, sentences and candidates are all in place before Start, because the
    // detector ignores settings made while it runs.
    m_detector.SetFinishedCallback(CNMEADetector::Callback::Bind<&CGPSAutodetectForm::OnDetectorFinished>(*this));
    m_detector.SetProgressCallback(CNMEADetector::Callback::Bind<&CGPSAutodetectForm::OnDetectorProgress>(*this));
    PrepareDetector();
    InsertCandidates();

    // No candidates remain when there are no ports, or each one is in use or offers nothing from
    // 4800 baud up. A receiver already delivering positions is then shown at once, without a
    // detection.
    if (m_detector.Candidates().empty()) {
        if (m_foundInUse.empty()) SetStatus(GetLanguageString(kAutodetectNotFound));
        else ShowFound(m_foundInUse);
    } else {
        SetStatus(GetLanguageString(kAutodetectDetecting));
        // SetStatus only invalidates the label; this paints the new text before the detector
        // starts.
        platform::UpdateWindow(GetWindowHandle());
        m_detector.Start();
    }
    CWindow::OnShow();
}

// Each call does nothing while a detection runs (the detector ignores it).
void CGPSAutodetectForm::PrepareDetector()
{
    m_detector.SetListenTime(m_listenTimeSeconds);
    for (const uint32_t sentence : kAutodetectSentences) m_detector.AddSentence(sentence);
}

// From the last port to the first, each port's rates in its own order; a
// show after an earlier one starts from an empty list again.
void CGPSAutodetectForm::InsertCandidates()
{
    // Returning before the lists are cleared matters: ShowOutcome still reads m_foundInUse when
    // the running detection ends.
    if (m_detector.IsRunning()) return;
    // Querying the rates opens each port device.
    const platform::WaitCursor wait;
    m_detector.ClearCandidates();
    m_foundInUse.clear();
    std::vector<int32_t> ports;
    ListSerialPorts(ports);
    std::vector<int32_t> rates;
    for (auto port = ports.rbegin(); port != ports.rend(); ++port) {
        uint32_t inUseRate = 0;
        bool receiving = false;
        // An open port is never handed to the detector. It counts as a find, at the rate it is
        // open with, when positions are arriving on it; otherwise it is left out altogether.
        if (PortInUse(*port, inUseRate, receiving)) {
            if (receiving) m_foundInUse.push_back({*port, inUseRate, 8, 0, 0, 0});
            continue;
        }
        ListSettableBaudRates(*port, rates);
        for (const int32_t rate : rates) {
            if (rate < kAutodetectSlowestBaudRate) continue;
            // With COM1 and COM3 free and each offering 2400, 4800 and 9600, the candidates are
            // COM3 at 4800 and 9600, then COM1 at 4800 and 9600.
            m_detector.InsertCandidate({*port, static_cast<uint32_t>(rate), 8, 0, 0, 0});
        }
    }
}

void CGPSAutodetectForm::ListSerialPorts(std::vector<int32_t>& portNumbers)
{
    GetSerialPorts(portNumbers);
}

void CGPSAutodetectForm::ListSettableBaudRates(int32_t portNumber, std::vector<int32_t>& baudRates)
{
    GetSettableBaudRates(portNumber, baudRates);
}

bool CGPSAutodetectForm::PortInUse(int32_t portNumber, uint32_t& baudRate, bool& receivingPositions)
{
    receivingPositions = false;
    if (!FindOpenSerialPort(portNumber, baudRate)) return false;
    // Without a boat nothing can tell whether positions arrive, so the port is reported as in use
    // but not receiving.
    if (m_boat == nullptr) return true;
    const CNavBoat& boat = *m_boat;
    const CNavMsgGPS* gps = boat.GPSDevices().Real.get();
    const CNavMsgPort* port = gps != nullptr ? gps->Port() : nullptr;
    // All conditions must hold: the boat's real GPS sits on this very port, matched by its path,
    // the boat is running, its GPS data is not stale and the last position is valid. A port opened
    // for another device therefore fails on the name.
    receivingPositions = port != nullptr && port->Name() == MakeSerialPortPath(portNumber) &&
                         boat.GetState() == CNavBoat::Running && !boat.GPSDataStale() && gps->Position().valid;
    return true;
}

void CGPSAutodetectForm::Relayout(int32_t orientation)
{
    CWindow::Relayout(orientation);
    const int32_t screenWidth = GlobalScreenMetrics->ScreenWidth;
    const int32_t screenHeight = GlobalScreenMetrics->ScreenHeight;
    // Centred on the screen. If scaling leaves the numbers unchanged, a 240 by 320 screen gives
    // left 10, top 110, width 220 and height 100.
    SetBounds(ScaleX(10), screenHeight / 2 - ScaleY(50), screenWidth - ScaleX(20), ScaleY(100));
    const int32_t w = Width();
    // Three margins of 5 are taken off and the rest is halved. At width 220 each button is 102
    // wide: Apply spans 5 to 107 and Cancel, placed from the right edge, 113 to 215, so the odd
    // pixel falls into the gap between them.
    const int32_t buttonWidth = (w - ScaleX(15)) / 2;
    m_statusLabel->SetBounds(ScaleX(5), ScaleY(25), w - ScaleX(10), ScaleY(20));
    m_progressBar->SetBounds(ScaleX(5), ScaleY(50), w - ScaleX(10), ScaleY(6));
    m_applyButton->SetBounds(ScaleX(5), ScaleY(65), buttonWidth, ScaleY(30));
    m_cancelButton->SetBounds(w - ScaleX(5) - buttonWidth, ScaleY(65), buttonWidth, ScaleY(30));
    TitleLabel()->TextMargin = ScaleX(5);
    TitleLabel()->Invalidate();
    Invalidate();
}

void CGPSAutodetectForm::SetStatus(const CStr& text)
{
    // An unchanged text causes no repaint.
    if (m_statusLabel->Text == text) return;
    m_statusLabel->Text = text;
    m_statusLabel->Invalidate();
}

void CGPSAutodetectForm::OnDetectorProgress(CNMEADetector*)
{
    ShowProgress();
}

void CGPSAutodetectForm::OnDetectorFinished(CNMEADetector*)
{
    ShowOutcome();
}

// The whole percent (99.7 shows 99); painted at once, and only when it moved.
void CGPSAutodetectForm::ShowProgress()
{
    const auto percent = static_cast<int32_t>(m_detector.Progress());
    if (percent == m_progressBar->Position) return;
    m_progressBar->Position = percent;
    m_progressBar->Invalidate();
    platform::UpdateWindow(GetWindowHandle());
}

// A detection the user cancelled shows nothing: the dialog is closing.
void CGPSAutodetectForm::ShowOutcome()
{
    if (m_detector.StoppedByUser()) return;
    std::vector<CNMEADetectorCandidate> results = m_detector.Results();
    // Receivers on open ports compete with the detected ones on equal terms: one in use on COM1 is
    // shown ahead of one detected on COM4. The insertion works on a local copy of the results.
    results.insert(results.end(), m_foundInUse.begin(), m_foundInUse.end());
    if (results.empty()) {
        SetStatus(GetLanguageString(kAutodetectNotFound));
        return;
    }
    ShowFound(results);
}

void CGPSAutodetectForm::ShowFound(const std::vector<CNMEADetectorCandidate>& found)
{
    // The list must not be empty, since min_element would then return end, which may not be
    // dereferenced. Both callers check this first.
    m_result = *std::min_element(found.begin(), found.end(), &AutodetectLowerPortFirst);
    SetStatus(Format(GetLanguageString(kAutodetectFound).Text(), static_cast<unsigned>(m_result.PortNumber),
                     static_cast<unsigned>(m_result.BaudRate)));
    m_applyButton->Enabled = true;
    m_applyButton->Invalidate();
}

void CGPSAutodetectForm::OnApply(CControl* form, CControl*, int32_t, int32_t)
{
    AutodetectFormOf(form).ModalResult = kModalOK;
}

void CGPSAutodetectForm::OnCancel(CControl* form, CControl*, int32_t, int32_t)
{
    CGPSAutodetectForm& dialog = AutodetectFormOf(form);
    // Stopped before the dialog ends, so that ShowOutcome sees StoppedByUser and does not report
    // that no GPS was found.
    dialog.m_detector.StopByUser();
    dialog.ModalResult = kModalCancel;
}

// GPSAutodetectForm.h: the modal dialog that searches the serial ports for a
// GPS receiver. When shown it gives the serial-port auto-detection
// (CNMEADetector) one candidate for every serial port and every settable
// baud rate from 4800 up (8 data bits, no parity, one stop bit, no flow
// control) and starts it; a progress bar follows the detection and a
// status line tells its outcome. Apply (enabled once a GPS was found) ends
// the dialog with 1 and Result() holds the port number and baud rate;
// Cancel ends it with 2 in every state and stops a running detection.
// A port this program holds for its running GPS communication is not
// tried (it cannot be opened twice); when positions come in on it, it is
// reported as a GPS found at its current rate.
//
// The opener constructs the dialog, runs ShowModal and destroys it; the
// destructor stops and joins a detection still running. Layout in
// reference pixels (QvScreenScale.h), a box X(10) from either side,
// centred vertically. Texts Windows-1252. User-interface thread only; the
// detector's own thread reaches the dialog only through the detector's
// progress and finished callbacks, which run on this thread.
#pragma once

#include "QvLibC/Base/QvLanguageText.h"
#include "QvLibC/NavMsg/QvNMEADetector.h"
#include "QvLibC/NavMsg/QvNMEADetectorCandidate.h"
#include "QvLibC/UI/QvWindow.h"

#include <cstdint>
#include <memory>
#include <vector>

class CButton;
class CFont;
class CLabel;
class CNavBoat;
class CProgressBar;

// The caption its opener gives it.
extern const CLanguageText kGPSAutodetectCaption;

class CGPSAutodetectForm : public CWindow {
public:
    // Hidden, Apply disabled, the result all zero; ShowModal starts the search.
    // `boat`: the own ship whose GPS may hold a port (null: none).
    CGPSAutodetectForm(const CStr& caption, CWindow* owner, const CNavBoat* boat);
    ~CGPSAutodetectForm() override;

    // Fills the detector and starts it (at every show).
    void OnShow() override;
    void Relayout(int32_t orientation) override;

    // The found setting; all zero until a GPS was found.
    const CNMEADetectorCandidate& Result() const { return m_result; }

    // Seconds the detector listens on each candidate (3.0); tests shorten it
    // before the show.
    void SetListenTime(float seconds) { m_listenTimeSeconds = seconds; }

    CButton* ApplyButton() const { return m_applyButton; }
    CButton* CancelButton() const { return m_cancelButton; }
    CLabel* StatusLabel() const { return m_statusLabel; }
    CProgressBar* ProgressBar() const { return m_progressBar; }
    CNMEADetector& Detector() { return m_detector; }

    // The detector's callbacks (context: the form).
    void OnDetectorProgress(CNMEADetector* detector);
    void OnDetectorFinished(CNMEADetector* detector);

protected:
    // The serial ports present and the rates one of them can be set to
    // (QvSerialPort.h); a test stands in for hardware it cannot make.
    virtual void ListSerialPorts(std::vector<int32_t>& portNumbers);
    virtual void ListSettableBaudRates(int32_t portNumber, std::vector<int32_t>& baudRates);
    // True when this program holds the port open for its GPS communication;
    // the rate it runs at, and whether positions come in on it.
    virtual bool PortInUse(int32_t portNumber, uint32_t& baudRate, bool& receivingPositions);

private:
    void PrepareDetector();
    void InsertCandidates();
    // Sets the status line when it differs and invalidates it.
    void SetStatus(const CStr& text);
    void ShowProgress();
    void ShowOutcome();
    // The found setting in the status line, Apply enabled.
    void ShowFound(const std::vector<CNMEADetectorCandidate>& found);

    static void OnApply(CControl* form, CControl* control, int32_t x, int32_t y);
    static void OnCancel(CControl* form, CControl* control, int32_t x, int32_t y);

    // Children of the form: deleted with its control tree.
    const CNavBoat* m_boat = nullptr;
    CButton* m_applyButton = nullptr;
    CButton* m_cancelButton = nullptr;
    CLabel* m_statusLabel = nullptr;
    CProgressBar* m_progressBar = nullptr;
    // The controls borrow the fonts.
    std::unique_ptr<CFont> m_boldFont;
    std::unique_ptr<CFont> m_normalFont;
    CNMEADetectorCandidate m_result{0, 0, 0, 0, 0, 0};
    float m_listenTimeSeconds = 3.0F;
    // The port this program's GPS communication holds and receives
    // positions on: no candidate (it cannot be opened twice), but a GPS
    // found there.
    std::vector<CNMEADetectorCandidate> m_foundInUse;
    // Calls back into the form while it lives: declared last, so it goes
    // first and stops and joins a running detection before anything else.
    CNMEADetector m_detector;
};

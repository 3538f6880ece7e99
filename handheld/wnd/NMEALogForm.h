// NMEALogForm.h: the raw data arriving on the GPS port as text lines, and
// their copy in "NMEA Log.txt" in the program folder.
//
// Capture starts off; the two-state capture button hooks the form into the
// receive monitor of the port of the own ship's current GPS device (and
// unhooks it again); closing the form ends the capture. Received bytes
// become lines: a CR ends a line, an LF right after a CR is dropped, every
// other control character and every byte from 128 up shows as "?", and a
// line ends by itself at 126 characters. The list keeps the 501 newest
// lines. Save writes the lines shown, each followed by CR LF, without the
// line still being assembled; the file is replaced only when the whole new
// text was written (the file layer's create mode writes a temporary file
// and renames it), so a failed save leaves the previous log and says so.
//
// Modal and short-lived: the constructor runs the modal loop, the opener
// (the GPS menu) destroys the form at once. Texts Windows-1252. User-
// interface thread only: the port calls its monitor there.
#pragma once

#include "QvLibC/Base/QvLanguageText.h"
#include "QvLibC/Base/QvStr.h"
#include "QvLibC/UI/QvDialogForm.h"

#include <cstdint>
#include <memory>

class CButton;
class CFont;
class CNavBoat;
class CNavMsgPort;
class CTextList;

extern const CLanguageText kNMEALogCaption;
// The file's name in the program folder.
constexpr const char* kNMEALogFileName = "NMEA Log.txt";

class CNMEALogForm : public CDialogForm {
public:
    static constexpr int32_t kMaxLineLength = 126;     // characters; a longer run ends a line here
    static constexpr int32_t kMaxHeldLines = 501;

    // Logs what the port of `boat`'s GPS receives (null: no own ship,
    // nothing to log). Returns when closed.
    CNMEALogForm(const CStr& caption, CWindow* owner, const CNavBoat* boat);
    // Builds the form without running the modal loop (tests).
    struct NoModalLoop {};
    CNMEALogForm(const CStr& caption, CWindow* owner, const CNavBoat* boat, NoModalLoop);
    // Ends the capture first: the port no longer calls into the form.
    ~CNMEALogForm() override;

    void Relayout(int32_t orientation) override;

    // The receive monitor: only the bytes and their count count.
    void Receive(CNavMsgPort* port, const uint8_t* bytes, int32_t length, int64_t timeStamp);

    CButton* CaptureButton() const { return m_captureButton.get(); }
    CButton* SaveButton() const { return m_saveButton.get(); }
    CTextList* List() const { return m_list.get(); }
    // The characters received since the last line end.
    const CStr& CurrentLine() const { return m_currentLine; }

    // "Save log": the lines shown to the log file; a failure shows the
    // error message and leaves the previous file.
    void Save();

    // Forgets the lines shown and the line being assembled, as a form just
    // built (tests that feed one form many separate streams).
    void ClearLines();

private:
    // The empty list of received lines, not yet laid out.
    std::unique_ptr<CTextList> MakeList() const;
    void AddBytes(const uint8_t* bytes, int32_t length);
    void EndLine();
    // Hooks (on) or unhooks the form on the GPS port; nothing without one.
    void SetCapture(bool on);
    // The port of the host of the own ship's current GPS device, or null.
    CNavMsgPort* GPSPort() const;
    // Writes the lines to the open file; the first error, 0 when none.
    int32_t WriteLines(const CStr& fileName);
    void ShowSaveError(int32_t error, const CStr& fileName);

    static void OnCapture(CControl* form, CControl* control, int32_t x, int32_t y);
    static void OnSave(CControl* form, CControl* control, int32_t x, int32_t y);

    // The controls borrow the font; they are children of the content panel
    // while laid out and owned here.
    const CNavBoat* m_boat = nullptr;
    std::unique_ptr<CFont> m_font;
    std::unique_ptr<CButton> m_captureButton;
    std::unique_ptr<CButton> m_saveButton;
    std::unique_ptr<CTextList> m_list;
    int8_t m_lastCharacter = 0;                       // the byte received last, signed
    CStr m_currentLine;
};

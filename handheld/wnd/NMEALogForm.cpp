/*
 * Shows bytes received on a port as text lines and writes those lines to a file on request. The
 * capture button's handler calls SetCapture, which binds Receive as the port's monitor; from there
 * bytes run through AddBytes into m_currentLine, and EndLine moves the finished line into m_list.
 * Save reads back from that list, so it holds the one copy of the finished lines. The form owns
 * its controls and lends them to the content panel, which Relayout fills; they have no parent
 * before that.
 */
#include "handheld/wnd/NMEALogForm.h"

#include "QvLibC/Nav/QvNavBoat.h"

#include "QvLibC/Base/QvBufferedFileStream.h"
#include "QvLibC/Base/QvErrors.h"
#include "QvLibC/Base/QvFileMode.h"
#include "QvLibC/Base/QvProgramInfo.h"
#include "QvLibC/Nav/QvNavBoat.h"
#include "QvLibC/NavMsg/QvNavMsgPort.h"
#include "QvLibC/UI/QvButton.h"
#include "QvLibC/UI/QvFont.h"
#include "QvLibC/UI/QvMessageDialog.h"
#include "QvLibC/UI/QvPanel.h"
#include "QvLibC/UI/QvScreenScale.h"
#include "QvLibC/UI/QvTextList.h"
#include "platform/Cursor.h"

const CLanguageText kNMEALogCaption = {{"NMEA log", "NMEA log", "NMEA Log", "", "", "", "", ""}};

namespace {

const CLanguageText kNMEALogStart = {{"Start logging", "Start loggen", "Log starten", "", "", "", "", ""}};
const CLanguageText kNMEALogStop = {{"Stop logging", "Stop loggen", "Log beenden", "", "", "", "", ""}};
const CLanguageText kNMEALogSave = {{"Save log", "log opslaan", "Log speichern", "", "", "", "", ""}};
const CLanguageText kNMEALogError = {{"Error", "Fout", "Fehler", "", "", "", "", ""}};
// Followed by the file's path.
const CLanguageText kNMEALogSavedAs = {
    {"The log was saved as ", "De log is opgeslagen als ", "Das Log wurde gespeichert als ", "", "", "", "", ""}};

constexpr int32_t kNMEALogBufferBytes = 8192;
constexpr char kNMEALogLineEnd[] = "\r\n";
constexpr int8_t kNMEALogCR = 13;
constexpr int8_t kNMEALogLF = 10;
// Below it (with every byte from 128 up, negative as a signed byte): "?".
constexpr int8_t kNMEALogFirstPrintable = 32;

// The cast is unchecked: the handlers using it may be attached only to controls whose form is a
// CNMEALogForm.
CNMEALogForm& NMEALogFormOf(CControl* form)
{
    return *static_cast<CNMEALogForm*>(form);
}

}  // namespace

// Delegates first, so the form is fully built before the modal loop starts and its handlers can
// run.
CNMEALogForm::CNMEALogForm(const CStr& caption, CWindow* owner, const CNavBoat* boat)
    : CNMEALogForm(caption, owner, boat, NoModalLoop{})
{
    ShowModal();
}

// Leaves the port alone: capture begins with a tap on the button. The font is made in the
// initializer list because the buttons and the list created in the body borrow it.
CNMEALogForm::CNMEALogForm(const CStr& caption, CWindow* owner, const CNavBoat* boat, NoModalLoop)
    : CDialogForm(caption, DialogKind::Close, owner), m_boat(boat),
      m_font(std::make_unique<CFont>(CStr("Arial"), 8, kFontBold))
{
    m_captureButton = std::make_unique<CButton>(nullptr, GetLanguageString(kNMEALogStart),
                                                GetLanguageString(kNMEALogStop), m_font.get());
    m_captureButton->OnClick = &OnCapture;
    m_saveButton = std::make_unique<CButton>(nullptr, GetLanguageString(kNMEALogSave), m_font.get());
    m_saveButton->OnClick = &OnSave;

    m_list = MakeList();

    auto* panel = new CPanel(this);
    panel->BackgroundColour = 0xFFFFFF;
    SetContentPanel(panel);
}

CNMEALogForm::~CNMEALogForm()
{
    SetCapture(false);
    // The controls are the form's own: detached before the panel goes.
    if (ContentPanel() != nullptr) ContentPanel()->RemoveAllChildren();
    // The controls go while m_font still exists; the font is destroyed with the members, after
    // this body.
    m_captureButton.reset();
    m_saveButton.reset();
    m_list.reset();
}

// The list has no parent yet, so the returned pointer is its sole owner until Relayout or
// ClearLines places it in a panel.
std::unique_ptr<CTextList> CNMEALogForm::MakeList() const
{
    auto list = std::make_unique<CTextList>(nullptr, m_font.get());
    list->TextMargin = ScaleX(4);
    list->UpdateScrollBars();
    list->RecalcLines();
    list->Invalidate();
    return list;
}

void CNMEALogForm::Relayout(int32_t orientation)
{
    CDialogForm::Relayout(orientation);
    CPanel* panel = ContentPanel();
    // Detaches the controls without destroying them, since the form owns them; the same objects
    // are put back below at their new bounds.
    panel->RemoveAllChildren();
    panel->SetPageCount(1);
    panel->Invalidate();
    const int32_t w = panel->Width();
    const int32_t h = panel->Height();
    m_captureButton->SetParent(panel);
    // At scale 1 and a width of 240 this button spans 4 to 118 and the save button 122 to 236,
    // which leaves margins and a gap of 4.
    m_captureButton->SetBounds(ScaleX(4), ScaleY(4), w / 2 - ScaleX(6), ScaleY(30));
    m_saveButton->SetParent(panel);
    m_saveButton->SetBounds(w / 2 + ScaleX(2), ScaleY(4), w / 2 - ScaleX(6), ScaleY(30));
    m_list->SetParent(panel);
    // The buttons end at 34, so the list starts 4 below them; a height of h - 42 leaves 4 free at
    // the bottom (h = 300: from 38 to 296).
    m_list->SetBounds(ScaleX(4), ScaleY(38), w - ScaleX(8), h - ScaleY(42));
}

// ---- capture ---------------------------------------------------------------------------

void CNMEALogForm::OnCapture(CControl* form, CControl* control, int32_t, int32_t)
{
    // The tap has already switched the state: 2 shows "Stop logging".
    NMEALogFormOf(form).SetCapture(static_cast<CButton*>(control)->State == 2);
}

void CNMEALogForm::SetCapture(bool on)
{
    CNavMsgPort* port = GPSPort();
    if (port == nullptr) return;
    // Switching off assigns an empty monitor in place of the bound one.
    port->ReceiveMonitor = on ? CNavMsgPortDataMonitor::Bind<&CNMEALogForm::Receive>(*this) : CNavMsgPortDataMonitor();
}

// Either link may be missing, the boat or its GPS device; both cases give null, which SetCapture
// takes as nothing to do.
CNavMsgPort* CNMEALogForm::GPSPort() const
{
    if (m_boat == nullptr) return nullptr;
    const CNavMsgGPS* gps = m_boat->GPS();
    return gps != nullptr ? gps->Port() : nullptr;
}

void CNMEALogForm::Receive(CNavMsgPort*, const uint8_t* bytes, int32_t length, int64_t)
{
    AddBytes(bytes, length);
}

// Received blocks need not match lines: m_currentLine and m_lastCharacter carry over, so a CR at
// the end of one call and the LF at the start of the next still count as one line end. "$GP" CR LF
// gives the line "$GP", while an LF without a CR before it adds "?".
void CNMEALogForm::AddBytes(const uint8_t* bytes, int32_t length)
{
    for (int32_t i = 0; i < length; ++i) {
        // The signed cast lets one comparison catch both groups: byte 176 becomes -80, which is
        // below 32 like a control character.
        const auto c = static_cast<int8_t>(bytes[i]);
        if (c == kNMEALogCR) {
            EndLine();
        } else if (c == kNMEALogLF && m_lastCharacter == kNMEALogCR) {
            // The LF of a CR LF: the line has ended already.
        } else if (c < kNMEALogFirstPrintable) {
            m_currentLine += '?';
        } else {
            m_currentLine += static_cast<char>(c);
        }
        // Checked after each byte, so the 126th character ends the line at once instead of waiting
        // for the next byte.
        if (m_currentLine.Length() >= kMaxLineLength) EndLine();
        m_lastCharacter = c;
    }
}

// The oldest line goes first when the list is full; an empty line counts.
void CNMEALogForm::EndLine()
{
    // Dropped before the new line is added, so at 501 lines the count goes to 500 and back to 501.
    if (m_list->LineCount() >= kMaxHeldLines) m_list->DeleteFirstLine();
    m_list->AddLine(m_currentLine);
    m_currentLine = CStr();
}

void CNMEALogForm::ClearLines()
{
    // A new list in the old one's place: nothing of the lines (their widths,
    // the scroll positions) survives. The old list leaves its parent as it goes.
    CControl* parent = m_list->GetParent();
    // Read before the assignment to m_list below, which destroys the old list; a pointer taken
    // earlier from List() dangles from then on.
    const int32_t left = m_list->Left();
    const int32_t top = m_list->Top();
    const int32_t width = m_list->Width();
    const int32_t height = m_list->Height();
    m_list = MakeList();
    // Without a parent the form has not been laid out yet, and Relayout will place the new list.
    if (parent != nullptr) {
        m_list->SetParent(parent);
        m_list->SetBounds(left, top, width, height);
    }
    m_currentLine = CStr();
    // A CR remembered from the earlier stream would swallow an LF that opens the next one.
    m_lastCharacter = 0;
}

// ---- save ------------------------------------------------------------------------------

void CNMEALogForm::OnSave(CControl* form, CControl*, int32_t, int32_t)
{
    NMEALogFormOf(form).Save();
}

void CNMEALogForm::Save()
{
    // Without program info the name stays relative, with no folder in front.
    CStr fileName = GlobalProgramInfo != nullptr ? GlobalProgramInfo->ProgramFolder : CStr();
    fileName += kNMEALogFileName;
    int32_t error = ErrNone;
    {
        // The block ends the wait cursor's life before either message box opens.
        const platform::WaitCursor wait;
        error = WriteLines(fileName);
    }
    if (error != ErrNone) {
        ShowSaveError(error, fileName);
        return;
    }
    // The user needs to know where to find it.
    CStr text = GetLanguageString(kNMEALogSavedAs);
    text += fileName;
    CMessageDialog message(ActiveWindow, GetLanguageString(kNMEALogSave), text, kMessageIconInformation,
                           kMessageButtonOK, CStr());
    message.ShowModal();
}

// The file layer replaces the old file only at a close that follows a
// complete write, so any error here leaves the previous log as it was.
int32_t CNMEALogForm::WriteLines(const CStr& fileName)
{
    int32_t error = ErrNone;
    // Opening reports its failure through error; nothing has been written then, so the code
    // returns at once.
    CBufferedFileStream stream(fileName, kFileModeCreate, kNMEALogBufferBytes, error);
    if (error != ErrNone) return error;
    int32_t firstError = ErrNone;
    for (int32_t i = 0; i < m_list->LineCount() && firstError == ErrNone; ++i) {
        const CStr& line = m_list->Line(i);
        stream.Write(line.Text(), line.Length(), firstError);
        // Two bytes, CR and LF, without the terminating zero. The lines "AB" and "" give 6 bytes
        // in all.
        if (firstError == ErrNone) stream.Write(kNMEALogLineEnd, 2, firstError);
    }
    // The close runs after a failed write too. Its result has its own variable, so it can't hide
    // the write error, which is returned first as the earlier cause.
    int32_t closeError = ErrNone;
    stream.Close(true, closeError);
    return firstError != ErrNone ? firstError : closeError;
}

// Puts the error's text before the path, parted by a colon, so the user sees both what failed and
// where.
void CNMEALogForm::ShowSaveError(int32_t error, const CStr& fileName)
{
    CStr text(GetErrorText(error));
    text += ": ";
    text += fileName;
    CMessageDialog message(ActiveWindow, GetLanguageString(kNMEALogError), text, kMessageIconError,
                           kMessageButtonOK, CStr());
    message.ShowModal();
}

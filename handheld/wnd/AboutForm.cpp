/*
 * Puts up a modal box of nine stacked text labels over an OK button, filled from the program
 * record and fixed texts. The public constructor delegates to the NoModalLoop one, which creates
 * the fonts and controls, and then runs the modal loop. BuildControls sets only texts and fonts;
 * positions come from Relayout, which recomputes them from the screen size and the measured font
 * heights and so needs the controls to exist.
 */
#include "handheld/wnd/AboutForm.h"

#include "QvLibC/Base/QvFormatDateTime.h"
#include "QvLibC/Base/QvProgramInfo.h"
#include "QvLibC/Base/QvScreenMetrics.h"
#include "QvLibC/Base/QvVersionText.h"
#include "QvLibC/Graphics/QvBmp32.h"
#include "QvLibC/UI/QvButton.h"
#include "QvLibC/UI/QvFont.h"
#include "QvLibC/UI/QvLabel.h"
#include "QvLibC/UI/QvScreenScale.h"
#include "platform/Fonts.h"

// The literal is split after \xDC because a hexadecimal escape takes every hex digit that follows:
// unsplit, the "be" of "ber" would become part of the character code.
const CLanguageText kAboutCaption = {{"About", "Over", "\xDC" "ber", "", "", "", "", ""}};
const CLanguageText kAboutVersionHeading = {{"Version", "Versie", "Version", "", "", "", "", ""}};
const CLanguageText kAboutMakerCountry = {{"The Netherlands", "Nederland", "Niederlande", "", "", "", "", ""}};

namespace {

// The maker's own data.
constexpr const char* kAboutMakerName = "Quorvane";
constexpr const char* kAboutMakerStreet = "Havenkade 12";
constexpr const char* kAboutMakerTown = "1781 AB Den Helder";
constexpr const char* kAboutMakerWeb = "www.quorvane.example";
// Followed by the year of the program's date.
constexpr const char* kAboutNoticePrefix = "Copyright \xA9 ";
constexpr const char* kAboutNoticeSuffix = " Quorvane";

CStr AboutProductLine(const CProgramInfo& info)
{
    // The 4 asks for all four parts of the packed version, one byte each; the single-instance name
    // in AppStart.cpp passes 1 for the major version alone.
    CStr line(info.ProductName);
    line = line.ConcatText(" v");
    return line.Concat(FormatVersion(info.Version, 4));
}

CStr AboutNoticeLine(const CProgramInfo& info)
{
    CStr line(kAboutNoticePrefix);
    line = line.Concat(FormatDateTime(CStr("yyyy"), info.ProgramDate));
    return line.ConcatText(kAboutNoticeSuffix);
}

}  // namespace

// Once the delegated constructor returns, the object counts as constructed, so an exception out of
// ShowModal still runs the destructor and frees the fonts.
CAboutForm::CAboutForm(CWindow* owner) : CAboutForm(owner, NoModalLoop{})
{
    ShowModal();
}

CAboutForm::CAboutForm(CWindow* owner, NoModalLoop) : CWindow(GetLanguageString(kAboutCaption), owner)
{
    BuildControls();
}

// The fonts go first, then the window with its controls.
CAboutForm::~CAboutForm() = default;

void CAboutForm::BuildControls()
{
    // The controls below receive bare pointers to these fonts, so the fonts are made first and
    // stay owned by the form.
    m_normalFont = std::make_unique<CFont>(CStr("Arial"), 8, 0);
    m_headingFont = std::make_unique<CFont>(CStr("Arial"), 9, kFontBold);
    m_buttonFont = std::make_unique<CFont>(CStr("Arial"), 8, kFontBold);

    // The record exists only between StartApplication and DoneStartup; without it the three lines
    // derived from it are empty but keep their place in the layout.
    const CProgramInfo* info = GlobalProgramInfo;
    const CStr productLine = info != nullptr ? AboutProductLine(*info) : CStr();
    const CStr dateLine = info != nullptr ? FormatDateTime(CStr("dd mmmm yyyy"), info->ProgramDate) : CStr();
    const CStr noticeLine = info != nullptr ? AboutNoticeLine(*info) : CStr();

    m_versionHeading = new CLabel(this, GetLanguageString(kAboutVersionHeading), m_headingFont.get());
    m_productLine = new CLabel(this, productLine, m_normalFont.get());
    m_dateLine = new CLabel(this, dateLine, m_normalFont.get());
    m_makerLine = new CLabel(this, CStr(kAboutMakerName), m_headingFont.get());
    m_streetLine = new CLabel(this, CStr(kAboutMakerStreet), m_normalFont.get());
    m_townLine = new CLabel(this, CStr(kAboutMakerTown), m_normalFont.get());
    m_countryLine = new CLabel(this, GetLanguageString(kAboutMakerCountry), m_normalFont.get());
    m_webLine = new CLabel(this, CStr(kAboutMakerWeb), m_normalFont.get());
    m_noticeLine = new CLabel(this, noticeLine, m_headingFont.get());
    // The null pointer ends the argument list, so a further label goes before it.
    SetControlsTransparent(1, m_versionHeading, m_productLine, m_dateLine, m_makerLine, m_streetLine, m_townLine,
                           m_countryLine, m_webLine, m_noticeLine, nullptr);

    m_okButton = new CButton(this, CStr("OK"), m_buttonFont.get());
    // The lambda captures nothing: the form comes in as the first argument, and setting its
    // ModalResult ends the modal loop.
    m_okButton->OnClick = [](CControl* form, CControl*, int32_t, int32_t) {
        static_cast<CWindow*>(form)->ModalResult = kModalOK;
    };
}

int32_t CAboutForm::TextHeight(const CFont& font)
{
    CBmp32* back = GlobalScreenMetrics != nullptr ? GlobalScreenMetrics->BackBuffer : nullptr;
    // Without a back buffer or a font handle nothing can be measured, and the font's own cell
    // height stands in.
    if (back == nullptr || font.Handle() == nullptr) return font.CellHeight();
    platform::TextMetrics metrics;
    back->GetTextMetrics(font.Handle(), metrics);
    return metrics.height;
}

void CAboutForm::Relayout(int32_t orientation)
{
    CWindow::Relayout(orientation);
    const int32_t screenWidth = GlobalScreenMetrics->ScreenWidth;
    const int32_t screenHeight = GlobalScreenMetrics->ScreenHeight;
    // At scale 1 on a 240 by 320 screen this gives left 10, top 65, width 220 and height 180.
    SetBounds(ScaleX(10), screenHeight / 2 - ScaleY(95), screenWidth - ScaleX(20), ScaleY(180));
    const int32_t w = Width();
    const int32_t h = Height();
    const int32_t headingHeight = TextHeight(*m_headingFont);
    const int32_t normalHeight = TextHeight(*m_normalFont);

    // Top to bottom without gaps but two of Y(5): the version block, the
    // maker's address block, the notice.
    struct Line {
        CLabel* label;
        int32_t height;
        int32_t gapBefore;
    };
    const Line lines[] = {
        {m_versionHeading, headingHeight, 0}, {m_productLine, normalHeight, 0},  {m_dateLine, normalHeight, 0},
        {m_makerLine, headingHeight, ScaleY(5)}, {m_streetLine, normalHeight, 0}, {m_townLine, normalHeight, 0},
        {m_countryLine, normalHeight, 0},        {m_webLine, normalHeight, 0},    {m_noticeLine, headingHeight, ScaleY(5)},
    };
    // Worked at scale 1 with heading height 14 and normal height 12: the tops are 20, 34, 46, 63,
    // 77, 89, 101, 113 and 130. The notice ends at 144, above the button's top at 150; taller
    // fonts or another line use up that margin of 6.
    int32_t top = ScaleY(20);
    for (const Line& line : lines) {
        top += line.gapBefore;
        line.label->SetBounds(ScaleX(5), top, w - ScaleX(10), line.height);
        top += line.height;
    }
    m_okButton->SetBounds(0, h - ScaleY(30), w, ScaleY(30));
    // The same inset as the labels' left edge, so the caption lines up with the text below it.
    TitleLabel()->TextMargin = ScaleX(5);
    TitleLabel()->Invalidate();
    Invalidate();
}

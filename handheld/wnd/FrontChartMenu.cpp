#include "handheld/wnd/FrontChartMenu.h"

#include "handheld/wnd/MainWindow.h"

#include "QvLibC/ChartView/QvNavChartView.h"
#include "QvLibC/MXJ2/QvMXJ2Chart.h"
#include "QvLibC/UI/QvCheckList.h"
#include "QvLibC/UI/QvCheckListRow.h"
#include "QvLibC/UI/QvFont.h"
#include "QvLibC/UI/QvScreenScale.h"

const CLanguageText kFrontChartMenuCaption = {
    {"Set front chart menu", "Zet voorgrondkaart menu", "Vordergrundkartemen\xFC" " festlegen", "", "", "", "", ""}};

namespace {

// The index of an entry in the viewer's list of charts; -1 when it is not there.
int32_t FrontChartMenuIndexOf(const CNavChartView& view, const CChartViewEntry* entry)
{
    for (int32_t i = 0; i < view.ChartCount(); ++i)
        if (view.Entry(i) == entry) return i;
    return -1;
}

}  // namespace

CFrontChartMenu::CFrontChartMenu(const CStr& caption, CWindow* owner, CMainWindow& window)
    : CFrontChartMenu(caption, owner, window, NoModalLoop{})
{
    ShowModal();
}

CFrontChartMenu::CFrontChartMenu(const CStr& caption, CWindow* owner, CMainWindow& window, NoModalLoop)
    : CDialogForm(caption, DialogKind::Close, owner), m_window(window),
      m_font(std::make_unique<CFont>(CStr("Arial"), 8, kFontBold))
{
    m_list = new CCheckList(this, ScaleY(22), m_font.get());
    m_list->DividerLine = false;
    m_list->FocusFrame = false;
    m_list->OnRowClick = &OnRowClick;
    SetContentPanel(m_list);

    const CNavChartView& view = m_window.View();
    m_list->BeginUpdate();
    for (CChartViewEntry* entry : view.EntriesUnderCursor()) {
        if (entry->Chart == nullptr) continue;   // being removed
        auto* row = new CCheckListRow(m_list);
        entry->Chart->Info().GetDisplayName(row->Text);
        row->UserValue = FrontChartMenuIndexOf(view, entry);
        if (entry->Chart == view.FrontChart) row->BackgroundColour = kFrontChartRowColour;
        m_list->AddRow(row);
    }
    m_list->EndUpdate();
}

CFrontChartMenu::~CFrontChartMenu()
{
    // The list and its rows draw with the font: they go first.
    SetContentPanel(nullptr);
}

void CFrontChartMenu::OnRowClick(CControl* form, CCheckList*, CCheckListRow* row, int32_t)
{
    CMainWindow& window = static_cast<CFrontChartMenu*>(form)->m_window;
    const int32_t index = row->UserValue;
    // The viewer's list may not have changed while the menu was open, but an
    // index is only used while it names a chart.
    if (index >= 0 && index < window.View().ChartCount() && window.View().Entry(index)->Chart != nullptr)
        window.SelectFrontchart(window.View().Entry(index)->Chart);
    static_cast<CFrontChartMenu*>(form)->ModalResult = kModalOK;
}

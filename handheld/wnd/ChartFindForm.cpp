/*
 * Lists the switched-on charts of one chart set and shows the tapped one in the chart view. The
 * constructor picks the set and makes the rows; each row carries its chart's index in the set's
 * entries, and OnRowClick uses that index to get back to the chart. The form keeps a plain pointer
 * to the set, so the collection must outlive the form and keep its entries in place while the list
 * is open.
 */
#include "handheld/wnd/ChartFindForm.h"

#include "handheld/wnd/ChartSetForm.h"

#include "QvLibC/ChartView/QvNavChartView.h"
#include "QvLibC/MXJ2/QvMXJ2PDACharts.h"
#include "QvLibC/UI/QvCheckList.h"
#include "QvLibC/UI/QvCheckListRow.h"
#include "QvLibC/UI/QvFont.h"
#include "QvLibC/UI/QvScreenScale.h"

namespace {

// The last chart set in use, in folder and set order; null when none is.
CChartSet* ChartFindFormSetInUse(const CChartCollection& collection)
{
    CChartSet* found = nullptr;
    // The search runs to the end, so a later set replaces an earlier one. A set without charts
    // counts as in use too: standing last, it wins and the list stays empty.
    for (const auto& folder : collection.Folders())
        for (const auto& set : folder->Sets)
            if (CChartSetForm::InUse(*set)) found = set.get();
    return found;
}

}  // namespace

CChartFindForm::CChartFindForm(const CStr& caption, CWindow* owner, const CChartCollection& collection,
                               CNavChartView& view)
    : CChartFindForm(caption, owner, collection, view, NoModalLoop{})
{
    ShowModal();
}

CChartFindForm::CChartFindForm(const CStr& caption, CWindow* owner, const CChartCollection& collection,
                               CNavChartView& view, NoModalLoop)
    : CDialogForm(caption, DialogKind::Close, owner), m_view(view),
      m_font(std::make_unique<CFont>(CStr("Arial"), 8, kFontBold))
{
    m_list = CChartSetForm::MakeChartList(*this, m_font.get(), &OnRowClick);

    m_foundSet = ChartFindFormSetInUse(collection);
    if (m_foundSet == nullptr) return;
    m_list->BeginUpdate();
    const auto& entries = m_foundSet->Entries;
    for (size_t i = 0; i < entries.size(); ++i) {
        if (!entries[i]->Enabled) continue;
        auto* row = new CCheckListRow(m_list);
        row->Text = entries[i]->Name;
        // The index counts the skipped charts as well: with the second of three switched off, the
        // rows carry 0 and 2.
        row->UserValue = static_cast<int32_t>(i);
        m_list->AddRow(row);
    }
    m_list->EndUpdate();
}

CChartFindForm::~CChartFindForm()
{
    // The list and its rows draw with the font: they go first.
    SetContentPanel(nullptr);
}

void CChartFindForm::OnRowClick(CControl* form, CCheckList*, CCheckListRow* row, int32_t)
{
    auto* self = static_cast<CChartFindForm*>(form);
    const auto& entries = self->m_foundSet->Entries;
    const int32_t index = row->UserValue;
    // A chart that could not be loaded has no chart object to show.
    if (index >= 0 && index < static_cast<int32_t>(entries.size()) && entries[static_cast<size_t>(index)]->Chart)
        self->m_view.ShowChart(entries[static_cast<size_t>(index)]->Chart.get());
    self->ModalResult = kModalOK;
}

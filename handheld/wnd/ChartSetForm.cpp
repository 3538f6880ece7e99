/*
 * Lets the user pick one chart set by flipping the enabled switches of the chart entries, which
 * hold both the state shown and the choice made. Building the list may switch everything off, a
 * tap switches one set on, and closing without a tap puts the recorded switches back. ApplyChoice
 * then runs once after the modal loop and has the collection act on the resulting switches.
 */
#include "handheld/wnd/ChartSetForm.h"

#include "handheld/wnd/MainWindow.h"

#include "QvLibC/ChartView/QvNavChartView.h"
#include "QvLibC/MXJ2/QvMXJ2PDACharts.h"
#include "QvLibC/UI/QvCheckList.h"
#include "QvLibC/UI/QvCheckListRow.h"
#include "QvLibC/UI/QvFont.h"
#include "QvLibC/UI/QvScreenScale.h"

namespace {

// Every chart of the set switched on or off, the last chart first.
void ChartSetFormSwitchSet(CChartSet& set, bool enabled)
{
    for (auto entry = set.Entries.rbegin(); entry != set.Entries.rend(); ++entry) (*entry)->SetEnabled(enabled);
}

}  // namespace

CChartSetForm::CChartSetForm(const CStr& caption, CWindow* owner, CMainWindow& window)
    : CChartSetForm(caption, owner, window, NoModalLoop{})
{
    // Closed without a choice: every chart as it was before the list opened.
    if (ShowModal() != kModalOK) RestoreSelection();
    ApplyChoice();
}

CChartSetForm::CChartSetForm(const CStr& caption, CWindow* owner, CMainWindow& window, NoModalLoop)
    : CDialogForm(caption, DialogKind::Close, owner), m_window(window),
      m_font(std::make_unique<CFont>(CStr("Arial"), 8, kFontBold))
{
    m_list = MakeChartList(*this, m_font.get(), &OnRowClick);
    // Comes before AddRows, which colours each row by the switches as they stand at that moment. A
    // set without charts still gets the colour, since InUse is true for it either way.
    SwitchAllOffWhenSeveralInUse();
    AddRows();
}

// The list draws with the caller's font, so the form must keep that font until the list is gone.
// The handler casts the form it receives to its own class, so each form has to pass its own
// handler.
CCheckList* CChartSetForm::MakeChartList(CDialogForm& form, CFont* font, CCheckListRowClick onRowClick)
{
    auto* list = new CCheckList(&form, ScaleY(22), font);
    form.SetContentPanel(list);
    list->DividerLine = false;
    list->FocusFrame = false;
    list->OnRowClick = onRowClick;
    return list;
}

CChartSetForm::~CChartSetForm()
{
    // The list and its rows draw with the font: they go first.
    SetContentPanel(nullptr);
}

bool CChartSetForm::InUse(const CChartSet& set)
{
    if (set.Entries.empty()) return true;
    for (const auto& entry : set.Entries)
        if (entry->Enabled) return true;
    return false;
}

CChartSet* CChartSetForm::SetOfRow(const CCheckListRow& row) const
{
    const int32_t index = row.UserValue;
    // An index outside m_sets gives null, on which OnRowClick returns and leaves the list open.
    return index >= 0 && index < static_cast<int32_t>(m_sets.size()) ? m_sets[static_cast<size_t>(index)] : nullptr;
}

void CChartSetForm::SwitchAllOffWhenSeveralInUse()
{
    const CChartCollection& collection = m_window.Collection();
    if (collection.GetEnabledChartSetCount() <= 1) return;
    const auto& folders = collection.Folders();
    for (const auto& folder : folders)
        for (const auto& set : folder->Sets)
            for (const auto& entry : set->Entries) m_selectionBefore.push_back({entry.get(), entry->Enabled});
    for (auto folder = folders.rbegin(); folder != folders.rend(); ++folder)
        for (auto set = (*folder)->Sets.rbegin(); set != (*folder)->Sets.rend(); ++set)
            ChartSetFormSwitchSet(**set, false);
}

void CChartSetForm::RestoreSelection()
{
    // Does nothing when at most one set was in use, because nothing was then recorded or switched.
    for (auto entry = m_selectionBefore.rbegin(); entry != m_selectionBefore.rend(); ++entry)
        entry->entry->SetEnabled(entry->enabled);
}

void CChartSetForm::AddRows()
{
    m_list->BeginUpdate();
    for (const auto& folder : m_window.Collection().Folders())
        for (const auto& set : folder->Sets) {
            auto* row = new CCheckListRow(m_list);
            row->Text = set->DisplayName;
            // Read before the push_back below, so it is the index this set is about to get. The
            // count runs on across folders: after a first folder of two sets, the next folder's
            // first row carries 2.
            row->UserValue = static_cast<int32_t>(m_sets.size());
            if (InUse(*set)) row->BackgroundColour = kChartSetInUseColour;
            m_sets.push_back(set.get());
            m_list->AddRow(row);
        }
    m_list->EndUpdate();
}

void CChartSetForm::ApplyChoice()
{
    CMainWindow& window = m_window;
    // The bracket drops the viewer's lists of visible charts and of charts
    // under the cursor before charts leave it.
    window.View().BeginUpdate();
    int32_t error = 0;
    // A failed save keeps the choice for this run; the stored list stays as it was.
    window.Collection().ApplyChartSelection(error);
    window.View().EndUpdate();
    window.ShowInitialChart();
}

void CChartSetForm::OnRowClick(CControl* form, CCheckList*, CCheckListRow* row, int32_t)
{
    auto* self = static_cast<CChartSetForm*>(form);
    const CChartSet* chosen = self->SetOfRow(*row);
    if (chosen == nullptr) return;
    // Sets are compared by address, so two with the same display name stay distinct. Picking a set
    // without charts leaves every chart switched off.
    for (const auto& folder : self->m_window.Collection().Folders())
        for (const auto& set : folder->Sets) ChartSetFormSwitchSet(*set, set.get() == chosen);
    self->ModalResult = kModalOK;
}

// ChartSetForm.h: the list of chart sets, from which the user chooses the
// one set in use. One row per set of the chart collection, in folder and set
// order; a set in use (a chart of it switched on, or no charts at all) has a
// light green row. When more than one set is in use as the list opens,
// every chart is switched off first, so that the list shows no choice. A
// tap on a row switches on every chart of that set, switches off every
// chart of all other sets and closes the list with result 1; the close
// button ends it with 2 and switches every chart back as it was before the
// list opened (closing is no choice). Whatever the result the
// chart viewer is then brought up to date (charts loaded and unloaded, the
// switched-off list saved) and the main window shows its initial chart.
// Modal inside its constructor; the opener deletes it. The sets are those
// of the main window's chart collection.
#pragma once

#include "QvLibC/UI/QvCheckList.h"
#include "QvLibC/UI/QvDialogForm.h"

#include <cstdint>
#include <memory>
#include <vector>

class CChartEntry;
class CChartSet;
class CCheckList;
class CCheckListRow;
class CFont;
class CMainWindow;

// The background of the rows of chart sets in use (0x00BBGGRR).
constexpr platform::ColourRef kChartSetInUseColour = 0xB7FDC8;

class CChartSetForm : public CDialogForm {
public:
    // Returns when the list has closed and the choice is applied.
    CChartSetForm(const CStr& caption, CWindow* owner, CMainWindow& window);
    // Builds the list (switching charts off as above) without running the
    // modal loop or applying anything (tests).
    struct NoModalLoop {};
    CChartSetForm(const CStr& caption, CWindow* owner, CMainWindow& window, NoModalLoop);
    ~CChartSetForm() override;

    CCheckList* List() const { return m_list; }
    // The set of a row of the list.
    CChartSet* SetOfRow(const CCheckListRow& row) const;

    // True when the set counts as in use: a chart of it is switched on, or
    // it has no charts.
    static bool InUse(const CChartSet& set);
    // The list both chart lists show: rows Y(22) high in the font, no check
    // images, divider or focus frame, as the form's paged content panel.
    static CCheckList* MakeChartList(CDialogForm& form, CFont* font, CCheckListRowClick onRowClick);

private:
    // Keeps every chart's switch in m_selectionBefore first.
    void SwitchAllOffWhenSeveralInUse();
    void RestoreSelection();
    void AddRows();
    // Loads and unloads charts as they are switched, saves the choice and
    // shows the initial chart.
    void ApplyChoice();
    static void OnRowClick(CControl* form, CCheckList* list, CCheckListRow* row, int32_t unused);

    CMainWindow& m_window;
    std::unique_ptr<CFont> m_font;
    CCheckList* m_list = nullptr;           // the dialog's content panel
    // The rows' sets: a row's user value is its index here (a 32-bit value
    // cannot hold a pointer).
    std::vector<CChartSet*> m_sets;
    // Every chart's switch before the list switched them off (empty when it
    // did not).
    struct ChartSwitch {
        CChartEntry* entry;
        bool enabled;
    };
    std::vector<ChartSwitch> m_selectionBefore;
};

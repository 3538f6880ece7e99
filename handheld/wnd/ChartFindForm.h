// ChartFindForm.h: the list of the charts switched on in the chart set in
// use (the last set in use in folder and set order), one row per chart in
// the set's order. A tap on a row shows that chart in the view at its own
// pixel scale with its centre in the middle and closes the list with
// result 1; the close button ends it with 2. With no set in use the list is
// empty. Modal inside its constructor; the opener deletes it. It lists the
// charts of `collection` and shows the chosen one in `view`.
#pragma once

#include "QvLibC/UI/QvDialogForm.h"

#include <cstdint>
#include <memory>

class CChartCollection;
class CChartSet;
class CCheckList;
class CCheckListRow;
class CFont;
class CNavChartView;

class CChartFindForm : public CDialogForm {
public:
    // Returns when the list has closed.
    CChartFindForm(const CStr& caption, CWindow* owner, const CChartCollection& collection, CNavChartView& view);
    // Builds the list without running the modal loop (tests).
    struct NoModalLoop {};
    CChartFindForm(const CStr& caption, CWindow* owner, const CChartCollection& collection, CNavChartView& view,
                   NoModalLoop);
    ~CChartFindForm() override;

    CCheckList* List() const { return m_list; }
    // The set whose charts are listed; null when no set is in use.
    CChartSet* FoundSet() const { return m_foundSet; }

private:
    static void OnRowClick(CControl* form, CCheckList* list, CCheckListRow* row, int32_t unused);

    CNavChartView& m_view;
    std::unique_ptr<CFont> m_font;
    CCheckList* m_list = nullptr;           // the dialog's content panel
    CChartSet* m_foundSet = nullptr;
};

// QvCheckListRow.h: one text row of a check list. Not hit-testable: the list
// handles the pen. Paints its text shifted left by the list's horizontal
// scroll position, highlighted while it is the list's pressed row.
#pragma once

#include "QvLibC/Base/QvStr.h"
#include "QvLibC/UI/QvControl.h"

class CCheckList;

class CCheckListRow : public CControl {
public:
    explicit CCheckListRow(CCheckList* list);
    ~CCheckListRow() override;

    void Paint(CBmp32* target) override;

    CStr Text;
    bool RowEnabled = true;
    bool RowFocused = false;
    CCheckList* List = nullptr;
    platform::ColourRef BackgroundColour = 0xFFFFFF;
    platform::ColourRef TextColour = 0;
    platform::ColourRef DisabledTextColour = 0xC0C0C0;
};

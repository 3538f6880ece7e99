// ProgressPopup.h: the small window with a progress bar that the main window
// shows while it loads or unloads charts. Made once with the main window,
// hidden until used: the main window sets its caption and the bar's
// maximum and position, shows it without a modal loop, paints it at once
// and hides it again when the work is done.
#pragma once

#include "QvLibC/UI/QvWindow.h"

class CProgressBar;

class CProgressPopup : public CWindow {
public:
    explicit CProgressPopup(CWindow* owner);

    void Relayout(int32_t orientation) override;

    CProgressBar* ProgressBar() const { return m_progressBar; }

private:
    CProgressBar* m_progressBar = nullptr;      // a child: deleted with the tree
};

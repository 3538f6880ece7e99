// TWizardEnvironment.h: what the installer wizard takes from its
// surroundings, replaceable so that a test can drive the whole wizard
// offscreen: where setup.ini lies, how a message box is answered, how a
// checked update is opened, the clock and the device poll's interval and
// time limit.
//
// Every member left empty takes the program's own: the runtime layer's
// program folder, the installer's message box (ShowMessageBox), the
// desktop's opener for the file type (QDesktopServices, which opens an
// archive in the desktop's archive program and never runs it), a monotonic
// clock, a poll once a second and a limit of ten minutes.
#pragma once

#include "desktop-installer/Installer/QvMsgBox.h"

#include <QString>

#include <cstdint>
#include <functional>

namespace setup {

struct TWizardEnvironment {
    static constexpr int kPollIntervalMs = 1000;
    static constexpr int64_t kPollLimitMs = 10 * 60 * 1000;

    // Host folder of setup.ini and the application manager's ini, ending in
    // '/'.
    QString programFolder;
    // Shows a message (text, TMessageType, TMessageButtons) and returns the
    // modal result (kResultOK, kResultYes, kResultNo).
    std::function<int(const QString& text, uint8_t messageType, TMessageButtons buttons)> showMessage;
    // Opens a checked update (host path) with the desktop's program for its
    // type; false when that failed.
    std::function<bool(const QString& hostPath)> openFile;
    // Milliseconds of a monotonic clock: the poll's time limit.
    std::function<int64_t()> clockMs;
    int pollIntervalMs = kPollIntervalMs;
    int64_t pollLimitMs = kPollLimitMs;
};

} // namespace setup

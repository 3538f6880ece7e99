// QvMessageBoxDialog.h: the platform's message box (platform/MessageBox.h,
// used by the crash report and the start-up errors) shown as the toolkit's
// message dialog where a person can see and answer it, and as the record
// on standard error everywhere else: on another thread than the one that
// installed it, before the toolkit is up or after it went, once the
// program is ending (its modal loop would end at once), and without a
// display a person sees. Runs that must never wait for a person (the
// version query "-d") install nothing or RunningDisplay and start no
// display.
//
// The box's style chooses the buttons (low 4 bits: 0 OK, 1 OK Cancel,
// 2 Abort Retry Ignore, 3 Yes No Cancel, 4 Yes No, 5 Retry Cancel) and the
// icon (0x10 error, 0x20 question, 0x30 warning, 0x40 information, none
// otherwise); the answer is the dialog's result (1 OK, 2 Cancel, 3 Abort,
// 4 Retry, 5 Ignore, 6 Yes, 7 No), which are the box's answers too.
#pragma once

enum class MessageBoxWindows {
    RunningDisplay,    // a dialog only while a display a person sees (SDL) runs
    StartDisplay,      // as that, and starts one for the box when the host has a display
    AnyDisplay,        // on the headless display too (tests answer it with injected input)
};

// Installs the presenter for the calling (user-interface) thread.
void ShowMessageBoxesAsDialogs(MessageBoxWindows windows);
// Back to the record on standard error.
void ShowMessageBoxesAsRecords();

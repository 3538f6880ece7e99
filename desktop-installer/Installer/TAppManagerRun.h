// TAppManagerRun.h: one run of the desktop's CE application manager, watched
// without holding up the wizard's event loop.
//
// The wizard starts the manager with the package's CE ini and looks at it
// from its timer: a manager that takes long, or never returns, leaves the
// wizard free to answer the user, who may stop it (End). Its standard error
// goes into a file of this run's private folder and is read once it ended:
// the last line says why it refused.
#pragma once

#include <QString>

#include <cstdint>

namespace platform {
struct Process;
}

namespace setup {

class TAppManagerRun {
public:
    TAppManagerRun() = default;
    ~TAppManagerRun();                  // a manager still running goes on
    TAppManagerRun(const TAppManagerRun&) = delete;
    TAppManagerRun& operator=(const TAppManagerRun&) = delete;

    // Starts `managerPath` with the CE ini's path as its one argument (a quote
    // in a folder's name stays in it); its standard error into `reportPath`
    // (empty: inherited); `handedDescriptor` handed to it (-1: none,
    // ProcessStart::handedDescriptor). False when it could not be started.
    bool Start(const QString& managerPath, const QString& ceIniPath, const QString& reportPath,
               int handedDescriptor = -1);
    bool Running() const { return m_process != nullptr; }
    // Looks without waiting: true once the manager has ended (its outcome is
    // then kept below).
    bool Ended();
    // Ends a running manager at once and waits for its end.
    void End();

    int32_t ExitCode() const { return m_exitCode; }
    bool EndedBySignal() const { return m_endedBySignal; }
    // What it said last on standard error ("CeAppMgr: " removed); empty:
    // nothing.
    const QString& Report() const { return m_report; }

private:
    void Finish();

    platform::Process* m_process = nullptr;
    QString m_reportPath;
    int32_t m_exitCode = 0;
    bool m_endedBySignal = false;
    QString m_report;
};

} // namespace setup

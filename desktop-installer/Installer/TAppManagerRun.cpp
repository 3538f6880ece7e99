/*
 * Runs one external process and keeps its outcome. Start launches it, Ended polls it and End kills
 * it; the latter two go through Finish, which collects the outcome and clears m_process. A null
 * m_process means that nothing is running.
 */
#include "desktop-installer/Installer/TAppManagerRun.h"

#include "platform/Processes.h"

#include <QFile>
#include <QStringList>

namespace setup {
namespace {

constexpr qint64 kMaxReportBytes = 4096;
constexpr char kManagerPrefix[] = "CeAppMgr: ";

// The text of the manager's report file (the last line), which is removed.
QString TakeReport(const QString& path)
{
    if (path.isEmpty()) return QString();
    QFile file(path);
    QString text;
    if (file.open(QIODevice::ReadOnly)) text = QString::fromUtf8(file.read(kMaxReportBytes));
    file.close();
    // Removed even when it could not be opened or held no text.
    QFile::remove(path);
    const QStringList lines = text.split('\n', Qt::SkipEmptyParts);
    QString last = lines.isEmpty() ? QString() : lines.last().trimmed();
    // sizeof counts the terminating zero, hence the 1 less.
    if (last.startsWith(kManagerPrefix)) last.remove(0, static_cast<qsizetype>(sizeof kManagerPrefix - 1));
    return last;
}

} // namespace

TAppManagerRun::~TAppManagerRun()
{
    platform::CloseProcess(m_process);
}

bool TAppManagerRun::Start(const QString& managerPath, const QString& ceIniPath, const QString& reportPath,
                           int handedDescriptor)
{
    platform::ProcessStart start;
    start.arguments = {ceIniPath.toStdString()};
    start.errorOutputHostPath = reportPath.toStdString();
    start.handedDescriptor = handedDescriptor;
    // Kept for Finish, which reads the report only after the end. The outcome of an earlier run is
    // cleared here as well.
    m_reportPath = reportPath;
    m_exitCode = 0;
    m_endedBySignal = false;
    m_report.clear();
    return platform::StartProcess(managerPath.toStdString(), start, m_process) == platform::kErrorNone;
}

bool TAppManagerRun::Ended()
{
    if (m_process == nullptr) return true;
    // The process itself is waited for: its exit code, whatever it is (259,
    // the desktop's "still active", included), only counts once it ended.
    if (platform::WaitForProcess(m_process, 0, m_exitCode) == platform::WaitResult::TimedOut) return false;
    Finish();
    return true;
}

void TAppManagerRun::End()
{
    if (m_process == nullptr) return;
    platform::KillProcess(m_process);
    // The kill alone does not give the exit code; the wait also makes sure that the process is
    // gone before its report is read.
    platform::WaitForProcess(m_process, platform::kWaitForever, m_exitCode);
    Finish();
}

void TAppManagerRun::Finish()
{
    // Asked before the close, since it needs the process object. Clearing the pointer afterwards
    // keeps the destructor from closing it a second time.
    m_endedBySignal = platform::ProcessEndedBySignal(m_process);
    platform::CloseProcess(m_process);
    m_process = nullptr;
    m_report = TakeReport(m_reportPath);
}

} // namespace setup

// Sections: construction; the kinds' default hooks; running (finish, timer,
// progress, phases).
#include "QvLibC/NavMsg/QvNavMsgTransfer.h"

#include "QvLibC/Base/QvErrors.h"
#include "QvLibC/NavMsg/QvNavMsgDevice.h"
#include "QvLibC/NavMsg/QvNavMsgHost.h"
#include "QvLibC/NavMsg/QvNavMsgProtocol.h"

namespace {

constexpr int32_t kTimerIntervalMs = 1000;
constexpr int32_t kProgressFinished = 5;

// Progress class of each phase 0..8 (waypoints 2, routes 3, tracks 4).
constexpr int32_t kPhaseProgressClass[] = {0, 2, 2, 2, 2, 3, 3, 4, 4};

} // namespace

// ---- construction ------------------------------------------------------------------

CNavMsgTransfer::CNavMsgTransfer(CNavMsgDevice* device)
    : m_device(device),
      m_protocol(device != nullptr && device->Host() != nullptr ? device->Host()->Protocol() : nullptr)
{
    m_timer.Enabled = false;
    m_timer.Interval = kTimerIntervalMs;
    m_timer.OnTimer = CTimer::TimerCallback::Bind<&CNavMsgTransfer::OnTimer>(*this);
    ResetProgress();
}

CNavMsgTransfer::~CNavMsgTransfer()
{
    // Stopped before the members go, so that no expiry calls OnTimer on a destroyed transfer.
    m_timer.Enabled = false;
    m_timer.UpdateTimer();
}

// ---- the kinds' default hooks ---------------------------------------------------------

void CNavMsgTransfer::ConnectToDevice(bool& done) { done = true; }
void CNavMsgTransfer::OnRouteEnded() {}
void CNavMsgTransfer::AbortTransfer() {}
void CNavMsgTransfer::StartDownload() {}
void CNavMsgTransfer::InitUploadProgress() {}
void CNavMsgTransfer::HandleTimeout(bool& handled) { handled = false; }
void CNavMsgTransfer::SendNextProximityWaypoint() {}
void CNavMsgTransfer::SendNextRouteItem() {}
void CNavMsgTransfer::SendNextTrackItem() {}
void CNavMsgTransfer::SendNextWaypoint() {}
void CNavMsgTransfer::EndUpload() {}
void CNavMsgTransfer::PrepareDevice(bool& done) { done = true; }
bool CNavMsgTransfer::HandlePacket(const CNMEAPacket&) { return false; }
void CNavMsgTransfer::OnFinishing(int32_t) {}

// ---- running ----------------------------------------------------------------------------

void CNavMsgTransfer::Finish(int32_t result)
{
    // Set first, because the final report below can be answered with ErrCancelled. With result 0
    // Progress.Result is still ErrNone, and without this flag ReportProgress would call Finish
    // again from inside Finish and delete the transfer under the outer call.
    m_finishing = true;
    OnFinishing(result);
    m_timer.Enabled = false;
    m_timer.UpdateTimer();
    m_timer.Interval = 0;
    m_timer.Enabled = true;
    m_timer.UpdateTimer();                      // an interval of 0 sets no system timer
    // Set before the report so that the listener sees class 5; a failed transfer keeps the class
    // of the phase it had reached.
    if (result == ErrNone) Progress.ProgressClass = kProgressFinished;
    if (Kind != kNavMsgTransferConnect) {
        Progress.Result = result;
        bool cancelled = false;                 // a cancel of the final report is ignored
        ReportProgress(cancelled);
    }
    // The protocol and the device read the transfer through the pointer or reference they get
    // here, so both calls must come before Remove. After Remove no member may be touched.
    if (m_protocol != nullptr) m_protocol->OnTransferFinished(this, result);
    if (Kind == kNavMsgTransferConnect && m_device != nullptr) m_device->OnConnectFinished(*this, result);
    if (m_protocol == nullptr) return;
    m_protocol->OnTransferRemoving(this);
    m_protocol->Transfers().Remove(this);       // deletes this transfer
}

void CNavMsgTransfer::RestartTimer(int32_t intervalMs)
{
    m_timer.Enabled = false;
    m_timer.UpdateTimer();
    m_timer.Interval = intervalMs;
    m_timer.Enabled = true;
    m_timer.UpdateTimer();
}

void CNavMsgTransfer::OnTimer(CTimer*)
{
    // Makes each expiry a single shot: a HandleTimeout that wants to go on waiting has to call
    // RestartTimer itself. Stopping after the hook would undo that restart.
    m_timer.Enabled = false;
    m_timer.UpdateTimer();
    bool handled = false;
    HandleTimeout(handled);
    // Must stay the last statement, since Finish can delete this object.
    if (!handled) Finish(ErrTimeout);
}

void CNavMsgTransfer::ReportProgress(bool& cancelled)
{
    cancelled = false;
    const float fraction = Progress.StepsTotal > 0
                               ? static_cast<float>(Progress.StepsDone) / static_cast<float>(Progress.StepsTotal)
                               : 0.0F;
    int32_t answer = ErrNone;
    ApplyScaledValue(ProgressListener, fraction, this, answer);
    cancelled = answer == ErrCancelled;
    // Finish can delete the transfer here, but `cancelled` belongs to the caller and stays
    // readable, which is how the caller learns to stop.
    if (cancelled && !m_finishing && Progress.Result == ErrNone) Finish(ErrCancelled);
}

void CNavMsgTransfer::ResetProgress() { Progress = CNavMsgTransferProgress{}; }

void CNavMsgTransfer::SetPhase(int32_t phase)
{
    m_phase = phase;
    // The even phases stand between two categories (Step moves on from them), so the point index
    // starts again at 0 for what follows.
    if (phase == 2 || phase == 4 || phase == 6) RoutePointIndex = 0;
    // Phase 5 gives class 3 and phase 8 class 4; a phase outside the table, such as 9 or -1, gives
    // 0 instead of reading past it.
    const bool known = phase >= 0 && phase < static_cast<int32_t>(std::size(kPhaseProgressClass));
    Progress.ProgressClass = known ? kPhaseProgressClass[phase] : 0;
}

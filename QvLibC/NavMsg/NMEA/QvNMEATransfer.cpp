#include "QvLibC/NavMsg/NMEA/QvNMEATransfer.h"

#include "QvLibC/NavMsg/NMEA/QvNMEAProtocol.h"

CNMEATransfer::CNMEATransfer(CNavMsgDevice* device)
    : CNavMsgTransfer(device), m_nmeaProtocol(dynamic_cast<CNMEAProtocol*>(Protocol()))
{
}

void CNMEATransfer::OnRouteEnded()
{
    ReceivedRouteNumber = 0;
    ReceivedRouteTotal = 0;
    ReceivedSentenceCount = 0;
}

void CNMEATransfer::SendSentence(const CNMEAPacket& packet, int32_t periodMs, int32_t checksumMode,
                                 uint8_t* checksumOut, bool& cancelled)
{
    cancelled = false;
    if (m_nmeaProtocol != nullptr) m_nmeaProtocol->SendPacket(packet, checksumMode, checksumOut);
    RestartTimer(periodMs);                     // a period of 0 starts no timer
    if (Kind == kNavMsgTransferConnect) return;
    ++Progress.StepsDone;
    ++Progress.ItemsDone;
    ReportProgress(cancelled);
}

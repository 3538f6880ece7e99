/*
 * Routes received sentences to transfers, monitor and devices, renders outgoing ones to the host's
 * port, and picks the transfer for a device's brand. The receiver calls back into OnPacket, and
 * HandleReceived then decides how far a sentence gets. Transfer makers sit in one table shared by
 * every protocol object, so they must be registered before TransferCreate is called.
 */
#include "QvLibC/NavMsg/NMEA/QvNMEAProtocol.h"

#include "QvLibC/Base/QvException.h"
#include "QvLibC/NavMsg/NMEA/QvNMEA0183Transfer.h"
#include "QvLibC/NavMsg/NMEA/QvNMEAFurunoTransfer.h"
#include "QvLibC/NavMsg/NMEA/QvNMEAMagellanTransfer.h"
#include "QvLibC/NavMsg/QvNavMsgDevice.h"
#include "QvLibC/NavMsg/QvNavMsgHost.h"
#include "QvLibC/NavMsg/QvNavMsgPort.h"
#include "QvLibC/NavMsg/QvNavMsgTransfer.h"

#include <array>
#include <utility>

namespace {

// Starts out all null; TransferCreate takes a null entry as a kind that nobody has registered.
std::array<CNMEAProtocol::TransferMaker, static_cast<size_t>(NMEATransferKind::Count)> g_transferMakers{};

struct BrandRow {
    int32_t brand;
    NMEATransferKind kind;
};
// Brands 3, 5 and 6 are families of generic NMEA 0183 units.
constexpr BrandRow kBrands[] = {
    {1, NMEATransferKind::Generic0183}, {2, NMEATransferKind::Furuno},
    {3, NMEATransferKind::Generic0183}, {4, NMEATransferKind::Magellan},
    {5, NMEATransferKind::Generic0183}, {6, NMEATransferKind::Generic0183},
};

} // namespace

CNMEAProtocol::CNMEAProtocol(CNavMsgHost* host)
    : CNavMsgProtocol(host, kNavMsgProtocolNMEA0183)
{
    // The raw pointer is taken before the move, which leaves the local unique_ptr empty.
    auto receiver = std::make_unique<CNMEAReceiver>(CNMEADeliveryCallback::Bind<&CNMEAProtocol::OnPacket>(*this));
    m_receiver = receiver.get();
    SetReceiver(std::move(receiver));
}

void CNMEAProtocol::OnPacket(CNMEAReceiver&, const CNMEAPacket& packet)
{
    HandleReceived(packet);
}

void CNMEAProtocol::HandleReceived(const CNMEAPacket& packet)
{
    // Comes first so that a damaged sentence cannot advance a running transfer. Only a checksum
    // that was received and differs sets the flag; a sentence ended by CR LF without one passes.
    if (packet.HasChecksumError()) return;
    if (OfferToTransfers(packet)) return;
    MonitorCallback(this, &packet);
    DispatchToDevices(packet);
}

// Last to first. A transfer may finish (and leave the list) while it
// handles the packet, so the index is checked against the list each time.
bool CNMEAProtocol::OfferToTransfers(const CNMEAPacket& packet)
{
    CNavMsgTransferList& transfers = Transfers();
    for (int32_t i = transfers.Count() - 1; i >= 0; --i) {
        // With three transfers, if the one at index 2 finishes and takes another with it, one is
        // left: index 1 is skipped and index 0 still gets the packet.
        if (i >= transfers.Count()) continue;
        if (transfers[i]->HandlePacket(packet)) return true;
    }
    return false;
}

// Last to first; a handler may close devices, never detach them while the
// dispatch runs (the list is checked each time anyway).
void CNMEAProtocol::DispatchToDevices(const CNMEAPacket& packet)
{
    if (Host() == nullptr) return;
    const std::vector<CNavMsgDevice*>& devices = Host()->Devices();
    // The index is signed so that an empty list starts at -1 and the loop ends at once; an
    // unsigned one would never drop below 0.
    for (auto i = static_cast<std::ptrdiff_t>(devices.size()) - 1; i >= 0; --i) {
        if (i >= static_cast<std::ptrdiff_t>(devices.size())) continue;
        CNavMsgDevice& device = *devices[static_cast<size_t>(i)];
        if (device.OpenState() != kNavMsgDeviceOpen || !device.AcceptsPacket(packet)) continue;
        device.NotifyDataReceived();
        device.HandlePacket(packet);
        // Called through a local copy, so a handler that replaces the device's OnPacket does not
        // change the callback while it runs.
        const CNavMsgDevice::PacketCallback callback = device.OnPacket;
        callback(&device, &packet);
    }
}

void CNMEAProtocol::SendPacket(const CNMEAPacket& packet, NMEAChecksumMode checksumMode, uint8_t* checksumOut)
{
    char buffer[kNMEAMaxSentenceLength + 1];
    const int32_t length = packet.PrepareForSend(buffer, kNMEAMaxSentenceLength, checksumMode, checksumOut);
    // Without a host or port nothing is written, yet the observer below is still told of the
    // packet.
    if (Host() != nullptr && Host()->Port() != nullptr)
        Host()->Port()->Write(reinterpret_cast<const uint8_t*>(buffer), length);
    SentPacketObserver(this, &packet);
}

std::unique_ptr<CNavMsgTransfer> CNMEAProtocol::TransferCreate(CNavMsgDevice* device)
{
    for (const BrandRow& row : kBrands) {
        if (row.brand != device->Brand()) continue;
        const TransferMaker maker = g_transferMakers[static_cast<size_t>(row.kind)];
        // The brand is known here but its kind has no maker; a brand missing from the table falls
        // out of the loop to the other exception.
        if (maker == nullptr) throw CException("CNMEAProtocol::TransferCreate: no transfer for this device");
        return maker(device, this);
    }
    throw CException("CNMEAProtocol::TransferCreate: unknwon case");
}

CNMEAProtocol::TransferMaker CNMEAProtocol::SetTransferMaker(NMEATransferKind kind, TransferMaker maker)
{
    // Handing back the previous maker lets a caller put it back later.
    return std::exchange(g_transferMakers[static_cast<size_t>(kind)], maker);
}

void RegisterNMEAProtocol()
{
    SetNavMsgProtocolMaker(kNavMsgProtocolNMEA0183, [](CNavMsgHost* host) -> std::unique_ptr<CNavMsgProtocol> {
        return std::make_unique<CNMEAProtocol>(host);
    });
    RegisterNMEA0183Transfer();
    RegisterNMEAFurunoTransfer();
    RegisterNMEAMagellanTransfer();
}

// ScopedNavMsgProtocols.h: the library's own protocol makers for the life of
// one test. The makers are process-wide; what was registered before (a fake
// of another suite, or nothing) is put back when the object goes, so that a
// test's choice never leaks into the next one.
#pragma once

#include "QvLibC/NavMsg/Garmin/QvGarminProtocol.h"
#include "QvLibC/NavMsg/NMEA/QvNMEAProtocol.h"
#include "QvLibC/NavMsg/QvNavMsgHost.h"

#include <array>

// The Garmin protocol as RegisterGarminProtocol makes it.
class ScopedGarminProtocol {
public:
    ScopedGarminProtocol() : m_saved(SetNavMsgProtocolMaker(kNavMsgProtocolGarmin, nullptr))
    {
        RegisterGarminProtocol();
    }
    ~ScopedGarminProtocol() { SetNavMsgProtocolMaker(kNavMsgProtocolGarmin, m_saved); }
    ScopedGarminProtocol(const ScopedGarminProtocol&) = delete;
    ScopedGarminProtocol& operator=(const ScopedGarminProtocol&) = delete;

private:
    NavMsgProtocolMaker m_saved;
};

// The NMEA 0183 protocol with every transfer maker RegisterNMEAProtocol
// registers; `genericConnect`, when given, replaces the generic transfer (a
// test's own connect, so that devices open without a handshake).
class ScopedNMEAProtocol {
public:
    explicit ScopedNMEAProtocol(CNMEAProtocol::TransferMaker genericConnect = nullptr)
        : m_savedProtocol(SetNavMsgProtocolMaker(kNavMsgProtocolNMEA0183, nullptr))
    {
        for (std::size_t kind = 0; kind < m_savedTransfers.size(); ++kind)
            m_savedTransfers[kind] = CNMEAProtocol::SetTransferMaker(static_cast<NMEATransferKind>(kind), nullptr);
        RegisterNMEAProtocol();
        if (genericConnect != nullptr) CNMEAProtocol::SetTransferMaker(NMEATransferKind::Generic0183, genericConnect);
    }
    ~ScopedNMEAProtocol()
    {
        for (std::size_t kind = 0; kind < m_savedTransfers.size(); ++kind)
            CNMEAProtocol::SetTransferMaker(static_cast<NMEATransferKind>(kind), m_savedTransfers[kind]);
        SetNavMsgProtocolMaker(kNavMsgProtocolNMEA0183, m_savedProtocol);
    }
    ScopedNMEAProtocol(const ScopedNMEAProtocol&) = delete;
    ScopedNMEAProtocol& operator=(const ScopedNMEAProtocol&) = delete;

private:
    NavMsgProtocolMaker m_savedProtocol;
    std::array<CNMEAProtocol::TransferMaker, static_cast<std::size_t>(NMEATransferKind::Count)> m_savedTransfers{};
};

#include "QvLibC/NavMsg/QvNavMsgTransferList.h"

#include "QvLibC/NavMsg/QvNavMsgTransfer.h"

CNavMsgTransferList::CNavMsgTransferList() = default;

CNavMsgTransferList::~CNavMsgTransferList() { Clear(); }

int32_t CNavMsgTransferList::Add(std::unique_ptr<CNavMsgTransfer> transfer)
{
    m_items.push_back(std::move(transfer));
    return Count() - 1;
}

int32_t CNavMsgTransferList::Remove(CNavMsgTransfer* transfer)
{
    for (std::size_t i = 0; i < m_items.size(); ++i) {
        if (m_items[i].get() != transfer) continue;
        // Out of the list before it is deleted: its destructor may look at
        // the list (a protocol going away while transfers run).
        std::unique_ptr<CNavMsgTransfer> removed = std::move(m_items[i]);
        m_items.erase(m_items.begin() + static_cast<std::ptrdiff_t>(i));
        return static_cast<int32_t>(i);
    }
    return -1;
}

void CNavMsgTransferList::Resize(int32_t count)
{
    if (count < 0) count = 0;
    while (Count() > count) {
        std::unique_ptr<CNavMsgTransfer> removed = std::move(m_items.back());
        m_items.pop_back();
    }
}

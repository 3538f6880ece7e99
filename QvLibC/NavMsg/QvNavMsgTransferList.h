// QvNavMsgTransferList.h: the running transfers of a protocol. The list
// owns them: removing or dropping a transfer deletes it. Unsorted; the same
// transfer is never added twice by the program, but the list does not check.
#pragma once

#include <cstdint>
#include <memory>
#include <vector>

class CNavMsgTransfer;

class CNavMsgTransferList {
public:
    CNavMsgTransferList();
    ~CNavMsgTransferList();
    CNavMsgTransferList(const CNavMsgTransferList&) = delete;
    CNavMsgTransferList& operator=(const CNavMsgTransferList&) = delete;

    // Takes ownership; the index.
    int32_t Add(std::unique_ptr<CNavMsgTransfer> transfer);
    // Removes and deletes that very transfer; its former index, or -1 (and
    // nothing deleted) when it is not listed.
    int32_t Remove(CNavMsgTransfer* transfer);
    // Deletes the transfers beyond `count`.
    void Resize(int32_t count);
    void Clear() { Resize(0); }

    int32_t Count() const { return static_cast<int32_t>(m_items.size()); }
    CNavMsgTransfer* operator[](int32_t index) const { return m_items[static_cast<std::size_t>(index)].get(); }

private:
    std::vector<std::unique_ptr<CNavMsgTransfer>> m_items;
};

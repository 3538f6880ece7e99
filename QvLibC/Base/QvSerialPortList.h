// QvSerialPortList.h: the serial ports the platform offers now.
//
// The port host builds one list per refresh: Clear, Enumerate, read, Clear.
// The list owns its records, allows duplicates and keeps the order in which
// records were added.
#pragma once

#include "QvLibC/Base/QvObject.h"
#include "QvLibC/Base/QvPtrList.h"
#include "QvLibC/Base/QvSerialPortInfo.h"

#include <cstdint>
#include <memory>

class CSerialPortList : public CObject {
public:
    CSerialPortList();
    ~CSerialPortList() override;

    // Appends a record for every device matching "COM*:" (the device-only
    // search of the platform, in its order): port and device name the
    // device's name, skip 0, present, the port number from the text between
    // "COM" and the colon. Does not clear the list first. A device whose
    // number part is not a decimal number of 0 or more ("COMX:") is logged
    // and skipped; the others are still listed.
    void Enumerate();
    // Appends the record, which the list owns from now on; its index. When
    // the list cannot grow the record is deleted as the exception leaves.
    int32_t Add(std::unique_ptr<CSerialPortInfo> record);
    int32_t Add(CSerialPortInfo* record) { return Add(std::unique_ptr<CSerialPortInfo>(record)); }
    // Below the count the records beyond are deleted.
    void SetCapacity(int32_t n);
    // Deletes every record.
    void Clear() { SetCapacity(0); }

    int32_t Count() const { return m_records.Count(); }
    CSerialPortInfo* operator[](int32_t index) const { return m_records[index]; }

private:
    CPtrList<CSerialPortInfo> m_records;
};

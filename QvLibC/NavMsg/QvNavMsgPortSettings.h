// QvNavMsgPortSettings.h: a snapshot of a port's settings, the base of each
// port kind's own (QvNavMsgSerialSettings.h). Texts are Windows-1252.
#pragma once

#include "QvLibC/Base/QvObject.h"
#include "QvLibC/Base/QvStr.h"

#include <cstdint>

class CNavMsgPortSettings : public CObject {
public:
    virtual bool IsPortClass(int32_t portClass) const = 0;
    // From / to the registry under HKEY_CURRENT_USER\keyPath; the base does
    // nothing and reports 0.
    virtual void Load(const CStr& keyPath, int32_t& error);
    virtual void Save(const CStr& keyPath, int32_t& error);
    virtual int32_t GetPortClass() const = 0;

    CStr PortName;
    CStr PortPath;
};

/*
 * Creates the device on the heap and lists it; with a null manager nothing takes ownership.
 */
#include "QvLibC/NavMsg/QvNavMsgDataOutput.h"

#include "QvLibC/NavMsg/QvNavMsgDeviceManager.h"

CNavMsgDataOutput* CNavMsgDataOutput::Create(CNavMsgDeviceManager* manager)
{
    auto* device = new CNavMsgDataOutput(manager);     // owned by the manager's list
    if (manager != nullptr) manager->AddDevice(device);
    return device;
}

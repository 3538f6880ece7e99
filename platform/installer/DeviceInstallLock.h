// DeviceInstallLock.h: one installation at a time on a device.
//
// Whatever changes what is installed on the device holds the device's
// installation lock while it does: the handheld's installer while it
// installs, rolls back, recovers or removes a package; the desktop's
// installer wizard from clearing "Version" until it stops waiting for the
// device (writing "Version" back included). The lock is an exclusive flock
// on the file "lock" in the folder beside the device root
// (DeviceInstallerFolder), so the kernel releases it when the last
// descriptor that holds it closes: a holder that dies or is killed never
// leaves the device locked.
//
// One installation runs through several processes, and the lock goes along
// without ever being let go: the wizard hands its descriptor to the
// application manager, which hands it to the handheld's installer
// (ProcessStart::handedDescriptor); each of them adopts it (Take finds it
// held already) and holds it until it ends, so the lock stays held until
// the last of them has ended or let go.
// Anybody else is told at once that the device is busy. Letting go is
// closing the descriptor, never an unlock, which would free the lock for
// the other holders of the same descriptor too.
#pragma once

#include "platform/Processes.h"

#include <string>

namespace platform {

// The host folder beside the device root ("<device root>.installer") that
// holds the files of the device's installations which are not on the device
// itself; made (owner-only) when missing. Empty with `problem` when it
// cannot be.
std::string DeviceInstallerFolder(std::string& problem);

class DeviceInstallLock {
public:
    enum class Result {
        Taken,          // held now (taken, or adopted from the starter)
        Busy,           // another installation holds it
        Failed,         // the lock file cannot be made or locked: `problem` says why
    };

    DeviceInstallLock() = default;
    ~DeviceInstallLock();
    DeviceInstallLock(const DeviceInstallLock&) = delete;
    DeviceInstallLock& operator=(const DeviceInstallLock&) = delete;

    // The lock of the current device root, without waiting: the one the
    // starter handed down when it is this device's, else taken here.
    Result Take(std::string& problem);
    bool Held() const { return m_descriptor >= 0; }
    // Take, and make this the lock every later Take of this process adopts
    // (as it adopts one handed down): a program that runs several
    // installation steps, each taking the lock, holds it once for all of
    // them, so nothing between two steps finds the device free.
    Result TakeForThisProcess(std::string& problem);
    // The child started with `start` holds the lock too, until it ends.
    void HandTo(ProcessStart& start) const { start.handedDescriptor = m_descriptor; }
    // What HandTo hands: the descriptor, -1 while not held.
    int Descriptor() const { return m_descriptor; }
    // This holder lets go; those it was handed to keep it.
    void Release();

private:
    bool AdoptHanded(const std::string& lockPath);

    int m_descriptor = -1;
};

} // namespace platform

// TDeviceInstallerWatch.h: what the installer wizard learns, while it waits
// for the device's "Version", from the record the device's installer keeps
// beside the device root (platform/installer/InstallerRecord.h): whether
// an installation began after the hand-over, and how it ended when the
// device's registry could not say so (a device that turned read-only or
// full, an installer that was killed).
#pragma once

#include <QString>

#include <cstdint>
#include <string>

namespace setup {

class TDeviceInstallerWatch {
public:
    enum class TEnd : uint8_t {
        None,                   // no installation of the product ended since the hand-over
        Failed,                 // it ended with a failure, whose cause it recorded
        WithoutReport,          // its installer is gone and recorded no end
    };

    // Notes the installation recorded last, before the package is handed
    // over: only a later one for `productKey` counts.
    void Begin(const QString& productKey);
    // Whether an installation of the product began since Begin.
    bool Began() const;
    // How it ended; `reason`: the recorded cause of a failure.
    TEnd Look(QString& reason) const;

private:
    std::string m_productKey;
    std::string m_installationBefore;
};

} // namespace setup

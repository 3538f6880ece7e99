/*
 * Tells whether the device's installer started and how it ended, by comparing its record with the
 * one noted before the hand-over. Begin must run first; Began and Look read the record afresh at
 * each call.
 */
#include "desktop-installer/Installer/TDeviceInstallerWatch.h"

#include "platform/DeviceRoot.h"
#include "platform/installer/InstallerRecord.h"

namespace setup {
namespace {

bool ReadRecord(platform::InstallerRecord& record)
{
    return platform::ReadInstallerRecord(platform::DeviceRoot(), record);
}

} // namespace

void TDeviceInstallerWatch::Begin(const QString& productKey)
{
    m_productKey = productKey.toStdString();
    platform::InstallerRecord record;
    // Empty when no record could be read; any record with a non-empty installation then counts as
    // a new one.
    m_installationBefore = ReadRecord(record) ? record.installation : std::string();
}

bool TDeviceInstallerWatch::Began() const
{
    platform::InstallerRecord record;
    return ReadRecord(record) && record.installation != m_installationBefore &&
           platform::DeviceNamesEqual(record.registryKey, m_productKey);
}

TDeviceInstallerWatch::TEnd TDeviceInstallerWatch::Look(QString& reason) const
{
    if (!Began()) return TEnd::None;
    platform::InstallerRecord record;
    ReadRecord(record);
    if (record.state == platform::InstallerState::Running) {
        if (platform::InstallerAtWork(platform::DeviceRoot())) return TEnd::None;
        // It may have ended between the two looks: an installer writes its
        // end before it lets go of the lock.
        if (!ReadRecord(record) || record.state == platform::InstallerState::Running) return TEnd::WithoutReport;
    }
    // The second read may have replaced Running with a final state. Only a failure is reported
    // from here; other states give None.
    if (record.state != platform::InstallerState::Failed) return TEnd::None;
    reason = QString::fromStdString(record.reason).trimmed();
    return TEnd::Failed;
}

} // namespace setup

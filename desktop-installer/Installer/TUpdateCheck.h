// TUpdateCheck.h: what a downloaded update must prove before the installer
// hands it to the desktop.
//
// The update service's version record carries the update file's SHA-256 in
// one of its text fields, written "sha256:" followed by 64 hexadecimal
// digits (either case). A downloaded file is accepted only when
//   - the record of the offered version carried such a checksum,
//   - the file's SHA-256 equals it, and
//   - the file is of a type the desktop opens without running anything: a
//     zip archive (".zip", starting "PK\3\4") or a gzip-compressed tar
//     archive (".tar.gz" or ".tgz", starting 1F 8B); the name and the first
//     bytes must agree.
// Nothing downloaded is ever started by the installer itself: an accepted
// file is opened with the desktop's program for archives.
#pragma once

#include "desktop-installer/Installer/TPUSTypes.h"

#include <QByteArray>
#include <QString>

namespace setup {

enum class TUpdateCheckResult {
    Accepted,
    NoChecksum,         // the version record carried none
    ChecksumDiffers,
    UnexpectedType,     // not an archive the desktop opens, or name and bytes disagree
    Unreadable,
};

// The 32 bytes of the record's "sha256:" field; empty when it has none.
QByteArray UpdateChecksum(const TPUSVersionInfo& record);

// Checks the file at hostPath; kind: the accepted type's name ("zip
// archive", "tar.gz archive"), else empty.
TUpdateCheckResult CheckUpdateFile(const QString& hostPath, const QByteArray& expectedSha256, QString& kind);

} // namespace setup

/*
 * Decides whether a downloaded file is accepted by comparing it with a checksum taken from the
 * version record. UpdateChecksum yields the expected digest, which the caller keeps until the
 * download is there and then gives to CheckUpdateFile. That function stops at the first test that
 * fails and fills in the kind only on acceptance.
 */
#include "desktop-installer/Installer/TUpdateCheck.h"

#include <QCryptographicHash>
#include <QFile>

#include <array>
#include <string_view>

namespace setup {
namespace {

constexpr int kSha256Bytes = 32;
constexpr QLatin1StringView kChecksumTag("sha256:");

struct ArchiveType {
    const char* kind;
    std::string_view magic;
    std::array<const char*, 2> suffixes;        // nullptr: unused
};
constexpr ArchiveType kArchiveTypes[] = {
    {"zip archive", std::string_view("PK\x03\x04", 4), {".zip", nullptr}},
    {"tar.gz archive", std::string_view("\x1F\x8B", 2), {".tar.gz", ".tgz"}},
};

// After trimming, the tag and 64 digits make 71 characters, which become 32 bytes. A wrong length
// or a stray character gives an empty result, just like a field without the tag, so UpdateChecksum
// goes on to the next field.
QByteArray ChecksumOfField(const QString& field)
{
    const QString text = field.trimmed();
    if (!text.startsWith(kChecksumTag, Qt::CaseInsensitive)) return {};
    const QString digits = text.mid(kChecksumTag.size());
    if (digits.size() != 2 * kSha256Bytes) return {};
    for (const QChar c : digits) {
        if (!c.isDigit() && !(c.toLower() >= QLatin1Char('a') && c.toLower() <= QLatin1Char('f'))) return {};
    }
    return QByteArray::fromHex(digits.toLatin1());
}

const ArchiveType* TypeOfName(const QString& hostPath)
{
    for (const ArchiveType& type : kArchiveTypes) {
        for (const char* suffix : type.suffixes) {
            if (suffix != nullptr && hostPath.endsWith(QLatin1StringView(suffix), Qt::CaseInsensitive)) return &type;
        }
    }
    return nullptr;
}

} // namespace

QByteArray UpdateChecksum(const TPUSVersionInfo& record)
{
    for (const QString* field : {&record.text1, &record.text2, &record.text3, &record.text4}) {
        const QByteArray checksum = ChecksumOfField(*field);
        if (!checksum.isEmpty()) return checksum;
    }
    return {};
}

TUpdateCheckResult CheckUpdateFile(const QString& hostPath, const QByteArray& expectedSha256, QString& kind)
{
    kind.clear();
    // A missing checksum is refused here, before the file is opened, so it cannot count as a
    // match.
    if (expectedSha256.size() != kSha256Bytes) return TUpdateCheckResult::NoChecksum;
    QFile file(hostPath);
    if (!file.open(QIODevice::ReadOnly)) return TUpdateCheckResult::Unreadable;
    // peek leaves the read position at the start; with read, the hash would miss the first bytes.
    const QByteArray start = file.peek(8);
    QCryptographicHash hash(QCryptographicHash::Sha256);
    if (!hash.addData(&file)) return TUpdateCheckResult::Unreadable;
    if (hash.result() != expectedSha256) return TUpdateCheckResult::ChecksumDiffers;
    const ArchiveType* type = TypeOfName(hostPath);
    if (type == nullptr || !start.startsWith(QByteArray(type->magic.data(), static_cast<qsizetype>(type->magic.size()))))
        return TUpdateCheckResult::UnexpectedType;
    kind = QString::fromLatin1(type->kind);
    return TUpdateCheckResult::Accepted;
}

} // namespace setup

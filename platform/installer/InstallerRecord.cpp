/*
 * Turns an installation's record into lines of text and back, and ties it to a lock that shows
 * whether its writer still runs. The installing process makes an InstallerPresence, which prepares
 * the folder, opens the lock file and takes a shared lock; its Write then replaces the record. A
 * reader asks two separate questions, ReadInstallerRecord for the text and InstallerAtWork for the
 * lock, and needs both answers to judge a record that says running. Formatting and parsing walk
 * the same field table.
 */
#include "platform/installer/InstallerRecord.h"

#include "platform/AtomicFile.h"
#include "platform/Log.h"
#include "platform/ReadHostFile.h"

#include <algorithm>
#include <cerrno>
#include <ctime>
#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

namespace platform {
namespace {

constexpr std::string_view kMagicLine = "VaerloInstallerRecord=1";
constexpr char kRunningLockName[] = "/running";
constexpr char kRecordName[] = "/record";

struct StateName {
    InstallerState state;
    std::string_view name;
};
constexpr StateName kStateNames[] = {
    {InstallerState::Running, "running"},
    {InstallerState::Installed, "installed"},
    {InstallerState::Failed, "failed"},
};

// The fields in the order they are written.
struct Field {
    std::string_view key;
    std::string InstallerRecord::*text;     // null: the state
};
// The order here is the file's format: the parser expects line n + 1 to hold kFields[n], so
// adding, renaming or moving a row makes records written before unreadable.
constexpr Field kFields[] = {
    {"Installation", &InstallerRecord::installation},
    {"Key", &InstallerRecord::registryKey},
    {"State", nullptr},
    {"Reason", &InstallerRecord::reason},
};

// A line break inside a value would end its line early, and the parser would refuse the whole
// record. "disk full\nretry" becomes "disk full retry".
std::string OnOneLine(std::string text)
{
    std::replace_if(text.begin(), text.end(), [](char c) { return c == '\n' || c == '\r'; }, ' ');
    return text;
}

std::string_view NameOf(InstallerState state)
{
    for (const StateName& row : kStateNames)
        if (row.state == state) return row.name;
    return kStateNames[0].name;
}

bool StateNamed(std::string_view name, InstallerState& state)
{
    for (const StateName& row : kStateNames) {
        if (row.name != name) continue;
        state = row.state;
        return true;
    }
    return false;
}

// One line "<key>=<value>" of a field; false when it is not that line.
bool ReadField(std::string_view line, const Field& field, InstallerRecord& record)
{
    // The length test comes first so that the character after the key exists: "State" stops there,
    // while "State=" goes on with an empty value, which names no state.
    if (line.size() <= field.key.size() || line.substr(0, field.key.size()) != field.key ||
        line[field.key.size()] != '=')
        return false;
    const std::string_view value = line.substr(field.key.size() + 1);
    if (field.text == nullptr) return StateNamed(value, record.state);
    record.*field.text = std::string(value);
    return true;
}

std::string RunId()
{
    timespec now{};
    clock_gettime(CLOCK_REALTIME, &now);
    // Process ids are reused, so the time is added. The nanoseconds are not padded: process 412 at
    // 1700000000 s and 52 ns gives "412-1700000000.52", a text to compare for equality, not a time
    // to read back.
    return std::to_string(getpid()) + "-" + std::to_string(now.tv_sec) + "." + std::to_string(now.tv_nsec);
}

} // namespace

std::string FormatInstallerRecord(const InstallerRecord& record)
{
    std::string text = std::string(kMagicLine) + "\n";
    for (const Field& field : kFields) {
        const std::string value = field.text == nullptr ? std::string(NameOf(record.state)) : OnOneLine(record.*field.text);
        text += std::string(field.key) + "=" + value + "\n";
    }
    return text;
}

bool ParseInstallerRecord(std::string_view text, InstallerRecord& record)
{
    if (text.size() > kMaxInstallerRecordBytes) return false;
    // Filled apart from the caller's record, which thus stays unchanged when a later line is
    // refused.
    InstallerRecord read;
    std::size_t start = 0;
    // The magic line, each field's line in order, then nothing.
    for (std::size_t line = 0; line <= std::size(kFields); ++line) {
        const std::size_t end = text.find('\n', start);
        // The last line needs its line break too, so a text cut off inside it is refused.
        if (end == std::string_view::npos) return false;
        const std::string_view content = text.substr(start, end - start);
        const bool ok = line == 0 ? content == kMagicLine : ReadField(content, kFields[line - 1], read);
        if (!ok) return false;
        start = end + 1;
    }
    if (start != text.size()) return false;
    record = std::move(read);
    return true;
}

InstallerPresence::InstallerPresence(const std::string& deviceRoot)
    : m_folder(InstallerRecordFolder(deviceRoot)), m_installation(RunId())
{
    if (mkdir(m_folder.c_str(), 0700) != 0 && errno != EEXIST) {
        LogErrno("mkdir", m_folder, errno);
        return;
    }
    const std::string lockPath = m_folder + kRunningLockName;
    // O_CLOEXEC keeps a program started by this process from inheriting the descriptor and holding
    // the lock after the installer has ended.
    m_lock = open(lockPath.c_str(), O_RDWR | O_CREAT | O_CLOEXEC | O_NOFOLLOW, 0600);
    if (m_lock < 0) {
        LogErrno("open", lockPath, errno);
        return;
    }
    // Shared, so several installers can hold it together. The call may wait briefly while
    // InstallerAtWork holds its exclusive lock.
    while (flock(m_lock, LOCK_SH) != 0) {
        if (errno == EINTR) continue;
        LogErrno("flock", lockPath, errno);
        break;
    }
}

InstallerPresence::~InstallerPresence()
{
    if (m_lock >= 0) close(m_lock);
}

bool InstallerPresence::Write(const InstallerRecord& record) const
{
    if (m_lock < 0) return false;
    return ReplaceHostFile(m_folder + kRecordName, FormatInstallerRecord(record)) == kErrorNone;
}

bool ReadInstallerRecord(const std::string& deviceRoot, InstallerRecord& record)
{
    std::string bytes;
    if (ReadHostFile(InstallerRecordFolder(deviceRoot) + kRecordName, kMaxInstallerRecordBytes, bytes) != kErrorNone)
        return false;
    return ParseInstallerRecord(bytes, record);
}

// Tries for an exclusive lock without waiting, which fails while a shared one is held. An
// InstallerPresence in the calling process counts as well, because its lock belongs to another
// open of the file; ask before making one.
bool InstallerAtWork(const std::string& deviceRoot)
{
    const std::string lockPath = InstallerRecordFolder(deviceRoot) + kRunningLockName;
    const int lock = open(lockPath.c_str(), O_RDONLY | O_CLOEXEC | O_NOFOLLOW);
    if (lock < 0) return false;             // never made: no installer has run
    int taken = -1;
    while ((taken = flock(lock, LOCK_EX | LOCK_NB)) != 0 && errno == EINTR) {
    }
    const bool atWork = taken != 0 && errno == EWOULDBLOCK;
    close(lock);                            // lets go of the lock when it was taken
    return atWork;
}

} // namespace platform

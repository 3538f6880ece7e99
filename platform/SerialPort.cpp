// SerialPort.cpp: sections
//   finding the host device of a device name
//   opening and closing (exclusive use, error numbers)
//   line settings (termios)
//   reading and writing with the device's time-outs
#include "platform/SerialPort.h"

#include "platform/CodePage.h"
#include "platform/DeviceProfile.h"
#include "platform/Log.h"

#include <cerrno>
#include <chrono>
#include <fcntl.h>
#include <poll.h>
#include <sys/file.h>
#include <sys/ioctl.h>
#include <termios.h>
#include <unistd.h>

namespace platform {
namespace {

// ---------------------------------------------------------------- host device

bool SameDeviceName(std::string_view a, std::string_view b)
{
    // Both texts include whatever colon they carry, so "com1:" matches "COM1:" but "COM1" does
    // not: the lengths 4 and 5 already differ. Equal lengths also let the loop index both texts
    // with one counter.
    if (a.size() != b.size()) return false;
    for (std::size_t i = 0; i < a.size(); ++i)
        if (Cp1252ToUpper(static_cast<unsigned char>(a[i])) != Cp1252ToUpper(static_cast<unsigned char>(b[i])))
            return false;
    return true;
}

// The host path the profile gives the device name; empty when none.
std::string HostDeviceOf(std::string_view deviceName)
{
    // The profile's entries are tried in order and the first match wins, so a second entry for the
    // same name has no effect. Open treats an empty result as "not in the profile".
    for (const SerialPortMapping& port : LoadDeviceProfile().serialPorts)
        if (SameDeviceName(port.deviceName, deviceName)) return port.hostDevice;
    return {};
}

// Serves both failures in Open: the open call itself and the later step that takes exclusive use.
SystemError OpenErrorFromErrno(int errnoValue)
{
    switch (errnoValue) {
    case ENOENT:
    case ENODEV:
    case ENXIO: return kErrorFileNotFound;
    case EBUSY:
    case EACCES:
    case EPERM:
    // This is what a non-blocking flock reports when another descriptor holds the lock. EBUSY is
    // what open reports once another opener has set TIOCEXCL.
    case EWOULDBLOCK: return kErrorAccessDenied;
    default: return kErrorGeneralFailure;
    }
}

// ---------------------------------------------------------------- line settings

struct SpeedRow {
    uint32_t baudRate;
    speed_t speed;
};
// termios takes its own B constants, which need not equal the rate in bits per second, so each
// rate needs a row here. A rate without a row can be neither set nor offered as settable.
constexpr SpeedRow kSpeeds[] = {
    {50, B50},         {75, B75},         {110, B110},       {134, B134},       {150, B150},
    {200, B200},       {300, B300},       {600, B600},       {1200, B1200},     {1800, B1800},
    {2400, B2400},     {4800, B4800},     {9600, B9600},     {19200, B19200},   {38400, B38400},
    {57600, B57600},   {115200, B115200}, {230400, B230400}, {460800, B460800}, {500000, B500000},
    {576000, B576000}, {921600, B921600}, {1000000, B1000000},
};

// Exact match only, with no rounding to a near rate: 9600 finds its row, 9601 gives null. The
// result points into the constant table and needs no freeing.
const SpeedRow* FindSpeed(uint32_t baudRate)
{
    for (const SpeedRow& row : kSpeeds)
        if (row.baudRate == baudRate) return &row;
    return nullptr;
}

// Indexed by the data bits less 5, so 8 data bits pick entry 3, CS8. ApplyLineSettings checks the
// range 5 to 8 before it indexes.
constexpr tcflag_t kDataBitFlags[] = {CS5, CS6, CS7, CS8};    // 5..8 data bits

// Changes only the termios in memory; Configure hands it to the device. On false the structure may
// be half changed and must be thrown away.
bool ApplyLineSettings(termios& tio, const SerialLineSettings& settings)
{
    const SpeedRow* speed = FindSpeed(settings.baudRate);
    if (speed == nullptr || settings.dataBits < 5 || settings.dataBits > 8) return false;
    // Raw mode comes first because cfmakeraw itself sets 8 data bits and clears parity and
    // XON/XOFF flags. Called later, it would undo the settings made below.
    cfmakeraw(&tio);
    if (cfsetispeed(&tio, speed->speed) != 0 || cfsetospeed(&tio, speed->speed) != 0) return false;
    // The old bits are cleared before new ones are added, since the state came from the device.
    // The character size is a field of several bits: adding CS7 to a leftover CS8 would still read
    // as CS8. Without HUPCL, closing the device does not drop the modem lines.
    tio.c_cflag &= ~static_cast<tcflag_t>(CSIZE | PARENB | PARODD | CMSPAR | CSTOPB | CRTSCTS | HUPCL);
    // CREAD turns the receiver on. CLOCAL makes the line ignore carrier detect, so a cable without
    // that signal still works.
    tio.c_cflag |= CREAD | CLOCAL | kDataBitFlags[settings.dataBits - 5];
    // With CMSPAR the parity bit is constant, and PARODD then chooses its value: set for mark (1),
    // clear for space (0). The default case refuses numbers outside the enum, which a cast from a
    // device code could bring in.
    switch (settings.parity) {
    case SerialParity::None: break;
    case SerialParity::Odd: tio.c_cflag |= PARENB | PARODD; break;
    case SerialParity::Even: tio.c_cflag |= PARENB; break;
    case SerialParity::Mark: tio.c_cflag |= PARENB | CMSPAR | PARODD; break;
    case SerialParity::Space: tio.c_cflag |= PARENB | CMSPAR; break;
    default: return false;
    }
    // Checking parity on input: with replacement a bad byte arrives as \0
    // (termios has no other replacement character), without it is dropped.
    tio.c_iflag &= ~static_cast<tcflag_t>(INPCK | IGNPAR | PARMRK | IXON | IXOFF | IXANY);
    // INPCK turns checking on. Adding IGNPAR drops the bad bytes, so a reader then sees fewer
    // bytes than were sent.
    if (settings.parity != SerialParity::None) {
        tio.c_iflag |= INPCK;
        if (!settings.replaceOnParityError) tio.c_iflag |= IGNPAR;
    }
    if (settings.stopBits != SerialStopBits::One) tio.c_cflag |= CSTOPB;     // 1.5 becomes 2
    switch (settings.flowControl) {
    case SerialFlowControl::None: break;
    case SerialFlowControl::Hardware: tio.c_cflag |= CRTSCTS; break;
    case SerialFlowControl::Software: tio.c_iflag |= IXON | IXOFF; break;
    default: return false;
    }
    tio.c_cc[VSTART] = 0x11;
    tio.c_cc[VSTOP] = 0x13;
    tio.c_cc[VMIN] = 0;         // waiting is done with poll
    tio.c_cc[VTIME] = 0;
    return true;
}

// ---------------------------------------------------------------- waiting

using SerialClock = std::chrono::steady_clock;

// Waits for `events` until the deadline: >0 ready, 0 timed out, <0 the
// descriptor hung up or failed (errno set for a poll failure).
int WaitForLine(int fd, short events, SerialClock::time_point deadline)
{
    // The remaining time is worked out afresh on each pass, so a signal that interrupts poll does
    // not lengthen the wait.
    for (;;) {
        const auto left = std::chrono::duration_cast<std::chrono::milliseconds>(deadline - SerialClock::now()).count();
        pollfd entry{fd, events, 0};
        // A negative time-out would make poll wait for ever, so a deadline already past becomes 0.
        // That still checks the line once, which is how a wait of 0 ms picks up bytes already
        // there.
        const int result = poll(&entry, 1, left > 0 ? static_cast<int>(left) : 0);
        if (result < 0 && errno == EINTR) continue;
        if (result < 0) return -1;
        if (result == 0) return 0;
        // Tested before the error bits: when data and a hang-up are reported together, the caller
        // still gets to read the data.
        if (entry.revents & events) return 1;
        // poll succeeded here and left no errno of its own, so one is set for the callers, which
        // pass errno on through FailWithErrno.
        errno = EIO;                                     // POLLHUP, POLLERR, POLLNVAL
        return -1;
    }
}

} // namespace

// ---------------------------------------------------------------- opening and closing

SerialDevice::SerialDevice(int descriptor, std::string hostPath) : m_fd(descriptor), m_hostPath(std::move(hostPath)) {}

// Each failure after the open closes the descriptor before returning, and `device` is filled only
// once every step has succeeded.
SystemError SerialDevice::Open(std::string_view deviceName, uint32_t access, std::unique_ptr<SerialDevice>& device)
{
    // Empties the result for the failure paths. A device the caller still held there is closed
    // now, which gives up its lock before the new open.
    device.reset();
    const std::string hostPath = HostDeviceOf(deviceName);
    if (hostPath.empty()) {
        Log(LogLevel::Warning, "serial device \"" + Cp1252ToUtf8(deviceName) + "\" is not in the device profile");
        return kErrorFileNotFound;
    }
    const bool read = (access & kSerialAccessRead) != 0;
    const bool write = (access & kSerialAccessWrite) != 0;
    // Access without the write bit, 0 included, opens for reading only.
    const int mode = read && write ? O_RDWR : write ? O_WRONLY : O_RDONLY;
    // O_NONBLOCK keeps the open from waiting for a carrier and later lets Read and Write do their
    // waiting in poll. O_NOCTTY keeps the port from becoming the process's controlling terminal.
    const int fd = open(hostPath.c_str(), mode | O_NOCTTY | O_NONBLOCK | O_CLOEXEC);
    if (fd < 0) {
        // Saved at once, because the logging call may change errno before it is mapped.
        const int openErrno = errno;
        LogErrno("open serial device", hostPath, openErrno);
        return OpenErrorFromErrno(openErrno);
    }
    if (!isatty(fd)) {
        Log(LogLevel::Warning, "serial device " + hostPath + " is not a terminal");
        close(fd);
        return kErrorGeneralFailure;
    }
    // The lock first: TIOCEXCL does not bind root, the lock binds everyone
    // who asks for it, this process's other openers included.
    if (flock(fd, LOCK_EX | LOCK_NB) != 0 || ioctl(fd, TIOCEXCL) != 0) {
        const int lockErrno = errno;
        LogErrno("take exclusive use of", hostPath, lockErrno);
        close(fd);
        return OpenErrorFromErrno(lockErrno);
    }
    // From here the SerialDevice owns the descriptor and its destructor closes it. The constructor
    // is private, so std::make_unique cannot be used.
    device.reset(new SerialDevice(fd, hostPath));
    return kErrorNone;
}

SerialDevice::~SerialDevice()
{
    if (m_fd < 0) return;
    // Exclusive mode belongs to the terminal, not to this descriptor. It is cleared explicitly so
    // that it does not remain while something else keeps the terminal open.
    ioctl(m_fd, TIOCNXCL);
    flock(m_fd, LOCK_UN);
    close(m_fd);
}

SystemError SerialDevice::Configure(const SerialLineSettings& settings, ConfigureStep& failedStep)
{
    // The step is recorded before it is tried, so each early return leaves the right one in place.
    // Only full success sets it to None.
    failedStep = ConfigureStep::GetState;
    termios tio{};
    // Starting from the current state keeps the fields that ApplyLineSettings does not touch.
    if (tcgetattr(m_fd, &tio) != 0) return FailWithErrno("get the line state of", m_hostPath);
    failedStep = ConfigureStep::SetState;
    if (!ApplyLineSettings(tio, settings)) {
        Log(LogLevel::Warning, "serial device " + m_hostPath + ": line settings not possible (" +
                                   std::to_string(settings.baudRate) + " baud, " +
                                   std::to_string(settings.dataBits) + " data bits)");
        return kErrorInvalidParameter;
    }
    if (tcsetattr(m_fd, TCSANOW, &tio) != 0) return FailWithErrno("set the line state of", m_hostPath);
    // DTR and RTS raised (RTS driven by the line under hardware flow
    // control). Pseudo-terminals have no modem lines: the failure is fine.
    int lines = TIOCM_DTR | TIOCM_RTS;
    ioctl(m_fd, TIOCMBIS, &lines);
    failedStep = ConfigureStep::None;
    return kErrorNone;
}

// Built from the two rate tables alone, without asking the open port. Rates such as 7200 and 14400
// have a device bit but no row in kSpeeds, so their bits stay clear.
uint32_t SerialDevice::SettableRates() const
{
    uint32_t mask = 0;
    for (const SerialRateBit& row : kSerialRateBits)
        if (TerminalHasBaudRate(row.baudRate)) mask |= row.bit;
    return mask;
}

// ---------------------------------------------------------------- reading and writing

SystemError SerialDevice::Read(void* buffer, uint32_t count, uint32_t& done)
{
    done = 0;
    // The wait covers only the arrival of a first byte. Read then returns what one read call
    // gives, which may be less than `count`.
    const int ready = WaitForLine(m_fd, POLLIN, SerialClock::now() + std::chrono::milliseconds(m_timeouts.readWaitMs));
    if (ready == 0) return kErrorNone;
    if (ready < 0) return FailWithErrno("wait for", m_hostPath);
    for (;;) {
        const ssize_t n = read(m_fd, buffer, count);
        if (n > 0) {
            done = static_cast<uint32_t>(n);
            return kErrorNone;
        }
        if (n < 0 && errno == EINTR) continue;
        if (n < 0 && errno == EAGAIN) return kErrorNone;          // taken by nobody else; a spurious wake-up
        if (n == 0) errno = EIO;                                  // readable but at its end: hung up
        return FailWithErrno("read", m_hostPath);
    }
}

SystemError SerialDevice::Write(const void* buffer, uint32_t count, uint32_t& done)
{
    done = 0;
    // One deadline covers the whole call. With a constant of 1000 ms, a multiplier of 2 ms and 50
    // bytes it lies 1000 + 2 * 50 = 1100 ms ahead. The cast makes the product 64 bits wide, so a
    // large count cannot wrap it.
    const auto deadline = SerialClock::now() + std::chrono::milliseconds(m_timeouts.writeConstantMs) +
                          std::chrono::milliseconds(static_cast<uint64_t>(m_timeouts.writeMultiplierMs) * count);
    const auto* bytes = static_cast<const uint8_t*>(buffer);
    // Writing is tried first and the line is waited for only when it takes nothing. `done` grows
    // with each partial write, so it is right even when a later step returns an error.
    while (done < count) {
        const ssize_t n = write(m_fd, bytes + done, count - done);
        if (n > 0) {
            done += static_cast<uint32_t>(n);
            continue;
        }
        if (n < 0 && errno == EINTR) continue;
        if (n < 0 && errno != EAGAIN) return FailWithErrno("write", m_hostPath);
        const int ready = WaitForLine(m_fd, POLLOUT, deadline);
        if (ready == 0) return kErrorNone;                        // time-out: what went counts
        if (ready < 0) return FailWithErrno("wait to write", m_hostPath);
    }
    return kErrorNone;
}

// Output still queued is discarded too, so bytes that Write has already counted may never reach
// the line.
void SerialDevice::Purge() { tcflush(m_fd, TCIOFLUSH); }

// The order comes from the table, not from the bit values: mask 0x60000 gives 57600 (0x40000),
// then 115200 (0x20000). Bits without a row are ignored.
std::vector<uint32_t> BaudRatesOf(uint32_t settableRates)
{
    std::vector<uint32_t> rates;
    for (const SerialRateBit& row : kSerialRateBits)
        if (settableRates & row.bit) rates.push_back(row.baudRate);
    return rates;
}

// Uses the same table as ApplyLineSettings, so a rate offered as settable also passes the speed
// check in Configure.
bool TerminalHasBaudRate(uint32_t baudRate) { return FindSpeed(baudRate) != nullptr; }

} // namespace platform

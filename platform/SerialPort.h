// SerialPort.h: the handheld's serial ("COMn:") devices on host terminals.
//
// A device name ("COM1:") stands for the host device that the device
// profile names (DeviceProfile.h, [Serial ports]): a USB serial adapter,
// a Bluetooth rfcomm device, a stable /dev/serial/by-id/ link, or a
// pseudo-terminal in tests. A SerialDevice is one open device with its own
// descriptor; it never takes the file table's lock (Files.h).
//
// Device behaviour kept on Linux, and how:
// - Exclusive use: opened with O_NOCTTY | O_NONBLOCK, then TIOCEXCL and an
//   advisory lock (flock), so a second opener, in this process or another,
//   gets kErrorAccessDenied ("in use"), as the device's CreateFile does.
// - Open errors: no such name in the profile or no such host device ->
//   kErrorFileNotFound; busy or no permission (EBUSY, EACCES, EPERM, a lock
//   held elsewhere) -> kErrorAccessDenied; a host file that is no terminal,
//   and everything else -> kErrorGeneralFailure. The raw errno is logged.
// - Line settings through termios: speed, data bits 5-8, parity none, odd,
//   even, mark and space (CMSPAR), stop bits 1 or 2 (1.5 becomes 2), RTS/CTS
//   or XON/XOFF; DTR and RTS raised. Modem-line ioctls fail on
//   pseudo-terminals and are ignored there.
// - Reads return what is buffered or wait at most ReadWaitMs for a first
//   byte (0 bytes when nothing came); a hang-up (the far end of a pty
//   closed, a USB adapter unplugged) is a read failure, never an endless
//   run of empty reads.
// - Writes wait at most WriteConstantMs + count * WriteMultiplierMs for the
//   line; on the time-out the bytes written so far count and no error is
//   reported, as the device's write time-out does.
#pragma once

#include "platform/SystemErrors.h"

#include <cstdint>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

namespace platform {

constexpr uint32_t kSerialAccessRead = 0x1;
constexpr uint32_t kSerialAccessWrite = 0x2;

// The device's parity, stop-bit and flow-control codes.
enum class SerialParity : int32_t { None = 0, Odd = 1, Even = 2, Mark = 3, Space = 4 };
enum class SerialStopBits : int32_t { One = 0, OneAndHalf = 1, Two = 2 };
enum class SerialFlowControl : int32_t { None = 0, Hardware = 1, Software = 2 };

struct SerialLineSettings {
    uint32_t baudRate = 4800;       // bits per second
    uint8_t dataBits = 8;
    SerialParity parity = SerialParity::None;
    SerialStopBits stopBits = SerialStopBits::One;
    SerialFlowControl flowControl = SerialFlowControl::None;
    bool replaceOnParityError = false;
    char errorChar = 0;             // put in place of a byte with a parity error
};

struct SerialTimeouts {
    uint32_t readWaitMs = 200;          // longest wait for a first byte
    uint32_t writeConstantMs = 1000;
    uint32_t writeMultiplierMs = 0;     // per byte
};

// Bits of the device's settable-rate mask (its GetCommProperties answer).
struct SerialRateBit {
    uint32_t bit;
    uint32_t baudRate;
};
constexpr SerialRateBit kSerialRateBits[] = {
    {0x1, 75},       {0x2, 110},      {0x8, 150},      {0x10, 300},     {0x20, 600},
    {0x40, 1200},    {0x80, 1800},    {0x100, 2400},   {0x200, 4800},   {0x400, 7200},
    {0x800, 9600},   {0x1000, 14400}, {0x2000, 19200}, {0x4000, 38400}, {0x8000, 56000},
    {0x40000, 57600}, {0x20000, 115200}, {0x10000, 128000},
};

class SerialDevice {
public:
    // Opens the device the profile names for `deviceName` ("COM1:",
    // Windows-1252, compared without regard to case).
    static SystemError Open(std::string_view deviceName, uint32_t access, std::unique_ptr<SerialDevice>& device);
    // Releases the lock and the exclusive mode, closes the descriptor.
    ~SerialDevice();
    SerialDevice(const SerialDevice&) = delete;
    SerialDevice& operator=(const SerialDevice&) = delete;

    // Reads the current terminal state (fails on a host file that is no
    // terminal), then applies the settings; the failing step is reported.
    enum class ConfigureStep { None, GetState, SetState };
    SystemError Configure(const SerialLineSettings& settings, ConfigureStep& failedStep);
    void SetTimeouts(const SerialTimeouts& timeouts) { m_timeouts = timeouts; }
    // The settable-rate mask (kSerialRateBits) of the device.
    uint32_t SettableRates() const;

    // Up to `count` bytes; done 0 when nothing came within the read wait.
    // Safe to call from one thread while another writes.
    SystemError Read(void* buffer, uint32_t count, uint32_t& done);
    SystemError Write(const void* buffer, uint32_t count, uint32_t& done);
    // Drops what is queued both ways.
    void Purge();

private:
    explicit SerialDevice(int descriptor, std::string hostPath);

    int m_fd = -1;
    std::string m_hostPath;
    SerialTimeouts m_timeouts;
};

// The baud rate of each set bit of a settable-rate mask, ascending.
std::vector<uint32_t> BaudRatesOf(uint32_t settableRates);

// Host-side rates a Linux terminal lacks: never offered as settable.
bool TerminalHasBaudRate(uint32_t baudRate);

} // namespace platform

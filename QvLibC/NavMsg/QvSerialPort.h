// QvSerialPort.h: the driver object of one serial ("COMn:") device, and the
// functions that build, parse and list device paths and baud rates.
//
// CSerialPort opens and configures the device (platform/SerialPort.h), runs
// a reader thread ("Read(" + path + ")") and a writer thread ("Write(" +
// path + ")"), keeps received bytes as time-stamped records of at most 256
// bytes, queues outgoing bytes for the writer, and reports data, finished
// writes and failures to its owner's thread through callbacks (the owner
// thread, or the user-interface thread when it is null).
//
// The receive queue is bounded (kReceiveQueueLimit records): when the owner
// stalls, the reader drops the oldest record for each new one and counts it
// (DroppedRecords). Without a receive callback every notification drops the
// oldest record itself.
//
// Line settings are plain fields written while the port is closed; they
// take effect at the next Open. Codes: parity 0 none, 1 odd, 2 even, 3 mark,
// 4 space; stop bits 0 one, 1 one and a half, 2 two; flow control 0 none,
// 1 hardware (RTS/CTS), 2 software (XON/XOFF). Time stamps: performance-
// counter ticks (CHighResolutionClock::GetCounter).
//
// Threads: Open, Close, Write, ReadRecord, TakeWriteResult and every
// callback belong to the owner's thread. The lock guards the device's
// validity, the queues and the failure flag; it is never held while the
// device is read or written or a callback runs.
#pragma once

#include "QvLibC/Base/QvCallback.h"
#include "QvLibC/Base/QvCriticalSection.h"
#include "QvLibC/Base/QvObject.h"
#include "QvLibC/Base/QvStr.h"

#include <array>
#include <cstdint>
#include <deque>
#include <memory>
#include <vector>

class CException;
class CSerialPort;
class CThread;

namespace platform {
class SerialDevice;
}

// Open modes; the numbers are bits, 1 read and 2 write.
enum class SerialPortMode : int32_t {
    Closed = 0,
    Read = 1,
    Write = 2,
    ReadWrite = 3,
};

constexpr bool SerialPortModeReads(SerialPortMode mode) { return (static_cast<int32_t>(mode) & 1) != 0; }
constexpr bool SerialPortModeWrites(SerialPortMode mode) { return (static_cast<int32_t>(mode) & 2) != 0; }

class CSerialPort : public CObject {
public:
    static constexpr int32_t kRecordSize = 256;             // bytes per read, at most
    static constexpr int32_t kReceiveQueueLimit = 4096;     // records (1 MiB of data)

    // Once for every record that arrives.
    using ReceiveCallback = CCallback<void(CSerialPort* port)>;
    // (port, requested length, written length, tag)
    using WriteCompleteCallback = CCallback<void(CSerialPort* port, int32_t length, int32_t written, int32_t tag)>;
    // (port, error code, error object or null): a thread ended on a failure;
    // once per opening.
    using ErrorCallback = CCallback<void(CSerialPort* port, int32_t error, CException* exception)>;

    explicit CSerialPort(CThread* ownerThread);
    // Closes the port.
    ~CSerialPort() override;
    CSerialPort(const CSerialPort&) = delete;
    CSerialPort& operator=(const CSerialPort&) = delete;

    // Read, Write or ReadWrite. Opening an open port does nothing (0).
    // Errors: ErrDeviceNotFound, ErrDeviceInUse, ErrDeviceOpen,
    // ErrComGetState, ErrComSetState; the port stays closed.
    void Open(SerialPortMode mode, int32_t& error);
    // Stops the threads, purges and closes the device; no callback of this
    // opening runs afterwards. Nothing when closed.
    void Close();
    // Queues a copy of the bytes for the writer; only while HasWriter().
    void Write(const uint8_t* bytes, int32_t length, int32_t tag);
    // The oldest received record into `buffer` (kRecordSize bytes at least);
    // false when none is queued.
    bool ReadRecord(uint8_t* buffer, int32_t& length, int64_t& timeStamp);
    // The oldest finished write; false when none.
    bool TakeWriteResult(int32_t& length, int32_t& written, int32_t& tag);

    SerialPortMode OpenMode() const { return m_openMode; }
    bool HasWriter() const { return m_writer != nullptr; }
    // Records the reader stored, and dropped because the queue was full,
    // since construction; thread failures of the current opening (only the
    // first is reported).
    int64_t ReceivedRecords();
    int64_t DroppedRecords();
    int32_t ThreadFailures();
    // The write time-out per byte in ms for the line settings.
    uint32_t WriteMultiplierMs() const;
    // The rates the open device accepts, ascending; false (and none) when
    // the port is closed.
    bool SettableBaudRates(std::vector<int32_t>& rates);

    // Line settings (see above) and the device path ("COM1:").
    uint32_t BaudRate = 4800;
    CStr Path;
    uint8_t DataBits = 8;
    int32_t FlowControl = 0;
    int32_t Parity = 0;
    char ErrorChar = 0;
    bool ReplaceOnParityError = false;
    int32_t StopBits = 0;

    // Records the receive queue holds at most; set while closed.
    int32_t ReceiveQueueLimit = kReceiveQueueLimit;

    ReceiveCallback OnReceive;
    WriteCompleteCallback OnWriteComplete;
    ErrorCallback OnError;

private:
    class ReadThread;
    class WriteThread;
    friend class ReadThread;
    friend class WriteThread;

    struct ReceivedRecord {
        int64_t timeStamp = 0;
        int32_t length = 0;
        std::array<uint8_t, kRecordSize> bytes{};
    };
    struct WriteRecord {
        int32_t length = 0;
        int32_t written = 0;
        int32_t tag = 0;
        std::vector<uint8_t> bytes;
    };

    std::unique_ptr<platform::SerialDevice> OpenDevice(SerialPortMode mode, int32_t& error);
    // A thread failed (or threw): the first failure of an opening makes the
    // thread's completion report it on the owner's thread.
    void ReportFailure(CThread& thread);
    void StopThread(CThread& thread);
    void OnDataEvent(CThread* sender);
    void OnWriteEvent(CThread* sender);
    void OnThreadFailed(CThread* thread, int32_t error, CException* exception, bool& handled);

    CCriticalSection m_lock;
    CThread* m_ownerThread = nullptr;
    std::unique_ptr<platform::SerialDevice> m_device;      // null: the handle is invalid
    SerialPortMode m_openMode = SerialPortMode::Closed;
    bool m_closing = false;
    bool m_errorReported = false;
    std::unique_ptr<ReadThread> m_reader;
    std::unique_ptr<WriteThread> m_writer;
    std::deque<ReceivedRecord> m_received;                  // oldest first
    int64_t m_receivedRecords = 0;
    int64_t m_droppedRecords = 0;
    int32_t m_threadFailures = 0;
    std::deque<WriteRecord> m_pendingWrites;
    std::deque<WriteRecord> m_doneWrites;
};

// "COM" + the number in decimal + ":".
CStr MakeSerialPortPath(int32_t number);
// True for "COM<n>:" ("COM" in capitals) with a decimal n > 0.
bool ParseSerialPortPath(const CStr& path, int32_t& number);
// The numbers of the serial devices present, ascending; a device whose name
// has no number is logged and left out.
void GetSerialPorts(std::vector<int32_t>& numbers);
// The baud rates the device accepts, ascending; for a port this process
// holds open those of its open device, else empty when it cannot be opened
// (absent, or in use by another program).
void GetSettableBaudRates(int32_t portNumber, std::vector<int32_t>& rates);
// True when this process holds "COM<n>:" open: its current rate and, when
// asked, the rates its device accepts.
bool FindOpenSerialPort(int32_t portNumber, uint32_t& baudRate, std::vector<int32_t>* rates = nullptr);

// QvSerialPort.cpp: sections
//   the reader and writer threads
//   opening and closing
//   the owner's side (records, write results, failures)
//   device paths and lists
#include "QvLibC/NavMsg/QvSerialPort.h"

#include "QvLibC/Base/QvErrors.h"
#include "QvLibC/Base/QvException.h"
#include "QvLibC/Base/QvHighResolutionClock.h"
#include "QvLibC/Base/QvNumberConversions.h"
#include "QvLibC/Base/QvThread.h"
#include "platform/CodePage.h"
#include "platform/DeviceProfile.h"
#include "platform/Log.h"
#include "platform/SerialPort.h"

#include <algorithm>
#include <cmath>
#include <condition_variable>
#include <cstring>
#include <mutex>
#include <vector>

namespace {

constexpr int32_t kStopWaitMs = 500;            // a reader notices a stop within its 200 ms read wait
constexpr uint32_t kReadWaitMs = 200;
constexpr uint32_t kWriteConstantMs = 1000;

// Open errors by the device's system error number.
int32_t OpenErrorCode(platform::SystemError error)
{
    switch (error) {
    case platform::kErrorFileNotFound: return ErrDeviceNotFound;
    case platform::kErrorAccessDenied: return ErrDeviceInUse;
    default: return ErrDeviceOpen;
    }
}

// Stop bits as a count: codes 0, 1, 2 -> 1, 1.5, 2.
constexpr float kStopBitCounts[] = {1.0F, 1.5F, 2.0F};

// A thread whose creation failed has no handle and nothing to wait for.
void WaitForSerialThread(CThread& thread)
{
    if (thread.Handle != nullptr) platform::WaitForThread(thread.Handle.get(), platform::kWaitForever);
}

// The ports this process holds open. The device lists answer for them
// (a port in use here is present, with the rates of its device): opening it
// a second time would only fail as busy.
std::mutex OpenPortsLock;
// Raw pointers that own nothing. Open adds a port once its threads run and Close removes it before
// stopping them, so each entry still has its device.
std::vector<CSerialPort*> OpenPorts;

void RegisterOpenPort(CSerialPort* port)
{
    std::lock_guard guard(OpenPortsLock);
    OpenPorts.push_back(port);
}

void UnregisterOpenPort(CSerialPort* port)
{
    std::lock_guard guard(OpenPortsLock);
    std::erase(OpenPorts, port);
}

} // namespace

// ---- the reader and writer threads -------------------------------------------------

class CSerialPort::ReadThread : public CThread {
public:
    ReadThread(CSerialPort& port, platform::SerialDevice& device, const CStr& name)
        : CThread(port.m_ownerThread, name.Text()), m_port(port), m_device(device)
    {
    }
    // Waits here, in the most derived destructor, because the running thread still uses this
    // class's members and its Execute.
    ~ReadThread() override { WaitForSerialThread(*this); }

    void Execute(int32_t& error) override
    {
        ReceivedRecord record;
        while (!Terminated) {
            uint32_t done = 0;
            // Reads without m_lock, so the owner can use the queues during the wait. The reference
            // m_device stays good because Close destroys the device only after both thread objects
            // are gone.
            if (m_device.Read(record.bytes.data(), kRecordSize, done) != platform::kErrorNone) {
                CCriticalSectionLock guard(m_port.m_lock);
                // A read that failed because Close took the device reports nothing.
                if (m_port.m_device != nullptr && !m_port.m_closing) {
                    error = ErrDeviceRead;
                    m_port.ReportFailure(*this);
                }
                return;
            }
            // No bytes within the read wait is not an error; the loop comes round to test
            // Terminated.
            if (done == 0) continue;
            // Stamped after the read returns, so the time belongs to the end of the chunk and not
            // to its first byte.
            CHighResolutionClock::GetCounter(record.timeStamp);
            record.length = static_cast<int32_t>(done);
            if (Append(record)) QueueToOwner(CThreadEvent{ThreadEventFunction::Bind<&CSerialPort::OnDataEvent>(m_port)});
        }
    }
    void HandleException(int32_t&, CException*, bool&) override
    {
        // Unlike Execute, this makes no test of m_closing; OnThreadFailed holds the report back
        // while the port closes.
        CCriticalSectionLock guard(m_port.m_lock);
        m_port.ReportFailure(*this);
    }

private:
    // False when the queue was full: the oldest record made room and the
    // event already posted for it now stands for the new one.
    bool Append(const ReceivedRecord& record)
    {
        CCriticalSectionLock guard(m_port.m_lock);
        bool room = true;
        // Counts each stored record, including those pushed out later.
        ++m_port.m_receivedRecords;
        // A limit below 1 counts as 1, so there is a record to pop. With a limit of 3 and A, B, C
        // queued, D pushes A out: the queue holds B, C, D, and the three events already posted
        // still match it.
        if (static_cast<int32_t>(m_port.m_received.size()) >= std::max(m_port.ReceiveQueueLimit, 1)) {
            m_port.m_received.pop_front();
            ++m_port.m_droppedRecords;
            room = false;
        }
        m_port.m_received.push_back(record);
        return room;
    }

    CSerialPort& m_port;
    platform::SerialDevice& m_device;
};

class CSerialPort::WriteThread : public CThread {
public:
    WriteThread(CSerialPort& port, platform::SerialDevice& device, const CStr& name)
        : CThread(port.m_ownerThread, name.Text()), m_port(port), m_device(device)
    {
    }
    ~WriteThread() override { WaitForSerialThread(*this); }

    void Execute(int32_t& error) override
    {
        while (!Terminated) {
            // Sleeps until Write or Terminate sets the event. Terminated is tested again because
            // the wake may be a stop; records still pending are then left for Close to clear.
            WaitForWork();
            if (Terminated) return;
            WriteRecord record;
            bool taken = false;
            {
                // Moves one record out under the lock, so the slow write below works on data of
                // this thread alone while the owner goes on queueing.
                CCriticalSectionLock guard(m_port.m_lock);
                if (!m_port.m_pendingWrites.empty()) {
                    record = std::move(m_port.m_pendingWrites.front());
                    m_port.m_pendingWrites.pop_front();
                    taken = true;
                }
            }
            if (taken) {
                uint32_t written = 0;
                const platform::SystemError failed =
                    m_device.Write(record.bytes.data(), static_cast<uint32_t>(record.length), written);
                CCriticalSectionLock guard(m_port.m_lock);
                // A failed write ends the thread and leaves no entry in m_doneWrites, so
                // OnWriteComplete does not run for that record.
                if (failed != platform::kErrorNone) {
                    if (m_port.m_device != nullptr && !m_port.m_closing) {
                        error = ErrDeviceWrite;
                        m_port.ReportFailure(*this);
                    }
                    return;
                }
                // A short write counts as finished: 60 of 100 bytes would be reported as length
                // 100, written 60, with no second attempt. The bytes are let go because only the
                // counts return to the owner.
                record.written = static_cast<int32_t>(written);
                record.bytes.clear();
                m_port.m_doneWrites.push_back(std::move(record));
            }
            if (taken) QueueToOwner(CThreadEvent{ThreadEventFunction::Bind<&CSerialPort::OnWriteEvent>(m_port)});
            // The list is tested and the event reset under m_lock. Write appends under the same
            // lock and sets the event afterwards, so a record added just after this test signals
            // again and is not left waiting. While records remain, the event stays set and the
            // next wait returns at once.
            CCriticalSectionLock guard(m_port.m_lock);
            if (m_port.m_pendingWrites.empty()) ResetEvent();
        }
    }
    void HandleException(int32_t&, CException*, bool&) override
    {
        CCriticalSectionLock guard(m_port.m_lock);
        m_port.ReportFailure(*this);
    }
    // Also wakes the wait so that the loop sees the flag.
    void Terminate() override
    {
        // The flag must come first: with the event set before it, the loop could wake, see no
        // stop, reset the event and sleep on.
        CThread::Terminate();
        SetEvent();
    }

    // The manual-reset event: set by Write, reset when the pending list ran empty.
    void SetEvent()
    {
        std::lock_guard<std::mutex> guard(m_eventLock);
        m_signalled = true;
        m_eventChanged.notify_all();
    }

private:
    void ResetEvent()
    {
        std::lock_guard<std::mutex> guard(m_eventLock);
        m_signalled = false;
    }
    void WaitForWork()
    {
        std::unique_lock<std::mutex> guard(m_eventLock);
        // The predicate covers a signal given before the wait began, and spurious wakes.
        m_eventChanged.wait(guard, [this] { return m_signalled; });
    }

    CSerialPort& m_port;
    platform::SerialDevice& m_device;
    std::mutex m_eventLock;
    std::condition_variable m_eventChanged;
    bool m_signalled = false;
};

// ---- opening and closing --------------------------------------------------------------

CSerialPort::CSerialPort(CThread* ownerThread) : m_ownerThread(ownerThread) {}

CSerialPort::~CSerialPort() { Close(); }

void CSerialPort::Open(SerialPortMode mode, int32_t& error)
{
    error = ErrNone;
    if (m_openMode != SerialPortMode::Closed) return;
    // Closed is no mode to open with and ends here, like a value above 3.
    if (mode < SerialPortMode::Read || mode > SerialPortMode::ReadWrite) {
        error = ErrDeviceOpen;
        return;
    }
    // Both this flag and the failure count belong to one opening. Left set, the flag would make
    // ReportFailure swallow the first failure after a reopening.
    m_errorReported = false;
    {
        CCriticalSectionLock guard(m_lock);
        m_threadFailures = 0;
    }
    std::unique_ptr<platform::SerialDevice> device = OpenDevice(mode, error);
    if (error != ErrNone) return;
    {
        CCriticalSectionLock guard(m_lock);
        // The device must be in place before the threads are built, since they take a reference to
        // it.
        m_device = std::move(device);
    }
    if (SerialPortModeReads(mode)) m_reader = std::make_unique<ReadThread>(*this, *m_device, "Read(" + Path + ")");
    if (SerialPortModeWrites(mode)) m_writer = std::make_unique<WriteThread>(*this, *m_device, "Write(" + Path + ")");
    // Set before the thread check because Close returns at once while the mode is Closed; the
    // failure path below would then free nothing.
    m_openMode = mode;
    // A thread the mode does not ask for counts as made; one without a handle does not.
    const bool threadsMade = (!m_reader || m_reader->Handle != nullptr) && (!m_writer || m_writer->Handle != nullptr);
    if (!threadsMade) {
        Close();                                        // stops the thread that was made, frees the device
        error = ErrDeviceOpen;
        return;
    }
    if (m_reader) m_reader->Resume();
    if (m_writer) m_writer->Resume();
    RegisterOpenPort(this);
}

std::unique_ptr<platform::SerialDevice> CSerialPort::OpenDevice(SerialPortMode mode, int32_t& error)
{
    std::unique_ptr<platform::SerialDevice> device;
    const uint32_t access = (SerialPortModeReads(mode) ? platform::kSerialAccessRead : 0) |
                            (SerialPortModeWrites(mode) ? platform::kSerialAccessWrite : 0);
    const platform::SystemError opened = platform::SerialDevice::Open(Path.View(), access, device);
    if (opened != platform::kErrorNone) {
        error = OpenErrorCode(opened);
        return nullptr;
    }
    platform::SerialLineSettings settings;
    settings.baudRate = BaudRate;
    settings.dataBits = DataBits;
    // Parity, stop bits and flow control are cast and not mapped, so the codes listed in the
    // header must keep the numbering of the platform enums.
    settings.parity = static_cast<platform::SerialParity>(Parity);
    settings.stopBits = static_cast<platform::SerialStopBits>(StopBits);
    settings.flowControl = static_cast<platform::SerialFlowControl>(FlowControl);
    settings.replaceOnParityError = ReplaceOnParityError;
    settings.errorChar = ErrorChar;
    platform::SerialDevice::ConfigureStep failedStep = platform::SerialDevice::ConfigureStep::None;
    if (device->Configure(settings, failedStep) != platform::kErrorNone) {
        // The step tells a failure to read the device's state from a failure to apply the new
        // settings.
        error = failedStep == platform::SerialDevice::ConfigureStep::GetState ? ErrComGetState : ErrComSetState;
        return nullptr;                                 // the device closes here
    }
    device->SetTimeouts({kReadWaitMs, kWriteConstantMs, WriteMultiplierMs()});
    error = ErrNone;
    return device;
}

uint32_t CSerialPort::WriteMultiplierMs() const
{
    // An unknown code counts as one stop bit and keeps the index inside the table.
    const bool knownStop = StopBits >= 0 && StopBits < static_cast<int32_t>(std::size(kStopBitCounts));
    const float bitsPerByte = static_cast<float>(DataBits) + (Parity != 0 ? 1.0F : 0.0F) +
                              (knownStop ? kStopBitCounts[StopBits] : 1.0F);
    // Avoids a division by zero; the answer is then 1000 ms per byte.
    if (BaudRate == 0) return kWriteConstantMs;
    // 8 data bits, no parity and one stop bit make 9; at 4800 baud 9 * 1.2 * 1000 / 4800 = 2.25,
    // rounded up to 3 ms. At 115200 baud the quotient is about 0.09, and rounding up keeps it at 1
    // instead of 0.
    return static_cast<uint32_t>(std::ceil(bitsPerByte * 1.2F * 1000.0F / static_cast<float>(BaudRate)));
}

// Waits for one thread without limit after the short wait, so that nothing
// of it runs once Close returns.
void CSerialPort::StopThread(CThread& thread)
{
    if (!thread.TerminateAndWait(kStopWaitMs)) thread.TerminateAndWait(platform::kWaitForever);
}

void CSerialPort::Close()
{
    // A Close reached again while one is under way returns at once.
    if (m_openMode == SerialPortMode::Closed || m_closing) return;
    {
        // The threads read it under the lock.
        CCriticalSectionLock guard(m_lock);
        m_closing = true;
    }
    // From here FindOpenSerialPort no longer finds the port and cannot reach into it during the
    // teardown. Called without m_lock: FindOpenSerialPort takes OpenPortsLock first and m_lock
    // second, and the reverse order here could deadlock.
    UnregisterOpenPort(this);
    if (m_reader) StopThread(*m_reader);
    if (m_writer) StopThread(*m_writer);
    std::unique_ptr<platform::SerialDevice> closing;
    {
        CCriticalSectionLock guard(m_lock);
        if (m_device) m_device->Purge();
        // m_device is null from here, so SettableBaudRates answers false, while the object itself
        // lives on in the local pointer.
        closing = std::move(m_device);
    }
    m_reader.reset();
    m_writer.reset();
    closing.reset();                                    // the descriptor outlives both threads
    {
        CCriticalSectionLock guard(m_lock);
        // Cleared only now that neither thread can add to the queues; unread records and unsent
        // writes are lost.
        m_received.clear();
        m_pendingWrites.clear();
        m_doneWrites.clear();
    }
    m_openMode = SerialPortMode::Closed;
    // Stays set to the end, which keeps the owner's callbacks silent through the whole teardown.
    m_closing = false;
}

// ---- the owner's side ----------------------------------------------------------------------

void CSerialPort::Write(const uint8_t* bytes, int32_t length, int32_t tag)
{
    // Without a writer, or with a negative length, the call is dropped without notice; a length of
    // 0 is queued like any other.
    if (m_writer == nullptr || length < 0) return;
    WriteRecord record;
    record.length = length;
    record.tag = tag;
    record.bytes.assign(bytes, bytes + length);
    {
        CCriticalSectionLock guard(m_lock);
        m_pendingWrites.push_back(std::move(record));
    }
    // Signalled after the push, so a woken writer finds the record.
    m_writer->SetEvent();
}

bool CSerialPort::ReadRecord(uint8_t* buffer, int32_t& length, int64_t& timeStamp)
{
    CCriticalSectionLock guard(m_lock);
    if (m_received.empty()) return false;
    // Refers into the queue, so the fields are copied out before pop_front destroys the record.
    const ReceivedRecord& record = m_received.front();
    std::memcpy(buffer, record.bytes.data(), static_cast<std::size_t>(record.length));
    length = record.length;
    timeStamp = record.timeStamp;
    m_received.pop_front();
    return true;
}

bool CSerialPort::TakeWriteResult(int32_t& length, int32_t& written, int32_t& tag)
{
    CCriticalSectionLock guard(m_lock);
    if (m_doneWrites.empty()) return false;
    const WriteRecord& record = m_doneWrites.front();
    length = record.length;
    written = record.written;
    tag = record.tag;
    m_doneWrites.pop_front();
    return true;
}

int64_t CSerialPort::ReceivedRecords()
{
    CCriticalSectionLock guard(m_lock);
    return m_receivedRecords;
}

int64_t CSerialPort::DroppedRecords()
{
    CCriticalSectionLock guard(m_lock);
    return m_droppedRecords;
}

int32_t CSerialPort::ThreadFailures()
{
    CCriticalSectionLock guard(m_lock);
    return m_threadFailures;
}

void CSerialPort::OnDataEvent(CThread*)
{
    // The callback runs without m_lock and has to take the record itself through ReadRecord;
    // nothing is popped for it here. Without a callback, or while closing, the event drops the
    // oldest record, so the queue does not fill with data nobody reads.
    if (OnReceive && !m_closing) {
        OnReceive(this);
        return;
    }
    CCriticalSectionLock guard(m_lock);
    if (!m_received.empty()) m_received.pop_front();
}

void CSerialPort::OnWriteEvent(CThread*)
{
    int32_t length = 0;
    int32_t written = 0;
    int32_t tag = 0;
    // Nothing is left when the owner has already called TakeWriteResult itself. While closing, the
    // result is still taken and only the callback is left out.
    if (!TakeWriteResult(length, written, tag)) return;
    if (!m_closing) OnWriteComplete(this, length, written, tag);
}

// Caller holds m_lock.
void CSerialPort::ReportFailure(CThread& thread)
{
    // Counts each failure but binds the completion of the first failing thread only: if reader and
    // writer both fail in one opening, the count is 2 and OnError is called once at most.
    ++m_threadFailures;
    if (m_errorReported) return;
    m_errorReported = true;
    thread.OnTerminate = CThread::CompletionCallback::Bind<&CSerialPort::OnThreadFailed>(*this);
}

void CSerialPort::OnThreadFailed(CThread*, int32_t error, CException* exception, bool& handled)
{
    handled = true;                                     // the port reports it; nothing is shown
    if (!m_closing) OnError(this, error, exception);
}

// ---- device paths and lists ------------------------------------------------------------------

CStr MakeSerialPortPath(int32_t number) { return "COM" + IntToStr(number, 10) + ":"; }

bool ParseSerialPortPath(const CStr& path, int32_t& number)
{
    constexpr int32_t kPrefixLength = 3;
    const std::string_view text = path.View();
    // "COM12:" has 6 characters, which leaves a middle of 2, "12"; "COM:" is too short. The output
    // is written only on success.
    if (text.size() <= kPrefixLength + 1 || text.substr(0, kPrefixLength) != "COM" || text.back() != ':') return false;
    const CStr middle = path.Mid(kPrefixLength, path.Length() - kPrefixLength - 1);
    int32_t parsed = 0;
    if (!StrToIntTryDec(middle.Text(), parsed) || parsed <= 0) return false;
    number = parsed;
    return true;
}

void GetSerialPorts(std::vector<int32_t>& numbers)
{
    numbers.clear();
    for (const std::string& device : platform::FindDevices("COM*:")) {
        int32_t number = 0;
        const CStr name{std::string_view(device)};
        // Cuts off the three letters and the colon: "COM12:" is 6 long, so Mid(3, 2) gives "12".
        const CStr middle = name.Length() > 4 ? name.Mid(3, name.Length() - 4) : CStr();
        if (!StrToIntTryDec(middle.Text(), number)) {
            platform::Log(platform::LogLevel::Warning,
                          "serial device \"" + platform::Cp1252ToUtf8(device) + "\" has no port number; not listed");
            continue;
        }
        numbers.push_back(number);
    }
    // Compared as unsigned, so a negative number would come after the positive ones.
    std::sort(numbers.begin(), numbers.end(),
              [](int32_t a, int32_t b) { return static_cast<uint32_t>(a) < static_cast<uint32_t>(b); });
}

bool CSerialPort::SettableBaudRates(std::vector<int32_t>& rates)
{
    rates.clear();
    // The lock keeps Close from taking the device away during the query.
    CCriticalSectionLock guard(m_lock);
    if (!m_device) return false;
    for (const uint32_t rate : platform::BaudRatesOf(m_device->SettableRates())) rates.push_back(static_cast<int32_t>(rate));
    return true;
}

bool FindOpenSerialPort(int32_t portNumber, uint32_t& baudRate, std::vector<int32_t>* rates)
{
    const CStr path = MakeSerialPortPath(portNumber);
    // Held through the whole loop. Close has to pass UnregisterOpenPort before it frees anything,
    // so a port found here stays open until its rates are read.
    std::lock_guard guard(OpenPortsLock);
    for (CSerialPort* port : OpenPorts) {
        if (CompareTextIgnoreCase(port->Path.Text(), path.Text()) != 0) continue;
        baudRate = port->BaudRate;
        if (rates != nullptr) port->SettableBaudRates(*rates);
        return true;
    }
    return false;
}

void GetSettableBaudRates(int32_t portNumber, std::vector<int32_t>& rates)
{
    rates.clear();
    uint32_t inUseRate = 0;
    if (FindOpenSerialPort(portNumber, inUseRate, &rates)) return;
    std::unique_ptr<platform::SerialDevice> device;
    // Access 0 asks for neither reading nor writing, only for a device to query; it closes when
    // the pointer leaves scope.
    if (platform::SerialDevice::Open(MakeSerialPortPath(portNumber).View(), 0, device) != platform::kErrorNone) return;
    for (const uint32_t rate : platform::BaudRatesOf(device->SettableRates())) rates.push_back(static_cast<int32_t>(rate));
}

// Sections: language-exception records; CExceptionManager; guarded calls.
#include "QvLibC/Base/QvExceptionManager.h"

#include "QvLibC/Base/QvApplication.h"
#include "platform/MessageBox.h"
#include "platform/Threads.h"

CExceptionManager* GlobalExceptionManager = nullptr;

namespace {

// ---- language-exception records --------------------------------------------

// parameters[0] of the records the guards build for language exceptions (the
// value the device's language runtime puts there).
constexpr uintptr_t kLanguageExceptionMagic = 0x19930520;
constexpr uint32_t kLanguageParameterCount = 3;
// A foreign runtime's record carries exactly this many parameters.
constexpr uint32_t kForeignRuntimeParameterCount = 7;

constexpr const char* kMessageBoxCaption = "Exception";

platform::SystemExceptionRecord LanguageRecord(const void* thrownObject)
{
    platform::SystemExceptionRecord record;
    record.code = platform::kExceptionLanguage;
    record.flags = platform::kExceptionFlagNoncontinuable;
    record.parameterCount = kLanguageParameterCount;
    record.parameters[0] = kLanguageExceptionMagic;
    record.parameters[1] = reinterpret_cast<uintptr_t>(thrownObject);
    return record;
}

bool IsLanguageRecord(const platform::SystemExceptionRecord& record)
{
    return record.code == platform::kExceptionLanguage &&
           record.flags == platform::kExceptionFlagNoncontinuable && record.parameterCount >= 2;
}

bool IsForeignRuntimeRecord(const platform::SystemExceptionRecord& record)
{
    return record.code == platform::kExceptionForeignRuntime &&
           record.flags == platform::kExceptionFlagNoncontinuable &&
           record.parameterCount == kForeignRuntimeParameterCount;
}

// Exit code of a process that ends after showing a fault: what the program
// set (the shell's crash handler sets 0), else 0.
int32_t ExitCodeAfterFault();

} // namespace

// ---- CExceptionManager -----------------------------------------------------

CExceptionManager::CExceptionManager() = default;

CExceptionManager::~CExceptionManager()
{
    m_handler.Function = nullptr;                // no handler runs during teardown
    CCriticalSectionLock lock(m_lock);
    while (m_pending.Count() > 0) delete m_pending.Extract(m_pending.Count() - 1);
}

int32_t CExceptionManager::FilterException(const platform::SystemExceptionRecord& record,
                                           const platform::ProcessorContext* context)
{
    AddPendingException(record, context);
    return ExecuteHandler;
}

void CExceptionManager::AddPendingException(const platform::SystemExceptionRecord& record,
                                            const platform::ProcessorContext* context)
{
    CException* pending = nullptr;
    if (IsLanguageRecord(record)) pending = CopyOfRegistered(record.parameters[1]);
    if (pending == nullptr) {
        if (IsForeignRuntimeRecord(record)) return;
        pending = CException::FromSystemException(record, context);
    }
    CCriticalSectionLock lock(m_lock);
    DiscardPendingException(pending->ThreadId());
    try {
        m_pending.Add(pending);
    } catch (...) {
        delete pending;                          // no room in the list: the failure stays unrecorded
        throw;
    }
}

CException* CExceptionManager::CopyOfRegistered(uintptr_t address)
{
    CCriticalSectionLock lock(m_lock);
    for (CException* registered : m_registered)
        if (reinterpret_cast<uintptr_t>(registered) == address) return new CException(*registered);
    return nullptr;
}

int32_t CExceptionManager::FindLastPendingOf(uint32_t threadId) const
{
    for (int32_t i = m_pending.Count() - 1; i >= 0; --i)
        if (m_pending[i]->ThreadId() == threadId) return i;
    return -1;
}

CException* CExceptionManager::FindPendingException(uint32_t threadId)
{
    CCriticalSectionLock lock(m_lock);
    const int32_t index = FindLastPendingOf(threadId);
    return index < 0 ? nullptr : m_pending[index];
}

void CExceptionManager::DeletePendingException(CException* exception)
{
    CCriticalSectionLock lock(m_lock);
    const int32_t index = m_pending.IndexOf(exception);
    if (index >= 0) m_pending.Extract(index);
    delete exception;
}

void CExceptionManager::DiscardPendingException(uint32_t threadId)
{
    CCriticalSectionLock lock(m_lock);
    const int32_t index = FindLastPendingOf(threadId);
    if (index >= 0) delete m_pending.Extract(index);
}

CException* CExceptionManager::TakePendingException(uint32_t threadId)
{
    CCriticalSectionLock lock(m_lock);
    const int32_t index = FindLastPendingOf(threadId);
    return index < 0 ? nullptr : m_pending.Extract(index);
}

namespace {

struct Presentation {
    CExceptionManager::ExceptionHandler handler;
    CException* exception;
};

void Present(void* argument)
{
    const auto& presentation = *static_cast<Presentation*>(argument);
    try {
        if (presentation.handler.Function != nullptr) {
            presentation.handler.Function(presentation.handler.Context, presentation.exception);
        } else {
            platform::ShowMessageBox(platform::WindowHandle::None, presentation.exception->Message().View(),
                                     kMessageBoxCaption,
                                     platform::kMessageBoxOk | platform::kMessageBoxIconError);
        }
    } catch (...) {
        // A failure while reporting a failure has nowhere left to go.
    }
}

} // namespace

void CExceptionManager::ShowPendingException(uint32_t threadId)
{
    if (m_showing.exchange(true)) return;
    CException* exception = TakePendingException(threadId);
    if (exception != nullptr) {
        Presentation presentation{m_handler, exception};
        platform::SystemExceptionRecord record;
        platform::ProcessorContext context;
        const bool presentationFaulted = platform::CallCatchingFaults(&Present, &presentation, record, context);
        const bool wasFault = (exception->Kind() & CException::KindHasContext) != 0;
        delete exception;
        // The body of a fault (or of the faulted presentation) was abandoned
        // with whatever it held: the program does not go on.
        if (wasFault || presentationFaulted) platform::EndProcessAfterFault(ExitCodeAfterFault());
    }
    m_showing = false;
}

void CExceptionManager::Register(CException* exception)
{
    CCriticalSectionLock lock(m_lock);
    m_registered.Add(exception);
}

void CExceptionManager::Unregister(CException* exception)
{
    CCriticalSectionLock lock(m_lock);
    const int32_t index = m_registered.IndexOf(exception);
    if (index >= 0) m_registered.Extract(index);
}

bool CExceptionManager::IsRegistered(const CException* exception)
{
    CCriticalSectionLock lock(m_lock);
    return m_registered.IndexOf(exception) >= 0;
}

int32_t CExceptionManager::PendingCount()
{
    CCriticalSectionLock lock(m_lock);
    return m_pending.Count();
}

// ---- guarded calls ---------------------------------------------------------

namespace {

int32_t ExitCodeAfterFault()
{
    return GlobalApplication != nullptr ? GlobalApplication->ExitCode : 0;
}

// Records a failure with the manager of the moment (the body may have shut
// the library down). Recording allocates; when even that fails, the failure
// stays unrecorded and the entry point still returns normally.
void RecordEscaped(const platform::SystemExceptionRecord& record, const platform::ProcessorContext* context)
{
    CExceptionManager* manager = GlobalExceptionManager;
    if (manager == nullptr) return;
    try {
        manager->FilterException(record, context);
    } catch (...) {
        // Out of memory while recording: nothing is pending.
    }
}

struct FilteredCall {
    void (*body)(void* argument);
    void* argument;
    bool escaped = false;
};

void RunCatchingLanguageExceptions(void* argument)
{
    auto& call = *static_cast<FilteredCall*>(argument);
    try {
        call.body(call.argument);
    } catch (const CException& thrown) {
        // The address is what the manager recognises among registered objects.
        RecordEscaped(LanguageRecord(&thrown), nullptr);
        call.escaped = true;
    } catch (...) {
        RecordEscaped(LanguageRecord(nullptr), nullptr);
        call.escaped = true;
    }
}

} // namespace

bool CallFiltered(void (*body)(void* argument), void* argument)
{
    if (GlobalExceptionManager == nullptr) {
        body(argument);
        return false;
    }
    FilteredCall call{body, argument};
    platform::SystemExceptionRecord record;
    platform::ProcessorContext context;
    if (platform::CallCatchingFaults(&RunCatchingLanguageExceptions, &call, record, context)) {
        RecordEscaped(record, &context);
        return true;
    }
    return call.escaped;
}

bool CallGuarded(void (*body)(void* argument), void* argument)
{
    if (!CallFiltered(body, argument)) return false;
    if (GlobalExceptionManager != nullptr) GlobalExceptionManager->ShowPendingException(platform::CurrentThreadId());
    return true;
}

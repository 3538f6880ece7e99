/*
 * Brings the runtime up in a fixed order and down again through one list of function pointers.
 * LibraryInitialize makes the list before the application object and the startup slots, because
 * RegisterExitProcedure throws without it. The list pointer also serves as the initialised flag,
 * so clearing it in LibraryFinalize lets a later LibraryInitialize run in full.
 */
#include "QvLibC/Base/QvLibrary.h"

#include "QvLibC/Base/QvApplication.h"
#include "QvLibC/Base/QvException.h"
#include "QvLibC/Base/QvHeap.h"
#include "QvLibC/Base/QvThread.h"
#include "platform/SystemTime.h"

CExitProcedureList* ExitProcedures = nullptr;
uint16_t CurrentYear = 2007;
uint16_t CurrentCentury = 2000;

namespace {

constexpr uint16_t kYearsPerCentury = 100;

void TakeCurrentYear()
{
    const platform::SystemTime now = platform::GetSystemTimeUtc();
    CurrentYear = now.year;
    // For 2026 the remainder is 26, which leaves 2000.
    CurrentCentury = static_cast<uint16_t>(now.year - now.year % kYearsPerCentury);
}

} // namespace

void LibraryInitialize()
{
    if (ExitProcedures != nullptr) return;
    GlobalHeap = &PrivateHeap();
    ExitProcedures = new CExitProcedureList();
    CreateApplication();
    RunStartupSlot(StartupSlot::InitLocaleSettings);
    TakeCurrentYear();
    RunStartupSlot(StartupSlot::ExceptionLogInitialize);
    InitThreadSupport();
    // Slots run by numeric value, so the order of the enum is the startup order.
    for (int32_t slot = static_cast<int32_t>(StartupSlot::HighResolutionClockInitialize); slot < kStartupSlotCount;
         ++slot)
        RunStartupSlot(static_cast<StartupSlot>(slot));
}

void LibraryFinalize()
{
    // The list and its count are read again after every call: a procedure
    // may look at them.
    for (int32_t i = ExitProcedures != nullptr ? ExitProcedures->Count() - 1 : -1; i >= 0; --i) {
        if (ExitProcedures == nullptr || i >= ExitProcedures->Count()) break;
        (*ExitProcedures)[i]();
    }
    delete ExitProcedures;
    ExitProcedures = nullptr;
    GlobalHeap = nullptr;
}

void RegisterExitProcedure(ExitProcedure procedure)
{
    if (ExitProcedures == nullptr)
        throw CException(CStr("RegisterExitProcedure: the library is not initialised"));
    // During LibraryFinalize an append lands above the index being run, where the downward walk
    // does not return.
    ExitProcedures->Add(procedure);
}

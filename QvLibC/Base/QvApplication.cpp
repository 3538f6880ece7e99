#include "QvLibC/Base/QvApplication.h"

#include "QvLibC/Base/QvException.h"
#include "QvLibC/Base/QvExceptionManager.h"
#include "QvLibC/Base/QvFlagScope.h"
#include "QvLibC/Base/QvHeap.h"
#include "QvLibC/Base/QvLibrary.h"
#include "QvLibC/Base/QvPtrList.h"
#include "platform/Module.h"
#include "platform/Threads.h"

#include <memory>

CApplication* GlobalApplication = nullptr;

namespace {

constexpr char kQuote = '"';

// Bytes 0x01-0x20 separate parameters. Read as unsigned: a byte 0x80-0xFF
// ("é" in a folder name) is part of a parameter.
bool IsSeparator(char c)
{
    const auto byte = static_cast<unsigned char>(c);
    return byte != 0 && byte <= 0x20;
}

bool IsParameterByte(char c)
{
    return static_cast<unsigned char>(c) > 0x20;
}

CHeap& ApplicationHeap()
{
    return GlobalHeap != nullptr ? *GlobalHeap : PrivateHeap();
}

// Building the exception allocates too; when that allocation is refused as
// well, the nested call gives up instead of recursing, and the allocation
// failure surfaces as std::bad_alloc.
thread_local bool t_inOutOfMemoryHandler = false;

} // namespace

int32_t NextCommandLineToken(char* output, const char*& cursor)
{
    const char* at = cursor;
    for (;;) {
        while (IsSeparator(*at)) ++at;
        if (at[0] == kQuote && at[1] == kQuote) {
            at += 2;
            continue;
        }
        break;
    }
    char* out = output;
    while (IsParameterByte(*at)) {
        if (*at != kQuote) {
            *out++ = *at++;
            continue;
        }
        ++at;                                        // opening quote
        while (*at != '\0' && *at != kQuote) *out++ = *at++;
        if (*at == kQuote) ++at;                     // closing quote
    }
    *out = '\0';
    cursor = at;
    return static_cast<int32_t>(out - output);
}

int32_t OutOfMemoryHandler(int32_t)
{
    if (t_inOutOfMemoryHandler) return 0;
    const CFlagScope inHandler(t_inOutOfMemoryHandler);
    throw CException(CStr("Out of memory"));
}

CApplication::CApplication() : CStringList(ObjectOwnership::Owns), MainThreadId(platform::CurrentThreadId())
{
    const std::u16string module = platform::ModuleFileName();
    ModulePath = new CStr(CStr::FromWide(module.c_str()));
    ParseCommandLine();
    GlobalExceptionManager = new CExceptionManager();
    ApplicationHeap().SetOutOfMemoryCallback(OwnOutOfMemoryCallback());
}

CApplication::~CApplication()
{
    // Put back "no callback" unless someone replaced ours meanwhile: the
    // callback is bound to this object.
    if (ApplicationHeap().GetOutOfMemoryCallback() == OwnOutOfMemoryCallback())
        ApplicationHeap().SetOutOfMemoryCallback({});
    delete GlobalExceptionManager;
    GlobalExceptionManager = nullptr;
    FreeStringObject(ModulePath);
    ModulePath = nullptr;
}

void CApplication::ParseCommandLine()
{
    const std::u16string line = platform::CommandLine();
    ParseCommandLineText(CStr::FromWide(line.c_str()));
}

void CApplication::ParseCommandLineText(const CStr& line)
{
    // A parameter is never longer than the line.
    const std::unique_ptr<char, CMemFreeDeleter> scratch(static_cast<char*>(AllocOrThrow(line.Length() + 1)));
    const char* cursor = line.Text();
    while (*cursor != '\0') {
        const int32_t length = NextCommandLineToken(scratch.get(), cursor);
        if (length > 0) AddText(scratch.get(), length, nullptr);
    }
}

int32_t CApplication::OnOutOfMemory(int32_t size)
{
    return OutOfMemoryHandler(size);
}

CHeap::OutOfMemoryCallback CApplication::OwnOutOfMemoryCallback()
{
    return CHeap::OutOfMemoryCallback::Bind<&CApplication::OnOutOfMemory>(*this);
}

void CApplication::Terminate(int32_t exitCode)
{
    if (ExitRequested) return;
    ExitRequested = true;
    ExitCode = exitCode;
}

void CreateApplication()
{
    RegisterExitProcedure(&DestroyApplication);
    GlobalApplication = new CApplication();
}

void DestroyApplication()
{
    delete GlobalApplication;
    GlobalApplication = nullptr;
}

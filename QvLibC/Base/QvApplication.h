// QvApplication.h: the application object.
//
// Exactly one CApplication exists from step 3 of LibraryInitialize to the
// last exit procedure; GlobalApplication points to it. It holds the
// command-line parameters (the list's entries, each with a null object), the
// program's module path, the main thread's id and the exit code, and owns the
// process-wide exception manager. From its construction on, the private
// heap's out-of-memory callback throws CException("Out of memory"): no
// allocation of the program returns null.
//
// Readers use the fields directly. ExitCode and ExitRequested belong to the
// user-interface thread.
#pragma once

#include "QvLibC/Base/QvHeap.h"
#include "QvLibC/Base/QvStr.h"
#include "QvLibC/Base/QvStringList.h"

#include <cstdint>

class CApplication : public CStringList {
public:
    CApplication();
    ~CApplication() override;

    // Fills the parameter list from the system's command line.
    void ParseCommandLine();
    // Appends the parameters of `line` (Windows-1252), split as
    // NextCommandLineToken says.
    void ParseCommandLineText(const CStr& line);

    // The first request wins: sets ExitRequested and ExitCode once.
    void Terminate(int32_t exitCode);

    CStr* ModulePath = nullptr;      // the program file (private heap, owned)
    int32_t ExitCode = 0;
    uint32_t MainThreadId = 0;       // the thread that made this object
    bool ExitRequested = false;

private:
    // The heap's out-of-memory callback while this object lives: throws
    // through OutOfMemoryHandler.
    int32_t OnOutOfMemory(int32_t size);
    CHeap::OutOfMemoryCallback OwnOutOfMemoryCallback();
};

extern CApplication* GlobalApplication;

// Step 3 of LibraryInitialize: registers DestroyApplication (the first exit
// procedure, so it runs last), then makes the application object.
void CreateApplication();
// Exit procedure: deletes the application object, if any.
void DestroyApplication();

// Copies the next parameter at `cursor` to `output` (room for the rest of the
// text plus a terminator), terminates it, advances the cursor and returns the
// parameter's length; 0 when only separators (or an empty quoted pair) were
// left. Separators are the bytes 0x01-0x20; a double quote starts a run that
// is copied verbatim, separators included, up to the next double quote or the
// end; quotes themselves are never copied, so runs and other bytes join into
// one parameter. An empty quoted pair at the start of a parameter is skipped.
int32_t NextCommandLineToken(char* output, const char*& cursor);

// The heap callback the application installs: throws CException("Out of
// memory"), so the allocation that failed never returns.
int32_t OutOfMemoryHandler(int32_t size);

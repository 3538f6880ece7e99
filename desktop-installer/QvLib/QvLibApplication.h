// QvLibApplication.h: the runtime layer's start and end, the program
// information and the application start-up that settles the language.
//
// Language at start-up: the language saved in the program's settings file
// ($XDG_CONFIG_HOME/vaerlo4r/<program name>.ini, else ~/.config/...,
// [International] Language=<English name>) is used when it is one of the
// offered languages. Otherwise the choose-language callback asks the user,
// with the language of the host's LC_ALL / LC_MESSAGES / LANG preselected
// (English when it names none of them); the choice is saved (replaced
// atomically) and applies from then on. A cancelled choice ends the start
// (InitApplication returns false).
#pragma once

#include <array>
#include <cstdint>
#include <functional>
#include <string>

namespace qvlib {

// What GetProgInfo gives: the program folder with a trailing '/', the
// program name (the executable's file name) and the packed version
// a<<24 | b<<16 | c<<8 | d.
struct ProgInfo {
    std::string folder;
    std::string name;
    uint32_t version = 0;
};

struct InitApplicationParams {
    std::string applicationGuid;                // braced text
    std::string text;
    // The program's version: the first four are a.b.c.d, the rest reserved.
    std::array<uint16_t, 6> versionWords{};
    // (language id in: preselected, out: chosen; cancelled out).
    std::function<void(int& languageId, bool& cancelled)> chooseLanguage;
    std::function<void()> clearApplicationHook;
    std::function<void()> terminate;
    std::string mainFormClassName;
};

void QvLibInitialize(const std::string& libraryFileName);
void QvLibFinalize();
bool QvLibInitialized();

// True: go on. Makes the program information and settles the language.
bool InitApplication(const InitApplicationParams& params);
// Null before InitApplication.
const ProgInfo* GetProgInfo();

// The settings file InitApplication reads and writes.
std::string ProgramSettingsPath(const std::string& programName);

// The exception reports the installer's hooks pass on (written to the log).
void ReportApplicationException(uint64_t threadId, const std::string& className,
                                const std::string& message);
void ReportRaisedException(const std::string& className, const std::string& message);

// The CE application manager stand-in: $VAERLO_CEAPPMGR when set, else
// "CeAppMgr" in the program folder. True when that file exists and may be
// run; the path is given in both cases.
bool GetCEAppMgrPath(std::string& path);

} // namespace qvlib

// QvProgramInfo.h: what the program is: its application GUID, title,
// product name, packed version, program folder and program date.
//
// The application shell makes the one instance at start-up, once the
// program folder is known, and deletes it in its exit procedure;
// GlobalProgramInfo points to it meanwhile. The about box shows the product
// name, version and date, the main window takes its caption from Title, and
// the shell builds file paths from ProgramFolder. Texts are Windows-1252.
#pragma once

#include "QvLibC/Base/QvDateTime.h"
#include "QvLibC/Base/QvGuid.h"
#include "QvLibC/Base/QvObject.h"
#include "QvLibC/Base/QvStr.h"

#include <cstdint>

// The program's constant application GUID and the same GUID as text, which
// also names the shell's single-instance lock.
constexpr GUID kApplicationGuid = {0x5B3E8C27, 0x9A41, 0x4D6F, {0xB2, 0x1C, 0x7E, 0x93, 0x0A, 0x5D, 0xC4, 0x68}};
constexpr const char* kApplicationGuidText = "{5B3E8C27-9A41-4D6F-B21C-7E930A5DC468}";

class CProgramInfo : public CObject {
public:
    // guidText is kApplicationGuidText and is not parsed: ApplicationGuid is
    // kApplicationGuid. version: major << 24 | minor << 16 | release << 8 |
    // build. programFolder ends with a backslash. programDate: a fixed date
    // of the build (the about box shows it).
    CProgramInfo(const char* guidText, const CStr& productName, uint32_t version, const CStr& programFolder,
                 const CStr& title, DateTime programDate);

    CStr ProgramFolder;
    CStr Title;
    GUID ApplicationGuid = kApplicationGuid;
    CStr ProductName;
    uint32_t Version = 0;
    DateTime ProgramDate = 0.0;
};

extern CProgramInfo* GlobalProgramInfo;

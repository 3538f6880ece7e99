/*
 * Stores the program's details as given; the constructor leaves GlobalProgramInfo alone, so it
 * stays null until its owner assigns it.
 */
#include "QvLibC/Base/QvProgramInfo.h"

CProgramInfo* GlobalProgramInfo = nullptr;

CProgramInfo::CProgramInfo(const char* /*guidText*/, const CStr& productName, uint32_t version,
                           const CStr& programFolder, const CStr& title, DateTime programDate)
    : ProgramFolder(programFolder), Title(title), ProductName(productName), Version(version), ProgramDate(programDate)
{
}

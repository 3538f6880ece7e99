// QvVersionText.h: texts of packed versions and GUIDs.
//
// A packed version is major << 24 | minor << 16 | release << 8 | build, each
// part 0..255: the program reports it as its exit code for "-d" and the setup
// library stores it as the registry value "Version".
#pragma once

#include "QvLibC/Base/QvGuid.h"
#include "QvLibC/Base/QvStr.h"

#include <cstdint>

// "a", "a.b", "a.b.c" or "a.b.c.d" for parts 1 (or less), 2, 3, 4 (or more).
CStr FormatVersion(uint32_t version, int32_t parts);

// Reads 1 to 4 decimal parts (each 0..255) separated by '.' or ','; after a
// separator, bytes 1..32 are skipped. The first part is the major version.
// The output is cleared first and keeps the parts already read when the text
// fails (another character, a part above 255, a fifth part).
bool StrToVersion(const CStr& text, uint32_t& version);

// {XXXXXXXX-XXXX-XXXX-XXXX-XXXXXXXXXXXX}: 38 characters, upper-case hexadecimal.
CStr GUIDToString(const GUID& guid);

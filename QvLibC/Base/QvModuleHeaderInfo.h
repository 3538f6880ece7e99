// QvModuleHeaderInfo.h: where an executable file puts its image and its
// code, for the crash report's Modules section.
//
// The handheld's program files are PE files; this program's are ELF files
// (64-bit, little-endian). The three values map as follows:
//   image base  the lowest virtual address of a loadable segment (PT_LOAD),
//               where the PE header's ImageBase stands: 0 for a
//               position-independent executable, whose real base the loader
//               chooses (the report adds it, platform::ModuleLoadBias)
//   code base   the virtual address of the first executable loadable
//               segment (PF_X), as ImageBase + BaseOfCode stands in PE
//   code size   the memory size of the executable loadable segments
//               together, as SizeOfCode sums the code sections
// Addresses are 64-bit here; the report prints them with at least 8 digits.
#pragma once

#include "QvLibC/Base/QvStr.h"
#include "platform/Files.h"

#include <cstdint>

// Reads the values from the open file (its position is left anywhere).
// Any failed read or seek, a file that is not an ELF file of 64 bits and
// little-endian, or program headers beyond the file leave all three 0 and
// return false.
bool ReadModuleHeaderInfo(platform::FileHandle file, uint64_t& imageBase, uint64_t& codeBase, uint64_t& codeSize);

// The same for a file opened by name (OpenModuleFile, read, others may
// read); the file is closed again in every case.
bool ReadModuleHeaderInfo(const CStr& path, uint64_t& imageBase, uint64_t& codeBase, uint64_t& codeSize);

// Opens a module file for reading with the given sharing
// (platform::kFileShareRead...): the program's own module by its module file
// name (which lies outside the device root in a build tree), any other name
// as a device path. INVALID_FILE_HANDLE with the error set on failure.
platform::FileHandle OpenModuleFile(const CStr& path, uint32_t sharing, int32_t& error);

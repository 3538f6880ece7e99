// Module.h: what the handheld's kernel tells a program about itself.
//
// ModuleFileName is the program file's path as GetModuleFileNameW gives it on
// the device; CommandLine is the parameter text as GetCommandLineW gives it
// there (the handheld's command line holds no program name).
#pragma once

#include <cstdint>
#include <string>
#include <string_view>

namespace platform {

// A program file inside the device root has its device path
// ("\Program Files\Vaerlo 4R Mobile\Vaerlo 4R Mobile"). A program outside the
// root (a build tree) keeps its host path, which has no device form.
std::u16string ModuleFileName();

// The program file's host path (UTF-8), wherever it lies: what the crash
// report reads and the crash restart starts.
std::string ModuleHostFileName();

// How far the loader moved the program from the addresses its file names:
// 0 for an executable linked at fixed addresses, the random base of a
// position-independent one. File addresses + this = addresses in memory.
uintptr_t ModuleLoadBias();

// The device path of `hostFile` when it lies below `deviceRootHost` (both
// UTF-8 host paths, the root without a trailing '/'), else hostFile itself,
// converted to UTF-16.
std::u16string ModulePathOfHostFile(std::string_view hostFile, std::string_view deviceRootHost);

// The process's arguments after the program name, joined into one line the
// way the program's tokenizer reads it back: separated by one space; an
// argument that is empty or holds a byte 0x01-0x20 is put in double quotes.
// (An argument holding a double quote cannot be written so that it comes
// back whole; the device's command line has no escape for it either.)
std::u16string CommandLine();

// The same joining for given arguments (UTF-8 each).
std::u16string JoinCommandLine(const std::string* arguments, std::size_t count);

} // namespace platform

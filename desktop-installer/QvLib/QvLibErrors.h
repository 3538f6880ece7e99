// QvLibErrors.h: the runtime layer's error codes and their texts.
//
// A code is (group << 16) | number, 0 = success, returned through the last
// out-parameter. The device link's codes are fixed by the installer: 0x40001
// means the link to the device is lost (the installer shows it once and
// ends). The texts are English; ErrorToStr gives "Error 0x...." for a code
// it does not know.
#pragma once

#include <cstdint>
#include <string>

namespace qvlib {

constexpr uint32_t kQvOk = 0;
constexpr uint32_t kQvErrFileNotFound = 0x10002;
constexpr uint32_t kQvErrPathNotFound = 0x10003;
constexpr uint32_t kQvErrAccessDenied = 0x10005;
constexpr uint32_t kQvErrFileIo = 0x10006;
constexpr uint32_t kQvErrInvalidHandle = 0x10007;
constexpr uint32_t kQvErrFileTooLarge = 0x10008;
constexpr uint32_t kQvErrIniSyntax = 0x10009;
constexpr uint32_t kQvErrRegValueNotFound = 0x20002;
constexpr uint32_t kQvErrRegistry = 0x20003;
constexpr uint32_t kQvErrLinkLost = 0x40001;
constexpr uint32_t kQvErrNotConnected = 0x40002;

std::string ErrorToStr(uint32_t code);

// The runtime layer's code for a host errno value (logged by the caller).
uint32_t ErrorFromErrno(int errnoValue);

} // namespace qvlib

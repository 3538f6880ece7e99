// ReadHostFile.h: a whole small host file into memory, for the readers of
// the device root's own text files (registry hives, the device profile).
#pragma once

#include "platform/SystemErrors.h"

#include <cstddef>
#include <string>

namespace platform {

// Reads the file at `hostPath` (UTF-8) into `bytes`, stopping once more than
// `maxBytes` are in: bytes.size() > maxBytes tells a file too large without
// reading all of it. A failed open or read gives the device's number for the
// errno (logged; a missing file only at debug level) and `bytes` is then
// unspecified.
SystemError ReadHostFile(const std::string& hostPath, std::size_t maxBytes, std::string& bytes);

} // namespace platform

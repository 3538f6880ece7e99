// TFinishResult.h: how an installation ended, as far as the installer
// wizard knows it; the finish page says it.
#pragma once

#include <cstdint>

namespace setup {

enum class TFinishResult : uint8_t {
    Installed,          // the device recorded the package's version
    Uncertain,          // no answer in time, another version, or the user stopped waiting
    NotInstalled,       // certainly not: refused or reported failed; no earlier program is left
    EarlierVersionKept, // certainly not, and the program found before is still there
};

} // namespace setup

/*
 * Turns the runtime layer's error codes into exceptions; kQvOk passes through without one.
 */
#include "desktop-installer/Installer/QvErrors.h"

#include "desktop-installer/QvLib/QvLibErrors.h"

namespace setup {

EQvError::EQvError(uint32_t code) : std::runtime_error(qvlib::ErrorToStr(code)), m_code(code) {}

void CheckQvError(uint32_t code)
{
    if (code != qvlib::kQvOk) throw EQvError(code);
}

} // namespace setup

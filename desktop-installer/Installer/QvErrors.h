// QvErrors.h: exceptions carrying the runtime layer's error texts.
#pragma once

#include <cstdint>
#include <stdexcept>
#include <string>

namespace setup {

// A failed runtime-layer call turned into an exception; what() is the
// layer's text of the code.
class EQvError : public std::runtime_error {
public:
    explicit EQvError(uint32_t code);
    uint32_t Code() const { return m_code; }

private:
    uint32_t m_code;
};

// Raises EQvError for a code other than 0.
void CheckQvError(uint32_t code);

// A text that cannot be converted (GUIDs, versions).
class EConvertError : public std::runtime_error {
public:
    using std::runtime_error::runtime_error;
};

// A folder or file operation of the installer's own that failed.
class EInOutError : public std::runtime_error {
public:
    using std::runtime_error::runtime_error;
};

} // namespace setup

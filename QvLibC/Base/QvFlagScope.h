// QvFlagScope.h: a flag that is set for as long as a scope runs.
//
// CFlagScope sets the flag it is given on construction and puts back the
// value it found there on destruction, also when an exception unwinds the
// scope: a guard against re-entry (the own ship's start, a modal box's loop)
// that cannot be left set by a throw. A scope nested in another one for the
// same flag leaves it set for the outer one.
#pragma once

#include <utility>

class CFlagScope {
public:
    explicit CFlagScope(bool& flag) : m_flag(flag), m_found(std::exchange(flag, true)) {}
    ~CFlagScope() { m_flag = m_found; }
    CFlagScope(const CFlagScope&) = delete;
    CFlagScope& operator=(const CFlagScope&) = delete;

private:
    bool& m_flag;
    bool m_found;
};

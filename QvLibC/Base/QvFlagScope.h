// QvFlagScope.h: a flag that is set for as long as a scope runs.
//
// CFlagScope sets the flag it is given on construction and clears it on
// destruction, also when an exception unwinds the scope: a guard against
// re-entry (the own ship's start, a modal box's loop) that cannot be left
// set by a throw.
#pragma once

class CFlagScope {
public:
    explicit CFlagScope(bool& flag) : m_flag(flag) { m_flag = true; }
    ~CFlagScope() { m_flag = false; }
    CFlagScope(const CFlagScope&) = delete;
    CFlagScope& operator=(const CFlagScope&) = delete;

private:
    bool& m_flag;
};

// QvNavVectorsUpdate.h: one nested update of CNavVectors as a scope.
//
// The constructor counts the nesting up; the end of the scope calls
// EndUpdate, which reports a change once the outermost update ends. When the
// scope is left by an exception (a case outside 8 to 15) only the count goes
// back down: the callback does not run for a half-done update, and later
// updates still report theirs.
#pragma once

#include "QvLibC/Nav/QvNavVectors.h"

#include <exception>

class CNavVectors::NestedUpdate {
public:
    explicit NestedUpdate(CNavVectors& vectors) : m_vectors(vectors), m_exceptions(std::uncaught_exceptions())
    {
        ++m_vectors.m_nesting;
    }
    ~NestedUpdate() noexcept(false)   // the change callback may throw
    {
        if (std::uncaught_exceptions() > m_exceptions) --m_vectors.m_nesting;
        else m_vectors.EndUpdate();
    }
    NestedUpdate(const NestedUpdate&) = delete;
    NestedUpdate& operator=(const NestedUpdate&) = delete;

private:
    CNavVectors& m_vectors;
    int m_exceptions;
};

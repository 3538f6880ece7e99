// ScopedExceptionManager.h: a fresh process-wide exception manager for one
// test, as the application object would make it; the previous one (usually
// none) is put back afterwards.
#pragma once

#include "QvLibC/Base/QvExceptionManager.h"

class ScopedExceptionManager {
public:
    ScopedExceptionManager() : m_previous(GlobalExceptionManager), m_manager(new CExceptionManager())
    {
        GlobalExceptionManager = m_manager;
    }
    ~ScopedExceptionManager()
    {
        GlobalExceptionManager = m_previous;
        delete m_manager;
    }
    ScopedExceptionManager(const ScopedExceptionManager&) = delete;
    ScopedExceptionManager& operator=(const ScopedExceptionManager&) = delete;

    CExceptionManager& operator*() const { return *m_manager; }
    CExceptionManager* operator->() const { return m_manager; }

private:
    CExceptionManager* m_previous;
    CExceptionManager* m_manager;
};

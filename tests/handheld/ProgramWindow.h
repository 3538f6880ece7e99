// ProgramWindow.h: the whole handheld program as its composition root
// builds it, held by a test the way it holds the main window: -> and *
// reach the main window, reset() ends the program (the window last), as
// RunApplication's end does.
#pragma once

#include "handheld/wnd/MainWindow.h"
#include "handheld/wnd/NavigationProgram.h"

#include <cstddef>
#include <memory>

class ProgramWindow {
public:
    ProgramWindow() = default;
    explicit ProgramWindow(const CStr& programName) : m_program(std::make_unique<CNavigationProgram>(programName)) {}

    CMainWindow* operator->() const { return get(); }
    CMainWindow& operator*() const { return m_program->MainWindow(); }
    CMainWindow* get() const { return m_program != nullptr ? &m_program->MainWindow() : nullptr; }
    CNavigationProgram& Program() const { return *m_program; }
    void reset() { m_program.reset(); }
    friend bool operator==(const ProgramWindow& program, std::nullptr_t) { return program.m_program == nullptr; }

private:
    std::unique_ptr<CNavigationProgram> m_program;
};

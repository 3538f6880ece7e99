// QvAppInit.h: the installer's start-up through the runtime layer, the
// language choice it may ask for, and the application's end.
#pragma once

#include "desktop-installer/QvLib/QvLibLanguages.h"

#include <QString>

#include <string>

namespace setup {

inline constexpr char kApplicationGuid[] = "{3189E3E9-EA61-49E7-8E44-0B6E00520F1A}";
inline constexpr char kApplicationTitle[] = "Setup";

// Hands the start to the runtime layer (qvlib::InitApplication) with the
// application GUID, the program's version and the callbacks below; true:
// go on and create the main form.
bool InitQvApplication(const std::string& applicationGuid, const QString& mainFormClassName);

// Called by the runtime layer: shows the language form for the available
// languages with `languageId` preselected; OK sets it to the chosen one.
void ChooseLanguageCallback(int& languageId, bool& cancelled);
// The language form, modal; true (and the chosen id) on OK.
bool ChooseLanguage(qvlib::LanguageSet available, int& languageId);

// The application's end: sets the terminating flag (which every wait loop
// watches and every close query accepts without asking) and ends the event
// loop without asking any window.
void TerminateApplication();
bool ApplicationTerminating();
// For a test that ran an end: the next one starts clear.
void ResetApplicationTerminating();

} // namespace setup

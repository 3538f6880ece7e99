#include "desktop-installer/Installer/QvAppInit.h"

#include "desktop-installer/Installer/TFormLanguage.h"
#include "desktop-installer/QvLib/QvLibApplication.h"

#include <QCoreApplication>
#include <QThread>

#include <atomic>

namespace setup {
namespace {

std::atomic<bool> g_terminating{false};

} // namespace

bool InitQvApplication(const std::string& applicationGuid, const QString& mainFormClassName)
{
    qvlib::InitApplicationParams params;
    params.applicationGuid = applicationGuid;
    params.versionWords = {QV_VERSION_MAJOR, QV_VERSION_MINOR, QV_VERSION_PATCH, QV_VERSION_TWEAK, 0, 0};
    params.chooseLanguage = ChooseLanguageCallback;
    params.clearApplicationHook = [] {};
    params.terminate = TerminateApplication;
    params.mainFormClassName = mainFormClassName.toStdString();
    return qvlib::InitApplication(params);
}

void ChooseLanguageCallback(int& languageId, bool& cancelled)
{
    cancelled = !ChooseLanguage(qvlib::GetAvailableLanguages(), languageId);
}

bool ChooseLanguage(qvlib::LanguageSet available, int& languageId)
{
    TFormLanguage form(nullptr, available);
    form.SelectLanguage(languageId);
    if (form.exec() != TFormLanguage::kModalResultOK) return false;
    languageId = form.SelectedLanguage();
    return true;
}

void TerminateApplication()
{
    g_terminating.store(true);
    // exit, not quit: quit first offers every window a close event, and the
    // wizard refuses those while it checks, installs or talks to the update
    // service, which cancelled the end and left the program hanging. Only
    // a running loop is told: without one, exit would make the next modal
    // loop (a message box) return at once.
    if (QThread::currentThread()->loopLevel() > 0) QCoreApplication::exit(0);
}

bool ApplicationTerminating() { return g_terminating.load(); }

void ResetApplicationTerminating() { g_terminating.store(false); }

} // namespace setup

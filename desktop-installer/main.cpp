// SetupVaerlo4Mobile: the desktop installer's program.
//
// Start: the runtime layer, the application object, the runtime layer's
// application start-up (which may ask for the language), the main form and
// the event loop. An exception that leaves an event handler or the start is
// reported to the runtime layer and shown in the installer's message box;
// the program then ends with exit code 1.
#include "desktop-installer/Installer/QvAppInit.h"
#include "desktop-installer/Installer/QvMemory.h"
#include "desktop-installer/Installer/QvMsgBox.h"
#include "desktop-installer/Installer/QvNightscreen.h"
#include "desktop-installer/Installer/QvPictures.h"
#include "desktop-installer/Installer/TFormMainVaerlo4MobileSetup.h"
#include "desktop-installer/QvLib/QvLibApplication.h"

#include <QApplication>
#include <QIcon>
#include <QPixmap>

#include <exception>
#include <memory>
#include <typeinfo>

namespace {

constexpr char kRuntimeLibraryName[] = "QvLib.dll";

void ReportException(const std::exception& error)
{
    qvlib::ReportRaisedException(typeid(error).name(), error.what());
    setup::ShowMessageBox(QString::fromUtf8(error.what()), setup::kMessageError, setup::kButtonsOK);
}

// The application object whose event dispatch reports what escapes a
// handler, instead of ending the program without a word.
class SetupApplication : public QApplication {
public:
    using QApplication::QApplication;
    bool notify(QObject* receiver, QEvent* event) override
    {
        try {
            return QApplication::notify(receiver, event);
        } catch (const std::exception& error) {
            ReportException(error);
            setup::TerminateApplication();
            return false;
        }
    }
};

// The runtime layer's start and end around everything else; in a debug
// build the installer's own blocks go through its checking allocator in
// between, and its report is logged at the end.
struct RuntimeLibrary {
    RuntimeLibrary()
    {
        qvlib::QvLibInitialize(kRuntimeLibraryName);
        setup::InstallQvMemoryManager();
        setup::LoadNightScreen();
    }
    ~RuntimeLibrary()
    {
        setup::ReleaseNightScreen();
        setup::RestoreMemoryManager();
        qvlib::QvLibFinalize();
    }
    RuntimeLibrary(const RuntimeLibrary&) = delete;
    RuntimeLibrary& operator=(const RuntimeLibrary&) = delete;
};

} // namespace

int main(int argc, char** argv)
{
    const RuntimeLibrary runtime;
    SetupApplication application(argc, argv);
    // Every window of the run (the language form, the wizard, the message
    // boxes) shows the product's logo in its title bar and on the taskbar.
    QApplication::setWindowIcon(QIcon(QPixmap::fromImage(setup::LogoPicture())));
    try {
        if (!setup::InitQvApplication(setup::kApplicationGuid, "TFormMainVaerlo4MobileSetup")) return 0;
        QApplication::setApplicationName(setup::kApplicationTitle);
        const auto mainForm = std::make_unique<setup::TFormMainVaerlo4MobileSetup>();
        mainForm->show();
        application.exec();
    } catch (const std::exception& error) {
        ReportException(error);
        return 1;
    }
    return 0;
}

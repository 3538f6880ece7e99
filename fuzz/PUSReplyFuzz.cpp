// Fuzz target of the update-service client's reply parsers: the first byte
// chooses the command (even: version request for two products, odd: update
// files for two products), the second where the reply is cut in two blocks,
// the rest is the reply. Files it writes go to a private folder that is
// emptied after every input.
//
// Beyond surviving: every command ends exactly once (one command-done event),
// the client is idle afterwards, and every file it names or writes lies
// directly in its download folder.
#include "desktop-installer/Installer/TPUSClient.h"
#include "tests/support/TempFolder.h"

#include <QCoreApplication>
#include <QEvent>

#include <cstdlib>
#include <filesystem>
#include <memory>
#include <string>

namespace {

struct FuzzState {
    // The application keeps a reference to its argc: it must outlive it.
    int argc = 1;
    char name[16] = "PUSReplyFuzz";
    char* argv[2] = {name, nullptr};
    std::unique_ptr<QCoreApplication> application;
    std::unique_ptr<setup::TPUSClient> client;
    std::string folder;
    int commandsDone = 0;
    bool nameLeavesFolder = false;
};
FuzzState& State()
{
    static FuzzState state;
    return state;
}

void Check(bool condition)
{
    if (!condition) std::abort();
}

} // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***)
{
    FuzzState& state = State();
    state.application = std::make_unique<QCoreApplication>(state.argc, state.argv);
    // Made before the exit handler below is registered, so it goes after it.
    static const TempFolder folder("pus-fuzz");
    state.folder = folder.OrAbort().Path();
    state.client = std::make_unique<setup::TPUSClient>();
    state.client->SetURL("http://127.0.0.1:9/pus/pus.php");
    state.client->SetDownloadFolder(QString::fromStdString(state.folder));
    state.client->SetMaxFileSize(1 << 20);
    state.client->OnCommandDone = [](setup::TPUSClient&, setup::TPUSCommand, int32_t) { ++State().commandsDone; };
    state.client->OnRequestUpdateFile = [](setup::TPUSClient&, int32_t, int32_t, int32_t, int32_t, const setup::TGUID&,
                                           const QString& fileName) {
        // The download folder (with its '/'), then a bare name.
        const QString folder = QString::fromStdString(State().folder) + '/';
        const QString name = fileName.mid(folder.size());
        if (!fileName.startsWith(folder) || name.isEmpty() || name.contains('/') || name == "." || name == "..")
            State().nameLeavesFolder = true;
    };
    // Registered after Qt made its own globals, so it runs before they go.
    std::atexit([] {
        State().client.reset();
        State().application.reset();
    });
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    if (size < 2) return 0;
    FuzzState& state = State();
    setup::TPUSClient& client = *state.client;
    const setup::TGUIDsArray guids = {setup::StrToGUID("{3189E3E9-EA61-49E7-8E44-0B6E00520F1A}"),
                                      setup::StrToGUID("{00000000-0000-0000-C000-000000000046}")};
    if (data[0] % 2 == 0) client.RequestVersion(guids);
    else client.RequestUpdateFile(guids);
    const char* reply = reinterpret_cast<const char*>(data + 2);
    const std::size_t length = size - 2;
    const std::size_t split = length == 0 ? 0 : data[1] % (length + 1);
    client.DocumentData(reply, split, 200);
    client.DocumentData(reply + split, length - split, 200);
    client.RequestDone(0, 200);
    Check(state.commandsDone == 1 && client.CurrentCommand() == setup::TPUSCommand::pcNone);
    Check(!state.nameLeavesFolder);
    client.Abort();
    std::error_code ignored;
    for (const auto& entry : std::filesystem::directory_iterator(state.folder, ignored)) {
        Check(entry.is_regular_file(ignored));
        std::filesystem::remove(entry.path(), ignored);
    }
    state.commandsDone = 0;
    // The replies the client let go are deleted by the event loop, which
    // never runs here: delete them now, so they do not pile up input after
    // input.
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    return 0;
}

// Fuzz target of the update-service client's reply parsers: the first byte
// chooses the command (even: version request for two products, odd: update
// files for two products), the second where the reply is cut in two blocks,
// the rest is the reply. Files it writes go to a private folder that is
// emptied after every input.
#include "desktop-installer/Installer/TPUSClient.h"

#include <QCoreApplication>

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
};
FuzzState& State()
{
    static FuzzState state;
    return state;
}

} // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***)
{
    FuzzState& state = State();
    state.application = std::make_unique<QCoreApplication>(state.argc, state.argv);
    std::string pattern = (std::filesystem::temp_directory_path() / "pus-fuzz-XXXXXX").string();
    if (mkdtemp(pattern.data()) == nullptr) std::abort();
    state.folder = pattern;
    state.client = std::make_unique<setup::TPUSClient>();
    state.client->SetURL("http://127.0.0.1:9/pus/pus.php");
    state.client->SetDownloadFolder(QString::fromStdString(state.folder));
    state.client->SetMaxFileSize(1 << 20);
    // Registered after Qt made its own globals, so it runs before they go.
    std::atexit([] {
        State().client.reset();
        State().application.reset();
        std::error_code ignored;
        std::filesystem::remove_all(State().folder, ignored);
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
    client.Abort();
    std::error_code ignored;
    for (const auto& entry : std::filesystem::directory_iterator(state.folder, ignored))
        std::filesystem::remove(entry.path(), ignored);
    return 0;
}

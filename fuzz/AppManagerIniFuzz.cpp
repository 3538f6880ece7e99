// Fuzz target of the CE application manager stand-in's description reader
// (the ini the installer hands it): any bytes are taken or refused with a
// problem, and every package path taken lies inside the ini's folder.
#include "tests/support/TempFolder.h"
#include "desktop-installer/CeAppMgr/AppManagerIni.h"

#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>
#include <string_view>

namespace {

std::string g_folder;

} // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***)
{
    static const TempFolder folder("appmgr-fuzz");
    g_folder = std::filesystem::canonical(folder.OrAbort().Path()).string();
    std::filesystem::create_directories(g_folder + "/Vaerlo 4R Mobile");
    std::ofstream(g_folder + "/Vaerlo 4R Mobile/package.ini") << "[Package]\n";
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    const std::string_view bytes(reinterpret_cast<const char*>(data), size);
    appmgr::AppManagerRequest request;
    std::string problem;
    if (appmgr::ParseAppManagerIni(bytes, g_folder, request, problem)) {
        if (request.cabFiles.empty() || request.cabFiles.size() > appmgr::kMaxCabFiles) std::abort();
        for (const std::string& path : request.cabFiles) {
            if (path.compare(0, g_folder.size() + 1, g_folder + "/") != 0) std::abort();
        }
    } else if (problem.empty()) {
        std::abort();
    }
    return 0;
}

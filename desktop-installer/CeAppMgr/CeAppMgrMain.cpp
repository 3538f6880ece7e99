// CeAppMgrMain.cpp: CeAppMgr, the desktop's CE application manager, our
// stand-in.
//
//   CeAppMgr "<application manager ini>"
//
// Reads the description (AppManagerIni.h), hands each package to the
// handheld installer on the connected device (DeviceHandOver.h) and ends at
// once, without waiting for the installation. Exit codes: 0 handed over,
// 1 refused (bad description, no device, installer not started), 2 wrong
// use. Messages go to standard error.
#include "desktop-installer/CeAppMgr/AppManagerIni.h"
#include "desktop-installer/CeAppMgr/DeviceHandOver.h"

#include <cstdio>
#include <string>

int main(int argc, char** argv)
{
    if (argc != 2) {
        std::fprintf(stderr, "usage: %s <application manager ini>\n", argv[0]);
        return 2;
    }
    appmgr::AppManagerRequest request;
    std::string problem;
    if (!appmgr::LoadAppManagerIni(argv[1], request, problem)) {
        std::fprintf(stderr, "CeAppMgr: %s\n", problem.c_str());
        return 1;
    }
    if (!appmgr::HandOverToDevice(request, appmgr::HandheldInstallerPath(), problem)) {
        std::fprintf(stderr, "CeAppMgr: %s\n", problem.c_str());
        return 1;
    }
    std::fprintf(stderr, "CeAppMgr: %s handed to the device's installer\n", request.component.c_str());
    return 0;
}

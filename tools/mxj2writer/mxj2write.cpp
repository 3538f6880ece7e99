// mxj2write: writes an MXJ2 chart file from a PNG image framed by a
// geographic rectangle (Mercator on WGS 84, the frame at the image's outer
// pixel edges).
//
//   mxj2write --png wadden.png --west 4.55 --east 5.55 --south 52.85 --north 53.30
//             [--title TEXT] [--number TEXT] [--folder NAME] [--folder-display TEXT]
//             [--set NAME] [--set-display TEXT] [--layout 3|4]
//             (--out FILE.mxj2 | --chart-root DIR --name FILE.mxj2)
//
// Degrees are decimal, east and north positive, read without the host
// locale; a frame the wrong way round or reaching a pole is a usage error. --out writes a host file; --chart-root takes DIR as the device
// root and writes "\MXJ2 Charts\<folder>\<set>\<name>" below it, where the
// chart collection finds it. Texts are UTF-8 on the command line and stored
// as Windows-1252. Exit status 0 on success, 1 on a usage error, 2 when the
// image cannot be read or the chart cannot be written.
#include "QvLibC/Base/QvErrors.h"
#include "QvLibC/Base/QvMemoryStream.h"
#include "QvLibC/Geodesy/QvGeodeticDatabase.h"
#include "platform/CodePage.h"
#include "platform/DeviceRoot.h"
#include "platform/Png.h"
#include "tools/mxj2writer/QvMXJ2ChartSet.h"
#include "tools/mxj2writer/QvMXJ2ChartWriter.h"

#include <charconv>
#include <cstdio>
#include <cstring>
#include <map>
#include <string>

namespace {

constexpr int kExitUsage = 1;
constexpr int kExitFailure = 2;

const char* const kUsage =
    "usage: mxj2write --png IMAGE --west DEG --east DEG --south DEG --north DEG\n"
    "                 [--title TEXT] [--number TEXT] [--folder NAME] [--folder-display TEXT]\n"
    "                 [--set NAME] [--set-display TEXT] [--layout 3|4]\n"
    "                 (--out FILE.mxj2 | --chart-root DIR --name FILE.mxj2)\n";

// Options that take a value, with their defaults ("" = required or unused).
const std::map<std::string, std::string> kDefaults = {
    {"--png", ""},           {"--west", ""},   {"--east", ""},        {"--south", ""},
    {"--north", ""},         {"--title", ""},  {"--number", ""},      {"--folder", "Charts"},
    {"--folder-display", ""}, {"--set", "Set"}, {"--set-display", ""}, {"--layout", "4"},
    {"--out", ""},           {"--chart-root", ""}, {"--name", ""},
};

bool ParseArguments(int argc, char** argv, std::map<std::string, std::string>& options)
{
    options = kDefaults;
    for (int i = 1; i < argc; i += 2) {
        if (kDefaults.count(argv[i]) == 0 || i + 1 >= argc) return false;
        options[argv[i]] = argv[i + 1];
    }
    return true;
}

bool ParseDegrees(const std::string& text, double& value)
{
    const char* end = text.data() + text.size();
    const auto [next, result] = std::from_chars(text.data(), end, value);
    return result == std::errc() && next == end && !text.empty();
}

CStr Cp1252(const std::string& utf8)
{
    return CStr(std::string_view(platform::Utf8ToCp1252(utf8)));
}

int Fail(const char* what, int32_t error)
{
    std::fprintf(stderr, "mxj2write: %s: %s (0x%X)\n", what,
                 platform::Cp1252ToUtf8(GetErrorText(error)).c_str(), static_cast<unsigned>(error));
    return kExitFailure;
}

} // namespace

int main(int argc, char** argv)
{
    std::map<std::string, std::string> o;
    MXJ2GeographicFrame frame;
    if (!ParseArguments(argc, argv, o) || o["--png"].empty() || !ParseDegrees(o["--west"], frame.westDeg) ||
        !ParseDegrees(o["--east"], frame.eastDeg) || !ParseDegrees(o["--south"], frame.southDeg) ||
        !ParseDegrees(o["--north"], frame.northDeg) || (o["--layout"] != "3" && o["--layout"] != "4") ||
        (o["--out"].empty() == (o["--chart-root"].empty() || o["--name"].empty()))) {
        std::fputs(kUsage, stderr);
        return kExitUsage;
    }
    if (!IsUsableMXJ2Frame(frame)) {
        std::fputs("mxj2write: the frame needs -180 <= west < east <= 180 and -90 < south < north < 90\n", stderr);
        return kExitUsage;
    }

    platform::PngImage png;
    std::string problem;
    if (platform::ReadPng(o["--png"], png, problem) != platform::kErrorNone) {
        std::fprintf(stderr, "mxj2write: cannot read %s: %s\n", o["--png"].c_str(), problem.c_str());
        return kExitFailure;
    }
    const CMXJ2SourceImage image{png.width, png.height, std::move(png.pixels)};

    CGeodeticDatabase geodesy;                  // the datum table for WGS 84
    CMXJ2ChartHeader header;
    header.Title = Cp1252(o["--title"]);
    header.Number = Cp1252(o["--number"]);
    header.FolderName = Cp1252(o["--folder"]);
    header.FolderDisplayName = Cp1252(o["--folder-display"].empty() ? o["--folder"] : o["--folder-display"]);
    header.SetName = Cp1252(o["--set"]);
    header.SetDisplayName = Cp1252(o["--set-display"].empty() ? o["--set"] : o["--set-display"]);
    SetMXJ2MercatorFrame(header, frame, image.width, image.height);
    SetMXJ2ChartGuidFromImage(header, image.pixels.data(), static_cast<int32_t>(image.pixels.size()));
    CChartBorder border;
    CMXJ2NameRecord nameRecord;
    nameRecord.Text = header.Title;

    CMemoryStream chart;
    int32_t error = ErrNone;
    const MXJ2ChartContent content{header, border, nameRecord};
    if (o["--layout"] == "4") WriteMXJ2Layout4(chart, image, content, {}, error);
    else WriteMXJ2Layout3(chart, image, content, {}, error);
    if (error != ErrNone) return Fail("cannot write the chart", error);

    if (!o["--out"].empty()) {
        SaveMXJ2ChartToHost(chart, o["--out"], error);
        if (error != ErrNone) return Fail(o["--out"].c_str(), error);
        return 0;
    }
    platform::SetDeviceRoot(o["--chart-root"]);
    const CStr path = MXJ2ChartSetPath("\\", header, Cp1252(o["--name"]));
    SaveMXJ2ChartToDevice(chart, path, error);
    if (error != ErrNone) return Fail(platform::Cp1252ToUtf8(path.View()).c_str(), error);
    return 0;
}

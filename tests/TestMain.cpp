// TestMain.cpp: the main function of every test suite.
//
// A C++ program runs in the "C" locale until it calls setlocale, so the
// environment's LC_ALL would change nothing on its own. Applying it here lets
// the second ctest run of each suite (LC_ALL=de_DE.UTF-8, decimal comma)
// prove that no result depends on the host locale.
//
// Fonts: every suite (and every process it starts) sees a private fontconfig
// that lists only the DejaVu folder, so no font installed on the machine
// changes a picture or a text width. QV_TEST_EXTRA_FONT_FOLDER adds one more
// folder to it: the extra-fonts pass of a suite installs a fixture "Arial"
// that way, and the suite stops at once if fontconfig would not offer it.
#include "tests/support/TempFolder.h"

#include <clocale>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <locale>
#include <optional>
#include <string>

#include <fontconfig/fontconfig.h>
#include <gtest/gtest.h>

namespace {

// Tests that reach the device root without making their own (the module
// path, the version resource) get a private, empty one instead of the user's
// ~/.local/share/vaerlo4r/device. Removed again when the suite ends.
class PrivateDeviceRoot {
public:
    PrivateDeviceRoot()
    {
        if (std::getenv("VAERLO_DEVICE") != nullptr) return;
        m_folder.emplace("vaerlo-test-device");
        if (!m_folder->Path().empty()) setenv("VAERLO_DEVICE", m_folder->Path().c_str(), 1);
    }
    PrivateDeviceRoot(const PrivateDeviceRoot&) = delete;
    PrivateDeviceRoot& operator=(const PrivateDeviceRoot&) = delete;

private:
    std::optional<TempFolder> m_folder;
};

// Where Debian's fonts-dejavu-core installs DejaVu.
constexpr const char* kDejaVuFolder = "/usr/share/fonts/truetype/dejavu";

// The rules of the private configuration: a request without a generic
// family falls back to sans-serif; the generic families are DejaVu's;
// glyphs are anti-aliased with slight hinting, as Debian's defaults have it
// (the desktop installer's Qt forms render through these).
constexpr const char* kFontRules = R"(  <match target="pattern">
    <test qual="all" name="family" compare="not_eq"><string>sans-serif</string></test>
    <test qual="all" name="family" compare="not_eq"><string>serif</string></test>
    <test qual="all" name="family" compare="not_eq"><string>monospace</string></test>
    <edit name="family" mode="append_last"><string>sans-serif</string></edit>
  </match>
  <alias><family>sans-serif</family><prefer><family>DejaVu Sans</family></prefer></alias>
  <alias><family>serif</family><prefer><family>DejaVu Serif</family></prefer></alias>
  <alias><family>monospace</family><prefer><family>DejaVu Sans Mono</family></prefer></alias>
  <match target="pattern">
    <edit name="antialias" mode="append"><bool>true</bool></edit>
    <edit name="hinting" mode="append"><bool>true</bool></edit>
    <edit name="hintstyle" mode="append"><const>hintslight</const></edit>
    <edit name="lcdfilter" mode="append"><const>lcddefault</const></edit>
  </match>
)";

// FONTCONFIG_FILE naming a generated configuration: the DejaVu folder (and
// the extra folder when one is given), a cache folder of its own and the
// rules above, nothing else: no other folders, no other aliases ("Arial" is
// not made Liberation Sans). Removed again when the suite ends.
class PrivateFontConfig {
public:
    explicit PrivateFontConfig(const char* extraFolder) : m_folder("vaerlo-test-fonts")
    {
        const std::string& folder = m_folder.Path();
        if (folder.empty()) return;
        const std::string file = folder + "/fonts.conf";
        std::ofstream out(file);
        out << "<?xml version=\"1.0\"?>\n<!DOCTYPE fontconfig SYSTEM \"urn:fontconfig:fonts.dtd\">\n"
            << "<fontconfig>\n  <dir>" << kDejaVuFolder << "</dir>\n";
        if (extraFolder != nullptr) out << "  <dir>" << extraFolder << "</dir>\n";
        out << "  <cachedir>" << folder << "/cache</cachedir>\n" << kFontRules << "</fontconfig>\n";
        out.close();
        if (out) setenv("FONTCONFIG_FILE", file.c_str(), 1);
    }
    PrivateFontConfig(const PrivateFontConfig&) = delete;
    PrivateFontConfig& operator=(const PrivateFontConfig&) = delete;

    bool Ready() const { return !m_folder.Path().empty() && std::getenv("FONTCONFIG_FILE") != nullptr; }

private:
    TempFolder m_folder;
};

// The file fontconfig itself would give to a request for `family`.
std::string FontconfigMatch(const char* family)
{
    std::string file;
    FcConfig* config = FcInitLoadConfigAndFonts();
    if (config == nullptr) return file;
    FcPattern* pattern = FcNameParse(reinterpret_cast<const FcChar8*>(family));
    if (pattern == nullptr) {
        FcConfigDestroy(config);
        return file;
    }
    FcConfigSubstitute(config, pattern, FcMatchPattern);
    FcDefaultSubstitute(pattern);
    FcResult result = FcResultNoMatch;
    if (FcPattern* match = FcFontMatch(config, pattern, &result)) {
        FcChar8* path = nullptr;
        if (FcPatternGetString(match, FC_FILE, 0, &path) == FcResultMatch) file = reinterpret_cast<char*>(path);
        FcPatternDestroy(match);
    }
    FcPatternDestroy(pattern);
    FcConfigDestroy(config);
    return file;
}

} // namespace

int main(int argc, char** argv)
{
    const PrivateDeviceRoot deviceRoot;
    const char* extraFonts = std::getenv("QV_TEST_EXTRA_FONT_FOLDER");
    const PrivateFontConfig fonts(extraFonts);
    if (!fonts.Ready()) {
        std::fprintf(stderr, "the private fontconfig cannot be written\n");
        return EXIT_FAILURE;
    }
    if (extraFonts != nullptr && FontconfigMatch("Arial").rfind(extraFonts, 0) != 0) {
        std::fprintf(stderr, "fontconfig does not offer the \"Arial\" of %s\n", extraFonts);
        return EXIT_FAILURE;
    }
    const char* requested = std::getenv("LC_ALL");
    if (requested != nullptr && *requested != '\0') {
        if (std::setlocale(LC_ALL, "") == nullptr) {
            std::fprintf(stderr, "locale %s is not installed; run ./test.sh to generate it\n",
                         requested);
            return EXIT_FAILURE;
        }
        std::locale::global(std::locale(""));
    }
    ::testing::InitGoogleTest(&argc, argv);
    return RUN_ALL_TESTS();
}

// TestMain.cpp: the main function of every test suite.
//
// A C++ program runs in the "C" locale until it calls setlocale, so the
// environment's LC_ALL would change nothing on its own. Applying it here lets
// the second ctest run of each suite (LC_ALL=de_DE.UTF-8, decimal comma)
// prove that no result depends on the host locale.
#include <clocale>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <locale>
#include <string>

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
        std::string pattern = (std::filesystem::temp_directory_path() / "vaerlo-test-device-XXXXXX").string();
        if (mkdtemp(pattern.data()) == nullptr) return;
        m_path = pattern;
        setenv("VAERLO_DEVICE", m_path.c_str(), 1);
    }
    ~PrivateDeviceRoot()
    {
        std::error_code ignored;
        if (!m_path.empty()) std::filesystem::remove_all(m_path, ignored);
    }
    PrivateDeviceRoot(const PrivateDeviceRoot&) = delete;
    PrivateDeviceRoot& operator=(const PrivateDeviceRoot&) = delete;

private:
    std::string m_path;
};

} // namespace

int main(int argc, char** argv)
{
    const PrivateDeviceRoot deviceRoot;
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

// TestMain.cpp: the main function of every test suite.
//
// A C++ program runs in the "C" locale until it calls setlocale, so the
// environment's LC_ALL would change nothing on its own. Applying it here lets
// the second ctest run of each suite (LC_ALL=de_DE.UTF-8, decimal comma)
// prove that no result depends on the host locale.
#include <clocale>
#include <cstdio>
#include <cstdlib>
#include <locale>

#include <gtest/gtest.h>

int main(int argc, char** argv)
{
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

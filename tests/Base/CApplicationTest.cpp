// The application object: command-line parameters, module path, main thread
// and exit code.
#include "QvLibC/Base/QvApplication.h"
#include "platform/Module.h"
#include "platform/Threads.h"
#include "tests/support/ScopedLibrary.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <cstdio>
#include <cstdlib>
#include <string>
#include <vector>

namespace {

// Checks the global application object: how a command line is split into parameters, and what its
// fields hold after start-up and after Terminate. Tests that touch GlobalApplication first create
// a ScopedLibrary, which brings the object up for the test's duration. Parse and Parameters turn
// the object's string list into plain vectors, so that whole results can be compared at once. The
// death test reads the arguments of a real process instead of a given line.
std::vector<std::string> Parameters(const CApplication& application)
{
    std::vector<std::string> parameters;
    for (int32_t i = 0; i < application.Count(); ++i) parameters.emplace_back(application.String(i).View());
    return parameters;
}

// Needs a running library. The list is emptied first, so the parameters of an earlier line cannot
// mix with the new ones.
std::vector<std::string> Parse(const char* line)
{
    GlobalApplication->SetCount(0);
    GlobalApplication->ParseCommandLineText(CStr(line));
    return Parameters(*GlobalApplication);
}

struct TokenRow {
    const char* name;
    const char* line;                        // Windows-1252
    std::vector<std::string> parameters;
};

// Quotes only switch the separators off and on and are dropped themselves, so text on both sides
// joins: ab"c d"ef is one parameter. An empty result is not stored. Some literals are split in two
// because a hex escape would otherwise take a following letter such as b or c as another digit.
const TokenRow kTokenRows[] = {
    {"two_spaces_between", "-lang  de", {"-lang", "de"}},
    {"quoted_path_with_space", "\"\\Storage Card\\My Charts\" -d", {"\\Storage Card\\My Charts", "-d"}},
    {"empty_pair_then_option", "\"\" -d", {"-d"}},
    {"only_spaces", "    ", {}},
    {"empty_line", "", {}},
    {"tab_and_control_bytes_separate", "a\tb\x01" "c\x1F" "d", {"a", "b", "c", "d"}},
    // Bytes 0x80-0xFF belong to the parameter ("München", a no-break space).
    {"high_byte_joins", "\\Karten\\M\xFCnchen -d", {"\\Karten\\M\xFCnchen", "-d"}},
    {"no_break_space_joins", "a\xA0" "b", {"a\xA0" "b"}},
    {"high_bytes_only", "\xE9\xFF\x80", {"\xE9\xFF\x80"}},
    {"delete_byte_joins", "a\x7F" "b", {"a\x7F" "b"}},
    {"quoted_run_joins_neighbours", "ab\"c d\"ef", {"abc def"}},
    {"empty_pair_inside_vanishes", "ab\"\"cd", {"abcd"}},
    {"empty_pair_before_text", "\"\"abc", {"abc"}},
    {"two_empty_pairs", "\"\"\"\" x", {"x"}},
    {"quoted_space_alone", "\" \"", {" "}},
    {"unterminated_quote_runs_to_end", "-exception \"\\Temp\\rtl1.tmp", {"-exception", "\\Temp\\rtl1.tmp"}},
    {"quote_at_end", "abc\"", {"abc"}},
    {"trailing_separators", "-v \t ", {"-v"}},
};

TEST(CApplication, CommandLineTokens)
{
    ScopedLibrary library;
    for (const TokenRow& row : kTokenRows) {
        SCOPED_TRACE(row.name);
        EXPECT_EQ(Parse(row.line), row.parameters);
    }
}

TEST(CApplication, NextCommandLineTokenAdvancesTheCursor)
{
    // The first token covers indices 2 and 3, so the cursor stops at 4, on the space. The returned
    // length leaves out the terminating zero.
    const char* line = "  ab \"c\"";
    const char* cursor = line;
    char output[16];
    EXPECT_EQ(NextCommandLineToken(output, cursor), 2);
    EXPECT_STREQ(output, "ab");
    EXPECT_EQ(cursor, line + 4);
    EXPECT_EQ(NextCommandLineToken(output, cursor), 1);
    EXPECT_STREQ(output, "c");
    EXPECT_EQ(*cursor, '\0');
}

// The platform joins the process's arguments into one line; the tokenizer
// must give every argument back (an empty one vanishes, as "" does).
TEST(CApplication, JoinedArgumentsComeBackWhole)
{
    ScopedLibrary library;
    const std::vector<std::string> arguments = {"-lang", "de", "/tmp/My Charts", "tab\there", "Caf\xC3\xA9", "", "-d"};
    const std::u16string line = platform::JoinCommandLine(arguments.data(), arguments.size());
    GlobalApplication->SetCount(0);
    // The joined line is UTF-16 and is converted to Windows-1252, so the two UTF-8 bytes of the
    // accented letter come back as the single byte E9. Seven arguments go in and six come out.
    GlobalApplication->ParseCommandLineText(CStr::FromWide(line.c_str()));
    EXPECT_EQ(Parameters(*GlobalApplication),
              (std::vector<std::string>{"-lang", "de", "/tmp/My Charts", "tab\there", "Caf\xE9", "-d"}));
}

TEST(CApplication, FieldsAfterConstruction)
{
    ScopedLibrary library;
    ASSERT_NE(GlobalApplication, nullptr);
    EXPECT_EQ(GlobalApplication->MainThreadId, platform::CurrentThreadId());
    EXPECT_EQ(GlobalApplication->ExitCode, 0);
    EXPECT_FALSE(GlobalApplication->ExitRequested);
    EXPECT_TRUE(GlobalApplication->OwnsObjects());
    // The test program lives outside the (temporary) device root: its host path.
    ASSERT_NE(GlobalApplication->ModulePath, nullptr);
    const std::string module(GlobalApplication->ModulePath->View());
    // Tied to the name of the test executable: renaming that target means changing this text.
    EXPECT_TRUE(module.ends_with("/QvBaseTests")) << module;
    EXPECT_EQ(module.front(), '/');
}

// The second call carries a different code, 0, which must neither replace the 5 nor withdraw the
// request to exit.
TEST(CApplication, FirstTerminateWins)
{
    ScopedLibrary library;
    GlobalApplication->Terminate(5);
    GlobalApplication->Terminate(0);
    EXPECT_TRUE(GlobalApplication->ExitRequested);
    EXPECT_EQ(GlobalApplication->ExitCode, 5);
}

// A death-test child in the "threadsafe" style is this program started again
// with its own arguments: the application must read them, without the
// program name.
TEST(CApplicationDeathTest, ParametersAreTheProcessArguments)
{
    GTEST_FLAG_SET(death_test_style, "threadsafe");
    // The child lists its parameters on the error stream, which the parent matches. It leaves
    // through _Exit, so neither the library's scope nor any exit handler runs. The expected filter
    // contains this test's own name, so the two must be renamed together.
    EXPECT_EXIT(
        {
            ScopedLibrary library;
            for (int32_t i = 0; i < GlobalApplication->Count(); ++i)
                std::fprintf(stderr, "parameter %d: %s\n", i, GlobalApplication->String(i).Text());
            std::fflush(stderr);
            std::_Exit(0);
        },
        testing::ExitedWithCode(0),
        testing::AllOf(testing::StartsWith("parameter 0: --gtest_"),     // an argument, not the program's path
                       testing::HasSubstr(": --gtest_filter=CApplicationDeathTest.ParametersAreTheProcessArguments\n"),
                       testing::HasSubstr(": --gtest_internal_run_death_test=")));
}

} // namespace

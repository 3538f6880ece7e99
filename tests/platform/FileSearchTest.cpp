// Find-first / find-next: the device's wildcard rule and the listing order.
#include "platform/FileSearch.h"

#include "platform/Files.h"
#include "tests/support/TempDeviceRoot.h"

#include <filesystem>
#include <vector>

#include <gtest/gtest.h>

using namespace platform;

// Calls MatchesMask on plain strings, so no device folder is needed. In star_backtracks the first
// dot of "a.b.c.trk" fits the mask's dot, but "b" then fails against "t", so the star has to grow
// until it covers "a.b.c". "*.*" also takes README, which has no dot at all, while "?" demands
// exactly one character.
TEST(FileSearch, MaskRule)
{
    struct Row {
        const char* name;
        const char* file;
        const char* mask;
        bool matches;
    };
    const Row rows[] = {
        {"star_all", "Track.trk", "*", true},
        {"star_dot_star_all", "README", "*.*", true},
        {"extension", "Chart.MXJ2", "*.mxj2", true},
        {"extension_other", "Chart.mxj", "*.mxj2", false},
        {"question_one_char", "COM1:", "COM?:", true},
        {"question_not_zero_chars", "COM:", "COM?:", false},
        {"device_star", "COM10:", "COM*:", true},
        {"device_star_other", "LPT1:", "COM*:", false},
        {"exact_other_case", "Track (1).trk", "TRACK (1).TRK", true},
        {"latin1_fold", "\xC4rger", "\xE4RGER", true},
        {"star_backtracks", "a.b.c.trk", "*.trk", true},
        {"two_stars", "Track 2024.trk", "T*20*.trk", true},
        {"star_needs_tail", "Track.trk.bak", "*.trk", false},
        {"empty_name", "", "*", true},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.name);
        EXPECT_EQ(MatchesMask(row.file, row.mask), row.matches);
    }
}

// The order expected is that of the raw host bytes: "A" (0x41), "S" (0x53), "b" (0x62). An order
// blind to case would put b.mxj2 before Set.mxj2. The folder matches the mask like any file and is
// told apart only by its attribute.
TEST(FileSearch, ListsMatchesInHostNameOrder)
{
    TempDeviceRoot root;
    root.MakeFile("Charts/b.mxj2", "bb");
    root.MakeFile("Charts/A.MXJ2", "a");
    root.MakeFile("Charts/notes.txt", "n");
    root.MakeFolder("Charts/Set.mxj2");
    FileSearch search;
    FindEntry entry;
    std::vector<std::string> names;
    // First already delivers a match in entry, so the body runs before Next is called.
    for (SystemError e = search.First("\\charts\\*.mxj2", entry); e == kErrorNone; e = search.Next(entry))
        names.push_back(entry.name + (entry.attributes & kFileAttributeDirectory ? "/" : ""));
    EXPECT_EQ(names, (std::vector<std::string>{"A.MXJ2", "Set.mxj2/", "b.mxj2"}));
    // The loop stops at any error, so this shows that the search ended because it ran out of
    // names, and that asking again gives the same answer.
    EXPECT_EQ(search.Next(entry), kErrorNoMoreFiles);
}

TEST(FileSearch, EntryCarriesSizeAndNeverDotEntries)
{
    TempDeviceRoot root;
    root.MakeFile("d/file.bin", "12345");
    FileSearch search;
    FindEntry entry;
    std::vector<std::string> names;
    for (SystemError e = search.First("\\d\\*", entry); e == kErrorNone; e = search.Next(entry))
        names.push_back(entry.name);
    EXPECT_EQ(names, std::vector<std::string>{"file.bin"});
    // A mask without wildcards looks up a single name, and the same search object can start over.
    ASSERT_EQ(search.First("\\D\\FILE.BIN", entry), kErrorNone);
    EXPECT_EQ(entry.size, 5);
    EXPECT_EQ(entry.attributes & kFileAttributeDirectory, 0u);
}

// An existing folder without a match and a missing folder give different errors.
TEST(FileSearch, Failures)
{
    TempDeviceRoot root;
    root.MakeFolder("empty");
    FileSearch search;
    FindEntry entry;
    EXPECT_EQ(search.First("\\empty\\*", entry), kErrorFileNotFound);
    EXPECT_EQ(search.First("\\missing\\*", entry), kErrorPathNotFound);
    EXPECT_EQ(search.First("\\empty\\..\\*", entry), kErrorInvalidName);
    EXPECT_EQ(search.First("\\*\\x", entry), kErrorInvalidName) << "wildcards only in the last part";
}

TEST(FileSearch, SymbolicLinksAreMarked)
{
    TempDeviceRoot root;
    root.MakeFolder("real");
    std::filesystem::create_directory_symlink(root.Host("real"), root.Host("link"));
    FileSearch search;
    FindEntry entry;
    ASSERT_EQ(search.First("\\link", entry), kErrorNone);
    // The link leads to a folder, so both bits must be set together.
    EXPECT_EQ(entry.attributes & (kFileAttributeDirectory | kFileAttributeReparsePoint),
              kFileAttributeDirectory | kFileAttributeReparsePoint);
    ASSERT_EQ(search.First("\\real", entry), kErrorNone);
    EXPECT_EQ(entry.attributes & kFileAttributeReparsePoint, 0u);
}

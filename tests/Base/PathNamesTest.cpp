// Path names of the device: extensions, folder and name parts, trailing
// backslashes and file-name cleaning, with ':' as a separator too.
#include "QvLibC/Base/QvPathNames.h"

#include <gtest/gtest.h>

namespace {

struct ExtRow {
    const char* name;
    const char* path;
    const char* extension;
    const char* result;
};

TEST(PathNames, ChangeFileExt)
{
    // A dot starts an extension only when it comes after the last backslash or colon. In
    // "\My.Folder\Track" and "x.y:z" the dot belongs to an earlier part, so the new extension is
    // appended and nothing is cut.
    const ExtRow rows[] = {
        {"replaces", "\\Tracks\\Track.trk", ".bak", "\\Tracks\\Track.bak"},
        {"dot_only_in_folder_appends", "\\My.Folder\\Track", ".trk", "\\My.Folder\\Track.trk"},
        {"empty_path_gives_extension", "", ".trk", ".trk"},
        {"empty_extension_drops", "a\\b.c", "", "a\\b"},
        {"last_dot_counts", "a.b.c", ".d", "a.b.d"},
        {"colon_ends_a_part", "COM1:", ".x", "COM1:.x"},
        {"dot_before_colon", "x.y:z", ".e", "x.y:z.e"},
    };
    for (const ExtRow& row : rows) {
        SCOPED_TRACE(row.name);
        EXPECT_EQ(ChangeFileExt(CStr(row.path), CStr(row.extension)), row.result);
    }
}

TEST(PathNames, FolderAndNameParts)
{
    EXPECT_EQ(ExtractFilePath(CStr("Track.trk")), "");
    EXPECT_EQ(ExtractFilePath(CStr("\\Storage Card\\Charts\\a.mxj2")), "\\Storage Card\\Charts\\");
    // The colon stays with the folder part just as a backslash does, so a bare device name is all
    // folder.
    EXPECT_EQ(ExtractFilePath(CStr("COM1:")), "COM1:");
    EXPECT_STREQ(ExtractFileNamePtr("\\a\\b.txt"), "b.txt");
    EXPECT_STREQ(ExtractFileNamePtr("dev:name"), "name");
    EXPECT_STREQ(ExtractFileNamePtr("plain"), "plain");
    // A path that ends in a separator has an empty name, not a null pointer.
    EXPECT_STREQ(ExtractFileNamePtr("folder\\"), "");
}

TEST(PathNames, TrailingBackslash)
{
    // Empty stays empty, since a lone backslash would turn "no folder" into the root.
    EXPECT_EQ(IncludeTrailingBackslash(CStr("")), "");
    EXPECT_EQ(IncludeTrailingBackslash(CStr("\\Tracks")), "\\Tracks\\");
    EXPECT_EQ(IncludeTrailingBackslash(CStr("\\Tracks\\")), "\\Tracks\\");
    EXPECT_EQ(ExcludeTrailingBackslash(CStr("\\Tracks\\")), "\\Tracks");
    EXPECT_EQ(ExcludeTrailingBackslash(CStr("\\Tracks")), "\\Tracks");
    EXPECT_EQ(ExcludeTrailingBackslash(CStr("")), "");
}

TEST(PathNames, MakeValidFileName)
{
    // Eight characters each become one underscore, so the length is kept. The colon is left alone.
    EXPECT_EQ(MakeValidFileName(CStr("a\"b*c/d<e>f?g\\h|i:j")), "a_b_c_d_e_f_g_h_i:j");
    EXPECT_EQ(MakeValidFileName(CStr("2007-06-15 12.00.00")), "2007-06-15 12.00.00");
}

} // namespace

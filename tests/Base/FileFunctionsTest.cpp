// Files and folders: the system error mapping, unique names, folder creation
// and the recursive file search.
#include "QvLibC/Base/QvFiles.h"

#include "QvLibC/Base/QvErrors.h"
#include "tests/support/TempDeviceRoot.h"

#include <filesystem>
#include <string>
#include <vector>

#include <gtest/gtest.h>

namespace {

// Copies the list into a vector, which GoogleTest can compare in one step, order and length
// included, and print in full on failure. An empty list gives an empty vector.
std::vector<std::string> Strings(const CStringList& list)
{
    std::vector<std::string> out;
    for (int32_t i = 0; i < list.Count(); ++i) out.emplace_back(list.String(i).View());
    return out;
}

} // namespace

// Covers three ways to a result: a system error with one fixed code, access denied (5), whose code
// follows the kind of access, and an unlisted error, which gives back the caller's default.
TEST(FileFunctions, ErrorCodeFromWin32)
{
    struct Row {
        const char* name;
        platform::SystemError system;
        // Comes back for unlisted errors, as 4 with 0x10008 and 18 with 0x10017 show. Many listed
        // rows pass 0, so a listing that went missing would show up as 0.
        int32_t defaultCode;
        // Decides the result for system error 5: Read gives 0x10004, Write 0x10005 and General
        // 0x10003.
        FileErrorKind kind;
        int32_t code;
    };
    const Row rows[] = {
        {"file_not_found", 2, ErrFileRead, FileErrorKind::Read, 0x10000},
        {"path_not_found", 3, ErrFileRead, FileErrorKind::Read, 0x15},
        {"access_read", 5, ErrFileRead, FileErrorKind::Read, 0x10004},
        {"access_write", 5, ErrFileRead, FileErrorKind::Write, 0x10005},
        {"access_general", 5, ErrFileRead, FileErrorKind::General, 0x10003},
        {"not_listed_4", 4, 0x10008, FileErrorKind::Read, 0x10008},
        {"no_memory", 8, 0, FileErrorKind::General, 0x6},
        {"write_protected", 19, 0, FileErrorKind::Write, 0x10006},
        {"not_ready", 21, 0, FileErrorKind::Read, 0x30006},
        {"sharing", 32, 0, FileErrorKind::Read, 0x10007},
        {"disk_full", 112, 0, FileErrorKind::Write, 0x20},
        {"invalid_name", 123, 0, FileErrorKind::General, 0x14},
        {"name_too_long", 206, 0, FileErrorKind::General, 0x1001B},
        {"pending", 997, 0, FileErrorKind::General, 0x28},
        {"no_association", 1155, 0, FileErrorKind::General, 0x10018},
        {"dde", 1156, 0, FileErrorKind::General, 0x46},
        {"library_not_found", 1157, 0, FileErrorKind::General, 0x10019},
        {"cancelled", 1223, 0, FileErrorKind::General, 0x2},
        {"aborted", 1235, 0, FileErrorKind::General, 0x2},
        {"no_more_files_not_listed", 18, 0x10017, FileErrorKind::General, 0x10017},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.name);
        EXPECT_EQ(ErrorCodeFromWin32(row.system, row.defaultCode, row.kind), row.code);
    }
}

// The candidates are tried in order: the plain name, then " (1)", " (2)" and so on, until no file
// has that name.
TEST(FileFunctions, MakeUniqueFileName)
{
    TempDeviceRoot root;
    root.MakeFile("Tracks/Track.trk", "");
    // Differs in case from the name that is asked for. It still counts as taken; otherwise the
    // result would be "Track (1).trk".
    root.MakeFile("Tracks/track (1).TRK", "");
    root.MakeFolder("Tracks/Track (2).trk/");
    EXPECT_EQ(MakeUniqueFileName("\\Tracks", "Track", ".trk"), "\\Tracks\\Track (2).trk")
        << "a folder of the name does not count; the folder text gets its backslash";
    // A folder that already ends in a backslash gets no second one, and a free name stays without
    // a number.
    EXPECT_EQ(MakeUniqueFileName("\\Tracks\\", "Route", ".trk"), "\\Tracks\\Route.trk");
}

TEST(FileFunctions, ForceDirectories)
{
    TempDeviceRoot root;
    // Starts at a value that is not the expected one, so ErrNone afterwards proves that the call
    // wrote it.
    int32_t error = -1;
    // None of the three folders exists yet, so one call has to make the whole chain, parents
    // first.
    ForceDirectories("\\Program Files\\Vaerlo 4R Mobile\\Tracks\\", error);
    EXPECT_EQ(error, ErrNone);
    EXPECT_TRUE(root.Exists("Program Files/Vaerlo 4R Mobile/Tracks"));
    // The same path in other case and without the closing backslash must be recognised as
    // existing.
    ForceDirectories("\\PROGRAM FILES\\vaerlo 4r mobile\\Tracks", error);
    EXPECT_EQ(error, ErrNone) << "an existing path: nothing to do";
    EXPECT_TRUE(DirectoryExists("\\program files\\VAERLO 4R MOBILE\\tracks\\"));
    root.MakeFile("Program Files/file", "");
    // "file" is a file, so it cannot serve as the parent of Sub.
    ForceDirectories("\\Program Files\\file\\Sub", error);
    EXPECT_EQ(error, ErrDirCreate) << "the first folder that cannot be made ends it";
    // The bar is not allowed in Windows names, so the path itself is at fault and the code differs
    // from that of a folder that cannot be made.
    ForceDirectories("\\Bad|Name\\Sub", error);
    EXPECT_EQ(error, ErrPathInvalid);
    EXPECT_FALSE(DirectoryExists("\\Program Files\\file"));
}

TEST(FileFunctions, FileExistsAndTimes)
{
    TempDeviceRoot root;
    root.MakeFile("Charts/a.mxj2", "x");
    root.MakeFolder("Charts/Set");
    EXPECT_TRUE(FileExists("\\charts\\A.MXJ2"));
    // A pattern is accepted as well and is true when a file matches it.
    EXPECT_TRUE(FileExists("\\Charts\\*.mxj2"));
    EXPECT_FALSE(FileExists("\\Charts\\Set")) << "a folder is no file";
    EXPECT_FALSE(FileExists("\\Charts\\b.mxj2"));
    EXPECT_FALSE(FileExists("\\Nowhere\\a.mxj2"));
    uint64_t time = 0;
    int32_t error = -1;
    FileGetTime("\\Charts\\a.mxj2", &time, error);
    EXPECT_EQ(error, ErrNone);
    // The file has just been made, so its exact time is unknown; the test can ask no more than
    // that one was stored.
    EXPECT_GT(time, 0u);
    FileGetTime("\\Charts\\b.mxj2", nullptr, error);
    EXPECT_EQ(error, ErrFileNotFound);
}

TEST(FileFunctions, CreateDeleteAndTemporaryFiles)
{
    TempDeviceRoot root;
    int32_t error = -1;
    // OpenExisting does not create, so a missing file gives the invalid handle together with the
    // reason in error.
    EXPECT_EQ(FileCreate("\\missing.bin", platform::kFileAccessRead, platform::kFileShareRead,
                         platform::FileDisposition::OpenExisting, platform::kFileAttributeNormal, error),
              INVALID_FILE_HANDLE);
    EXPECT_EQ(error, ErrFileNotFound);
    // Share mode 0 shuts out other users until the handle is closed; the next two steps, open and
    // delete, rely on that.
    const platform::FileHandle handle =
        FileCreate("\\new.bin", platform::kFileAccessWrite, 0, platform::FileDisposition::CreateNew,
                   platform::kFileAttributeNormal, error);
    // ASSERT and not EXPECT: without an open file the sharing checks below would mean nothing.
    ASSERT_NE(handle, INVALID_FILE_HANDLE);
    EXPECT_EQ(FileCreate("\\NEW.bin", platform::kFileAccessRead, platform::kFileShareRead,
                         platform::FileDisposition::OpenExisting, platform::kFileAttributeNormal, error),
              INVALID_FILE_HANDLE);
    EXPECT_EQ(error, ErrSharingViolation);
    FileDelete("\\new.bin", error);
    EXPECT_EQ(error, ErrSharingViolation);
    // Ends the exclusive use; the same delete that was refused before now succeeds.
    platform::FileClose(handle);
    FileDelete("\\new.bin", error);
    EXPECT_EQ(error, ErrNone);
    // The second delete finds nothing, which proves that the first one removed the file.
    FileDelete("\\new.bin", error);
    EXPECT_EQ(error, ErrFileNotFound);

    EXPECT_EQ(GetTempFolder(), "\\Temp\\");
    const CStr name = CreateTempFileName(GetTempFolder(), "rtl", error);
    EXPECT_EQ(error, ErrNone);
    // The temporary file is created along with its name, so the name is already taken when the
    // caller gets it.
    EXPECT_TRUE(FileExists(name));
    // "\Temp\" is 6 characters and "rtl" 3, which makes 9; the rest of the name varies and is left
    // out.
    EXPECT_EQ(name.Left(9), "\\Temp\\rtl");
    // Failure gives an empty name, and the code tells that the temporary file failed, not that the
    // path was missing.
    EXPECT_EQ(CreateTempFileName("\\NoFolder", "rtl", error), "");
    EXPECT_EQ(error, ErrTempFileCreate);
}

TEST(FileFunctions, FindFilesOrderAndRecursion)
{
    TempDeviceRoot root;
    root.MakeFile("Card/MXJ2 Charts/top.mxj2", "");
    root.MakeFile("Card/MXJ2 Charts/A Set/a1.mxj2", "");
    root.MakeFile("Card/MXJ2 Charts/A Set/notes.txt", "");
    root.MakeFile("Card/MXJ2 Charts/A Set/Inner/i.mxj2", "");
    root.MakeFile("Card/MXJ2 Charts/B Set/b1.mxj2", "");
    // Matches the pattern but is a folder, so it must appear in neither list.
    root.MakeFolder("Card/MXJ2 Charts/dir.mxj2");
    CStringList flat;
    FindFiles("\\Card\\MXJ2 Charts", "*.mxj2", false, flat);
    EXPECT_EQ(Strings(flat), std::vector<std::string>{"\\Card\\MXJ2 Charts\\top.mxj2"});
    CStringList all;
    FindFiles("\\Card\\MXJ2 Charts\\", "*.mxj2", true, all);
    // A Set is found before B Set, yet B Set is listed first. Within A Set the rule repeats: its
    // own a1.mxj2 comes before the content of Inner, and notes.txt drops out because of the
    // pattern.
    EXPECT_EQ(Strings(all), (std::vector<std::string>{
                                "\\Card\\MXJ2 Charts\\top.mxj2",
                                "\\Card\\MXJ2 Charts\\B Set\\b1.mxj2",
                                "\\Card\\MXJ2 Charts\\A Set\\a1.mxj2",
                                "\\Card\\MXJ2 Charts\\A Set\\Inner\\i.mxj2",
                            }))
        << "own files first, then subfolders from the last found to the first";
}

TEST(FileFunctions, FindFilesDoesNotFollowSymbolicLinks)
{
    TempDeviceRoot root;
    root.MakeFile("Card/Charts/c.mxj2", "");
    // A link back to its own parent: following it would never end.
    std::filesystem::create_directory_symlink(root.Host("Card"), root.Host("Card/Charts/loop"));
    CStringList all;
    FindFiles("\\Card", "*.mxj2", true, all);
    // The file appears once. A search through the link would add it again as
    // "\Card\Charts\loop\Charts\c.mxj2" and go on from there.
    EXPECT_EQ(Strings(all), std::vector<std::string>{"\\Card\\Charts\\c.mxj2"});
}

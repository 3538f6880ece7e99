// Device paths onto host paths: case folding, refusal of paths that leave the
// root, and the three answers (found, only the last part missing, a folder
// on the way missing).
#include "platform/DeviceRoot.h"

#include "platform/Files.h"
#include "tests/support/StoppedDeviceChangeClock.h"
#include "tests/support/TempDeviceRoot.h"

#include <cstdlib>
#include <filesystem>
#include <optional>

#include <gtest/gtest.h>

using namespace platform;

namespace {

// One lookup and its expected outcome. A host path can be expected with an error too: when only
// the last part is missing, the caller still gets the path at which it could be created.
struct ResolveRow {
    const char* name;
    const char* devicePath;         // Windows-1252 bytes
    SystemError error;
    const char* hostRelative;       // expected host path below the root; null: not checked
};

// Host tree: "Program Files/Vaerlo 4R Mobile/GUI/Menu.bmp", "Ärger/Öl.txt"
// (UTF-8 names), "Storage Card/" and a file "Track.trk".
constexpr ResolveRow kResolveRows[] = {
    {"exact_case", "\\Program Files\\Vaerlo 4R Mobile\\GUI\\Menu.bmp", kErrorNone,
     "Program Files/Vaerlo 4R Mobile/GUI/Menu.bmp"},
    {"other_case", "\\PROGRAM FILES\\vaerlo 4r mobile\\gui\\MENU.BMP", kErrorNone,
     "Program Files/Vaerlo 4R Mobile/GUI/Menu.bmp"},
    {"latin1_letters_fold", "\\\xC4RGER\\\xF6l.TXT", kErrorNone, "Ärger/Öl.txt"},
    {"forward_slashes", "/Program Files/Vaerlo 4R Mobile", kErrorNone, "Program Files/Vaerlo 4R Mobile"},
    {"no_leading_backslash", "Storage Card", kErrorNone, "Storage Card"},
    {"trailing_backslash", "\\Storage Card\\", kErrorNone, "Storage Card"},
    {"dot_parts_dropped", "\\.\\Storage Card\\.", kErrorNone, "Storage Card"},
    {"root", "\\", kErrorNone, ""},
    {"missing_leaf", "\\storage card\\New.trk", kErrorFileNotFound, "Storage Card/New.trk"},
    {"missing_folder", "\\Nowhere\\New.trk", kErrorPathNotFound, nullptr},
    {"file_as_folder", "\\Track.trk\\x", kErrorPathNotFound, nullptr},
    {"dot_dot_refused", "\\Storage Card\\..\\..\\etc\\passwd", kErrorInvalidName, nullptr},
    {"dot_dot_at_root", "..", kErrorInvalidName, nullptr},
    {"colon_refused", "\\COM1:", kErrorInvalidName, nullptr},
    {"wildcard_refused", "\\Storage Card\\*.mxj2", kErrorInvalidName, nullptr},
    {"control_byte_refused", "\\Track\x01.trk", kErrorInvalidName, nullptr},
};

} // namespace

// One tree serves all rows, since resolving changes nothing on the host. Folders that exist come
// back in the host's spelling and a missing last part in the caller's, so "\storage card\New.trk"
// gives "Storage Card/New.trk". Letters beyond ASCII fold as well: the byte F6 (ö) has to find the
// "Ö" of the UTF-8 name "Öl.txt".
TEST(DeviceRoot, ResolvesPartsWithoutRegardToCase)
{
    TempDeviceRoot root;
    root.MakeFile("Program Files/Vaerlo 4R Mobile/GUI/Menu.bmp", "BM");
    root.MakeFile("Ärger/Öl.txt", "x");
    root.MakeFolder("Storage Card");
    root.MakeFile("Track.trk", "t");
    for (const ResolveRow& row : kResolveRows) {
        SCOPED_TRACE(row.name);
        std::string host;
        EXPECT_EQ(ResolveDevicePath(row.devicePath, host), row.error);
        if (row.hostRelative != nullptr) {
            // An empty relative path stands for the root itself, which is compared with Path() and
            // not built by joining.
            const std::string expected = std::string(row.hostRelative).empty()
                                             ? root.Path()
                                             : root.Host(row.hostRelative);
            EXPECT_EQ(host, expected);
        }
    }
}

TEST(DeviceRoot, AZeroByteInsideThePathIsRefused)
{
    TempDeviceRoot root;
    std::string host;
    // The length is given because a plain C string would end at the zero byte: the lookup would
    // then see "\a" and report a missing file, not a refused name.
    EXPECT_EQ(ResolveDevicePath(std::string_view("\\a\0b", 4), host), kErrorInvalidName);
}

TEST(DeviceRoot, LengthLimits)
{
    TempDeviceRoot root;
    std::string host;
    // 255 characters are the longest part allowed. The name passes the check and is merely
    // missing, while one character more is refused for its length.
    EXPECT_EQ(ResolveDevicePath("\\" + std::string(255, 'a'), host), kErrorFileNotFound);
    EXPECT_EQ(ResolveDevicePath("\\" + std::string(256, 'a'), host), kErrorFileNameTooLong);
    // Each turn adds 10 characters, so the loop stops at exactly 260. No part is longer than 9,
    // which leaves the total length as the only ground for refusal; without that limit the missing
    // first folder would give kErrorPathNotFound.
    std::string deep;
    while (deep.size() < 260) deep += "\\abcdefghi";
    EXPECT_EQ(ResolveDevicePath(deep, host), kErrorFileNameTooLong);
}

// This needs a host file system that tells upper from lower case, or the two files would be one.
TEST(DeviceRoot, ExactHostNamePreferredOverOtherCase)
{
    TempDeviceRoot root;
    root.MakeFile("readme", "lower");
    root.MakeFile("README", "upper");
    std::string host;
    ASSERT_EQ(ResolveDevicePath("\\README", host), kErrorNone);
    EXPECT_EQ(host, root.Host("README"));
    // Neither host name matches "ReadMe" exactly, so the choice falls to byte order: 'R' (0x52)
    // comes before 'r' (0x72), whatever order the folder listing has.
    ASSERT_EQ(ResolveDevicePath("\\ReadMe", host), kErrorNone);
    EXPECT_EQ(host, root.Host("README")) << "first match in byte order of host names";
}

TEST(DeviceRoot, SetDeviceRootCreatesTheFolderAndAdvancesTheGeneration)
{
    TempDeviceRoot parent;
    const uint64_t before = DeviceRootGeneration();
    // Three folders are missing here and all have to be made. The slash at the end is dropped, so
    // paths joined to the root later do not get two.
    SetDeviceRoot(parent.Host("a/b/device/"));
    EXPECT_EQ(DeviceRoot(), parent.Host("a/b/device"));
    EXPECT_TRUE(parent.Exists("a/b/device"));
    // Only an advance is required, not a step of one, so callers may compare generations but not
    // count with them.
    EXPECT_GT(DeviceRootGeneration(), before);
}

TEST(DeviceRoot, DefaultFromTheEnvironment)
{
    struct Row {
        const char* name;
        const char* device;     // null: unset
        const char* dataHome;
        const char* expected;   // "<cwd>" stands for the current folder
    };
    // The first row sets both variables to show that the device variable wins. A relative path is
    // treated differently in the two: in VAERLO_DEVICE it is joined to the current folder, in
    // XDG_DATA_HOME it is ignored and the folder under HOME is used.
    const Row rows[] = {
        {"device_variable", "/srv/handheld/", "/data", "/srv/handheld"},
        {"relative_device_variable", "dev", nullptr, "<cwd>/dev"},
        {"xdg_data_home", nullptr, "/data", "/data/vaerlo4r/device"},
        {"relative_xdg_ignored", nullptr, "data", "/home/skipper/.local/share/vaerlo4r/device"},
        {"neither", nullptr, nullptr, "/home/skipper/.local/share/vaerlo4r/device"},
    };
    // The value is copied into a string because the pointer from getenv may no longer hold after
    // setenv or unsetenv. An empty optional keeps "unset" apart from "set but empty".
    const auto saved = [](const char* name) {
        const char* value = std::getenv(name);
        return value != nullptr ? std::optional<std::string>(value) : std::nullopt;
    };
    const std::optional<std::string> oldDevice = saved("VAERLO_DEVICE");
    const std::optional<std::string> oldData = saved("XDG_DATA_HOME");
    const std::optional<std::string> oldHome = saved("HOME");
    const auto put = [](const char* name, const char* value) {
        if (value != nullptr) setenv(name, value, 1);
        else unsetenv(name);
    };
    const std::string cwd = std::filesystem::current_path().string();
    // HOME is fixed for all rows, so the fallback does not depend on who runs the test.
    setenv("HOME", "/home/skipper", 1);
    for (const Row& row : rows) {
        SCOPED_TRACE(row.name);
        // Both variables are put for every row, null meaning unset, so nothing carries over from
        // the row before.
        put("VAERLO_DEVICE", row.device);
        put("XDG_DATA_HOME", row.dataHome);
        std::string expected = row.expected;
        // "<cwd>" is five characters long, so "<cwd>/dev" becomes the current folder followed by
        // "/dev".
        if (expected.rfind("<cwd>", 0) == 0) expected = cwd + expected.substr(5);
        EXPECT_EQ(DefaultDeviceRoot(), expected);
    }
    // The environment belongs to the whole process, so later tests would see these values if they
    // stayed. The loop uses EXPECT and not ASSERT, so a failed row still reaches these lines.
    put("VAERLO_DEVICE", oldDevice ? oldDevice->c_str() : nullptr);
    put("XDG_DATA_HOME", oldData ? oldData->c_str() : nullptr);
    put("HOME", oldHome ? oldHome->c_str() : nullptr);
}

namespace {

// A change made on the host after a path was resolved once, and what the
// same device path must give afterwards.
struct ChangeRow {
    const char* name;
    // A plain function pointer takes only lambdas without captures, so each change builds its host
    // paths from the root it is handed.
    void (*change)(const TempDeviceRoot& root);
    const char* devicePath;
    SystemError error;
    const char* hostRelative;       // expected host path below the root; null: not checked
};

namespace fs = std::filesystem;

// Host tree of every row: "Storage Card/MXJ2 Charts/Demo/Wadden.mxj2" and
// "readme" at the root; "\Storage Card\MXJ2 Charts\Demo\Wadden.mxj2" and
// "\README" resolved before the change.
const ChangeRow kChangeRows[] = {
    {"card_pulled",
     [](const TempDeviceRoot& root) { fs::rename(root.Host("Storage Card"), root.Path() + ".pulled-card"); },
     "\\Storage Card\\MXJ2 Charts\\Demo\\Wadden.mxj2", kErrorPathNotFound, nullptr},
    {"card_pulled_and_put_back",
     [](const TempDeviceRoot& root) {
         fs::rename(root.Host("Storage Card"), root.Path() + ".pulled-card");
         // The lookup below must see the card gone. With the clock stopped, the path kept from
         // before would otherwise still be given.
         StoppedDeviceChangeClock::LetOutsideChangesShow();
         std::string host;
         // This lookup makes "missing" the latest answer, so the row also shows that a failed
         // lookup does not outlive the return of the card.
         EXPECT_EQ(ResolveDevicePath("\\Storage Card\\MXJ2 Charts\\Demo\\Wadden.mxj2", host), kErrorPathNotFound);
         fs::rename(root.Path() + ".pulled-card", root.Host("Storage Card"));
     },
     "\\Storage Card\\MXJ2 Charts\\Demo\\Wadden.mxj2", kErrorNone, "Storage Card/MXJ2 Charts/Demo/Wadden.mxj2"},
    {"other_card_with_other_spelling",
     [](const TempDeviceRoot& root) {
         // The old card has to go first: a folder spelled exactly "Storage Card" would win over
         // "STORAGE CARD".
         fs::remove_all(root.Host("Storage Card"));
         // The other card is built under a name no lookup asks for and then renamed, so it appears
         // complete in one step, as an inserted card does.
         root.MakeFile("card-to-insert/MXJ2 CHARTS/demo/WADDEN.MXJ2", "other card");
         fs::rename(root.Host("card-to-insert"), root.Host("STORAGE CARD"));
     },
     "\\Storage Card\\MXJ2 Charts\\Demo\\Wadden.mxj2", kErrorNone, "STORAGE CARD/MXJ2 CHARTS/demo/WADDEN.MXJ2"},
    {"folder_renamed_old_name",
     [](const TempDeviceRoot& root) { fs::rename(root.Host("Storage Card/MXJ2 Charts"), root.Host("Storage Card/Old")); },
     "\\Storage Card\\MXJ2 Charts\\Demo\\Wadden.mxj2", kErrorPathNotFound, nullptr},
    {"folder_renamed_new_name",
     [](const TempDeviceRoot& root) { fs::rename(root.Host("Storage Card/MXJ2 Charts"), root.Host("Storage Card/Old")); },
     "\\Storage Card\\old\\demo\\wadden.mxj2", kErrorNone, "Storage Card/Old/Demo/Wadden.mxj2"},
    {"folder_deep_down_renamed",
     [](const TempDeviceRoot& root) {
         // Only the file's own parent changes its name. The card and the root keep theirs, so
         // looking at the upper folders alone would miss this change.
         fs::rename(root.Host("Storage Card/MXJ2 Charts/Demo"), root.Host("Storage Card/MXJ2 Charts/Gone"));
     },
     "\\Storage Card\\MXJ2 Charts\\Demo\\Wadden.mxj2", kErrorPathNotFound, nullptr},
    {"file_deleted",
     [](const TempDeviceRoot& root) { fs::remove(root.Host("Storage Card/MXJ2 Charts/Demo/Wadden.mxj2")); },
     "\\Storage Card\\MXJ2 Charts\\Demo\\Wadden.mxj2", kErrorFileNotFound,
     "Storage Card/MXJ2 Charts/Demo/Wadden.mxj2"},
    {"folder_replaced_by_a_file",
     [](const TempDeviceRoot& root) {
         // The folder is removed first because a file cannot take the name of a folder that
         // exists. The path then runs through a file, which counts as a missing folder.
         fs::remove_all(root.Host("Storage Card/MXJ2 Charts/Demo"));
         root.MakeFile("Storage Card/MXJ2 Charts/Demo", "a file now");
     },
     "\\Storage Card\\MXJ2 Charts\\Demo\\Wadden.mxj2", kErrorPathNotFound, nullptr},
    {"exact_name_appears",
     [](const TempDeviceRoot& root) { root.MakeFile("README", "exact"); },
     "\\README", kErrorNone, "README"},
    {"root_moved_away_and_back_empty",
     [](const TempDeviceRoot& root) {
         // The new root has the same path but is another folder, so whatever was kept about the
         // old one, or watches it, says nothing about the new one.
         fs::rename(root.Path(), root.Path() + ".old-root");
         fs::create_directory(root.Path());
         fs::remove_all(root.Path() + ".old-root");
     },
     "\\Storage Card\\MXJ2 Charts\\Demo\\Wadden.mxj2", kErrorPathNotFound, nullptr},
};

// Resolves the two paths of every row twice, so that the second answer
// comes from what was kept.
void ResolveTheRowsPathsTwice(const TempDeviceRoot& root)
{
    std::string host;
    for (int pass = 0; pass < 2; ++pass) {
        // A failed ASSERT leaves only this helper, not the test that called it; the row then goes
        // on with its change.
        ASSERT_EQ(ResolveDevicePath("\\Storage Card\\MXJ2 Charts\\Demo\\Wadden.mxj2", host), kErrorNone);
        EXPECT_EQ(host, root.Host("Storage Card/MXJ2 Charts/Demo/Wadden.mxj2"));
        ASSERT_EQ(ResolveDevicePath("\\README", host), kErrorNone);
        // No "README" exists yet, so the folded match "readme" is what gets kept. The row
        // "exact_name_appears" relies on this, as its new file has to displace that answer.
        EXPECT_EQ(host, root.Host("readme"));
    }
}

} // namespace

TEST(DeviceRoot, ResolvedPathsFollowChangesOnTheHost)
{
    // While this object lives, time moves for the lookups only through LetOutsideChangesShow, so
    // the result does not depend on how fast the test runs.
    const StoppedDeviceChangeClock clock;
    for (const ChangeRow& row : kChangeRows) {
        SCOPED_TRACE(row.name);
        // The changes rename and delete parts of the tree, so every row needs a root of its own.
        TempDeviceRoot root;
        root.MakeFile("Storage Card/MXJ2 Charts/Demo/Wadden.mxj2", "chart");
        root.MakeFile("readme", "folded");
        ResolveTheRowsPathsTwice(root);
        row.change(root);
        // Without this step the answer kept before the change could still stand, and the rows
        // would fail although the lookup works as intended.
        StoppedDeviceChangeClock::LetOutsideChangesShow();
        std::string host;
        EXPECT_EQ(ResolveDevicePath(row.devicePath, host), row.error);
        if (row.hostRelative != nullptr) {
            EXPECT_EQ(host, root.Host(row.hostRelative));
        }
        // The pulled card lies beside the root, not in it, so it is removed separately. Most rows
        // leave none, and the overload with an error code keeps a failure here from throwing.
        std::error_code ignored;
        fs::remove_all(root.Path() + ".pulled-card", ignored);
    }
}

TEST(DeviceRoot, AFileReplacedUnderAnotherSpellingIsFoundAfterwards)
{
    // An atomic replacement (a temporary file renamed over the old one),
    // here under another spelling, between two reads of the same path.
    const StoppedDeviceChangeClock clock;
    TempDeviceRoot root;
    root.MakeFile("Storage Card/Tracks/Track.trk", "old");
    std::string host;
    ASSERT_EQ(ResolveDevicePath("\\Storage Card\\Tracks\\Track.trk", host), kErrorNone);
    // The temporary file lies in the target folder, so the rename stays within one file system.
    root.MakeFile("Storage Card/Tracks/.Track.trk.new", "new");
    // On a host that tells case apart, this does not overwrite "Track.trk": both files exist until
    // the next line removes the old one. Left in place, it would win as the exact match.
    fs::rename(root.Host("Storage Card/Tracks/.Track.trk.new"), root.Host("Storage Card/Tracks/TRACK.TRK"));
    fs::remove(root.Host("Storage Card/Tracks/Track.trk"));
    StoppedDeviceChangeClock::LetOutsideChangesShow();
    ASSERT_EQ(ResolveDevicePath("\\Storage Card\\Tracks\\Track.trk", host), kErrorNone);
    EXPECT_EQ(host, root.Host("Storage Card/Tracks/TRACK.TRK"));
    EXPECT_EQ(root.ReadFile("Storage Card/Tracks/TRACK.TRK"), "new");
}

TEST(DeviceRoot, OutsideChangesAreLookedForOncePerIntervalNotAtEveryLookup)
{
    // Reading the watch's events is a call into the kernel, dearer than
    // decoding a tile: a kept answer stands until the interval has passed
    // or the storage card watch tells of a change.
    const StoppedDeviceChangeClock clock;
    TempDeviceRoot root;
    root.MakeFile("Storage Card/Charts/A.mxj2", "chart");
    std::string host;
    ASSERT_EQ(ResolveDevicePath("\\Storage Card\\Charts\\A.mxj2", host), kErrorNone);
    ASSERT_EQ(ResolveDevicePath("\\Storage Card\\Charts\\A.mxj2", host), kErrorNone);   // the events read once
    fs::rename(root.Host("Storage Card"), root.Path() + ".pulled-card");
    // The outdated answer is the expected one: the card is gone, but the clock has not moved, so
    // the events must not have been read again.
    EXPECT_EQ(ResolveDevicePath("\\Storage Card\\Charts\\A.mxj2", host), kErrorNone);
    StoppedDeviceChangeClock::LetOutsideChangesShow();
    EXPECT_EQ(ResolveDevicePath("\\Storage Card\\Charts\\A.mxj2", host), kErrorPathNotFound);

    fs::rename(root.Path() + ".pulled-card", root.Host("Storage Card"));
    // The clock has not moved since the card was put back, yet the path has to be found: the
    // answer "missing" is not held until the interval has passed, as a found path is.
    ASSERT_EQ(ResolveDevicePath("\\Storage Card\\Charts\\A.mxj2", host), kErrorNone);
    fs::rename(root.Host("Storage Card"), root.Path() + ".pulled-card");
    // This call takes the place of the passing interval: the very next lookup has to look again,
    // with the clock still stopped.
    NoticeOutsideDeviceChange();
    EXPECT_EQ(ResolveDevicePath("\\Storage Card\\Charts\\A.mxj2", host), kErrorPathNotFound);
    std::error_code ignored;
    fs::remove_all(root.Path() + ".pulled-card", ignored);
}

namespace {

// A change the program makes itself through the platform's file functions,
// and what the device path resolved before must give afterwards at once,
// the clock standing still.
struct OwnChangeRow {
    const char* name;
    // No root is passed, because these changes name device paths and go through the root in force.
    // The ASSERTs inside return from the lambda, which works because it returns void.
    void (*change)();
    const char* devicePath;
    SystemError error;
    const char* hostRelative;       // expected host path below the root; null: not checked
};

// Host tree of every row as in kChangeRows; both paths resolved before.
const OwnChangeRow kOwnChangeRows[] = {
    {"file_deleted", [] { ASSERT_EQ(DeleteFile("\\Storage Card\\MXJ2 Charts\\Demo\\Wadden.mxj2"), kErrorNone); },
     "\\Storage Card\\MXJ2 Charts\\Demo\\Wadden.mxj2", kErrorFileNotFound, "Storage Card/MXJ2 Charts/Demo/Wadden.mxj2"},
    {"card_moved",
     [] { ASSERT_EQ(MoveFile("\\Storage Card", "\\Other Card"), kErrorNone); },
     "\\Storage Card\\MXJ2 Charts\\Demo\\Wadden.mxj2", kErrorPathNotFound, nullptr},
    {"renamed_to_another_spelling", [] { ASSERT_EQ(MoveFile("\\README", "\\ReadMe"), kErrorNone); },
     "\\README", kErrorNone, "ReadMe"},
    {"folder_emptied_and_removed",
     [] {
         ASSERT_EQ(DeleteFile("\\Storage Card\\MXJ2 Charts\\Demo\\Wadden.mxj2"), kErrorNone);
         std::string host;
         // The folder is resolved again once it is empty, so that a fresh answer for the folder
         // itself is kept at the moment RemoveFolder has to make it invalid.
         ASSERT_EQ(ResolveDevicePath("\\Storage Card\\MXJ2 Charts\\Demo", host), kErrorNone);
         ASSERT_EQ(RemoveFolder("\\Storage Card\\MXJ2 Charts\\Demo"), kErrorNone);
     },
     "\\Storage Card\\MXJ2 Charts\\Demo", kErrorFileNotFound, "Storage Card/MXJ2 Charts/Demo"},
};

} // namespace

// The row that renames "\README" to "\ReadMe" has both names fold to the one host file "readme",
// so the move must not be refused because its target exists. Afterwards "\README" finds "ReadMe"
// by folding.
TEST(DeviceRoot, TheProgramsOwnChangesAreSeenAtOnce)
{
    const StoppedDeviceChangeClock clock;
    for (const OwnChangeRow& row : kOwnChangeRows) {
        SCOPED_TRACE(row.name);
        TempDeviceRoot root;
        root.MakeFile("Storage Card/MXJ2 Charts/Demo/Wadden.mxj2", "chart");
        root.MakeFile("readme", "folded");
        ResolveTheRowsPathsTwice(root);
        // No LetOutsideChangesShow follows, unlike in the test for outside changes. The right
        // answer can come only from the file functions making kept paths invalid themselves, so a
        // new function that changes the tree has to do the same.
        row.change();
        std::string host;
        EXPECT_EQ(ResolveDevicePath(row.devicePath, host), row.error);
        if (row.hostRelative != nullptr) {
            EXPECT_EQ(host, root.Host(row.hostRelative));
        }
    }
}

// The CE application manager stand-in's description: what it takes, and
// every way a package path could leave the installer's folder.
#include "desktop-installer/CeAppMgr/AppManagerIni.h"
#include "tests/support/TempFolder.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>

namespace {

// The installer's folder with one package description and a file outside.
class AppManagerFolder {
public:
    // Lays out a root with the installer's folder one level down, so outside.ini is a real file
    // that "../outside.ini" reaches from there, and link.ini is a name inside the folder that
    // leads to it. A refusal of either path therefore cannot be put down to a file that does not
    // exist.
    AppManagerFolder()
    {
        // The test compares accepted paths as text with ones built from this root, so links in the
        // temporary path are resolved first.
        m_root = std::filesystem::canonical(m_temp.OrAbort().Path()).string();
        m_folder = m_root + "/setup";
        // Creates the installer's folder on the way; it must come before the streams below, which
        // create files but no folders.
        std::filesystem::create_directories(m_folder + "/Vaerlo 4R Mobile/sub");
        std::ofstream(m_folder + "/Vaerlo 4R Mobile/package.ini") << "[Package]\n";
        std::ofstream(m_root + "/outside.ini") << "[Package]\n";
        std::filesystem::create_symlink(m_root + "/outside.ini", m_folder + "/link.ini");
    }
    AppManagerFolder(const AppManagerFolder&) = delete;
    AppManagerFolder& operator=(const AppManagerFolder&) = delete;

    const std::string& Folder() const { return m_folder; }

private:
    TempFolder m_temp{"appmgr"};
    std::string m_root;                     // the folder's canonical path
    std::string m_folder;
};

// The component's name doubles as the name of the section that describes it. cabFiles goes in as
// given, so a row controls its blanks, commas and separators.
std::string Describe(const std::string& cabFiles, const std::string& version = "1.0")
{
    return "[CEAppManager]\r\nVersion=" + version + "\r\nComponent=Vaerlo 4R Mobile\r\n\r\n[Vaerlo 4R Mobile]\r\n"
           "Description=Vaerlo 4R Mobile for the handheld\r\nCabFiles=" + cabFiles + "\r\n";
}

// The same package n times.
std::string PackageList(int count)
{
    std::string list;
    // Each name brings its own comma, so a count of 2 gives two names and a trailing comma; the
    // row of sixteen thus also needs the empty last item not to count as a package.
    for (int i = 0; i < count; ++i) list += "Vaerlo 4R Mobile/package.ini,";
    return list;
}

struct IniRow {
    const char* name;
    std::string text;
    bool accepted;
    std::string says = {};              // a refusal's problem holds this
};

} // namespace

TEST(AppManagerIni, TakesPackagesInsideItsFolderOnly)
{
    const AppManagerFolder folder;
    const std::string package = folder.Folder() + "/Vaerlo 4R Mobile/package.ini";
    // The absolute row names the very package that the first row accepts, so it is refused for its
    // form alone. Sixteen and seventeen stand on either side of the limit.
    const IniRow rows[] = {
        {"slash", Describe("Vaerlo 4R Mobile/package.ini"), true},
        {"backslash_and_blanks", Describe(" Vaerlo 4R Mobile\\package.ini , "), true},
        {"other_format", Describe("Vaerlo 4R Mobile/package.ini", "2.0"), false},
        {"no_component", "[CEAppManager]\nVersion=1.0\n", false},
        {"no_packages", Describe(""), false},
        {"missing_file", Describe("Vaerlo 4R Mobile/other.ini"), false,
         "CabFiles: \"Vaerlo 4R Mobile/other.ini\" is missing from " + folder.Folder()},
        {"a_folder", Describe("Vaerlo 4R Mobile/sub"), false, "\"Vaerlo 4R Mobile/sub\" is no package file inside"},
        {"absolute", Describe(package), false},
        {"dot_dot", Describe("Vaerlo 4R Mobile/../../outside.ini"), false},
        {"dot", Describe("./Vaerlo 4R Mobile/package.ini"), false},
        {"empty_part", Describe("Vaerlo 4R Mobile//package.ini"), false},
        {"link_out_of_the_folder", Describe("link.ini"), false},
        {"one_bad_of_two", Describe("Vaerlo 4R Mobile/package.ini,../outside.ini"), false},
        {"sixteen", Describe(PackageList(16)), true},
        {"seventeen", Describe(PackageList(17)), false},
    };
    for (const IniRow& row : rows) {
        SCOPED_TRACE(row.name);
        appmgr::AppManagerRequest request;
        std::string problem;
        EXPECT_EQ(appmgr::ParseAppManagerIni(row.text, folder.Folder(), request, problem), row.accepted) << problem;
        if (row.accepted) {
            EXPECT_EQ(request.component, "Vaerlo 4R Mobile");
            EXPECT_EQ(request.description, "Vaerlo 4R Mobile for the handheld");
            // Without this, an empty list would pass the loop below unchecked.
            EXPECT_FALSE(request.cabFiles.empty());
            for (const std::string& path : request.cabFiles) EXPECT_EQ(path, package);
        } else {
            EXPECT_FALSE(problem.empty());
            // Rows without a text of their own search for "", which is found at position 0, so
            // only the check for a non-empty problem counts for them.
            EXPECT_NE(problem.find(row.says), std::string::npos) << problem;
        }
    }
}

TEST(AppManagerIni, LoadsAFileAgainstItsOwnFolder)
{
    const AppManagerFolder folder;
    const std::string path = folder.Folder() + "/Vaerlo 4R Mobile.ini";
    // The temporary stream is closed at the end of this statement, so the description is on disk
    // before it is loaded.
    std::ofstream(path) << Describe("Vaerlo 4R Mobile/package.ini");
    appmgr::AppManagerRequest request;
    std::string problem;
    ASSERT_TRUE(appmgr::LoadAppManagerIni(path, request, problem)) << problem;
    ASSERT_EQ(request.cabFiles.size(), 1u);
    EXPECT_FALSE(appmgr::LoadAppManagerIni(folder.Folder() + "/absent.ini", request, problem));
    EXPECT_NE(problem.find("absent.ini"), std::string::npos);
}

// The module path as the device gives it, and the joined command line.
#include "platform/Module.h"
#include "tests/support/TempDeviceRoot.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

// Two tables drive most of the checks: one pairs a host file and a root with the path expected on
// the device, the other pairs an argument list with its joined line. Each loop names its row
// through SCOPED_TRACE, so a failure tells which case broke. Between them, one test asks for the
// running program's own path while a temporary device root stands.
struct ModuleRow {
    const char* name;
    const char* hostFile;           // UTF-8
    const char* root;
    std::u16string expected;
};

const ModuleRow kModuleRows[] = {
    {"inside_root", "/srv/device/Program Files/Vaerlo 4R Mobile/Vaerlo 4R Mobile", "/srv/device",
     u"\\Program Files\\Vaerlo 4R Mobile\\Vaerlo 4R Mobile"},
    {"inside_root_non_ascii", "/srv/device/Programme/Karte M\xC3\xBCnchen", "/srv/device",
     u"\\Programme\\Karte M\u00FCnchen"},
    {"outside_root", "/home/me/build/vaerlo", "/srv/device", u"/home/me/build/vaerlo"},
    // A sibling whose name starts with the root's name is not inside it.
    {"root_name_prefix", "/srv/device2/vaerlo", "/srv/device", u"/srv/device2/vaerlo"},
    {"root_itself", "/srv/device", "/srv/device", u"/srv/device"},
};

TEST(Module, ModulePathOfHostFile)
{
    for (const ModuleRow& row : kModuleRows) {
        SCOPED_TRACE(row.name);
        EXPECT_EQ(platform::ModulePathOfHostFile(row.hostFile, row.root), row.expected);
    }
}

TEST(Module, ModuleFileNameIsThisProgram)
{
    TempDeviceRoot device;                      // the program lies outside it: its host path
    const std::u16string path = platform::ModuleFileName();
    // A leading slash marks the host form; a path inside the root would begin with a backslash.
    EXPECT_TRUE(path.starts_with(u"/"));
    EXPECT_TRUE(path.ends_with(u"/platformTests"));
}

struct JoinRow {
    const char* name;
    std::vector<std::string> arguments;
    std::u16string line;
};

const JoinRow kJoinRows[] = {
    {"plain", {"-lang", "de"}, u"-lang de"},
    {"space_quoted", {"/tmp/My Charts", "-d"}, u"\"/tmp/My Charts\" -d"},
    {"control_byte_quoted", {"a\tb"}, u"\"a\tb\""},
    {"empty_quoted", {"", "x"}, u"\"\" x"},
    {"utf8_to_code_page", {"Caf\xC3\xA9"}, u"Caf\u00E9"},
    {"none", {}, u""},
};

TEST(Module, JoinCommandLine)
{
    for (const JoinRow& row : kJoinRows) {
        SCOPED_TRACE(row.name);
        // The row "none" passes a count of 0, and data() of an empty vector may be null, so the
        // pointer must not be read then.
        EXPECT_EQ(platform::JoinCommandLine(row.arguments.data(), row.arguments.size()), row.line);
    }
}

} // namespace

// CProgramInfo: copies of what the shell passes, and the GUID's two
// constant forms naming the same GUID.
#include "QvLibC/Base/QvProgramInfo.h"

#include "QvLibC/Base/QvVersionText.h"

#include <gtest/gtest.h>

#include <cstring>
#include <memory>

// Builds a CProgramInfo from the caller's strings, then overwrites those strings to see whether
// the object still holds the old text; a second test ties the GUID's text form to its binary form.
TEST(CProgramInfo, KeepsItsOwnCopies)
{
    CStr folder("\\Program Files\\Vaerlo 4R Mobile\\");
    CStr product("Vaerlo 4R Mobile");
    const DateTime date = 39875.0;                  // 2009-03-03
    auto info = std::make_unique<CProgramInfo>(kApplicationGuidText, product, 0x04000700u, folder,
                                               CStr("Vaerlo 4R Mobile"), date);
    // A field that merely referred to folder or product would read "changed" from here on.
    folder = "changed";
    product = "changed";
    EXPECT_EQ(info->ProgramFolder, "\\Program Files\\Vaerlo 4R Mobile\\");
    EXPECT_EQ(info->ProductName, "Vaerlo 4R Mobile");
    EXPECT_EQ(info->Title, "Vaerlo 4R Mobile");
    EXPECT_EQ(info->Version, 0x04000700u);
    EXPECT_EQ(info->ProgramDate, date);
    // Comparing raw memory covers each GUID field at once.
    EXPECT_EQ(std::memcmp(&info->ApplicationGuid, &kApplicationGuid, sizeof(GUID)), 0);
}

TEST(CProgramInfo, GuidTextIsTheGuid)
{
    EXPECT_EQ(GUIDToString(kApplicationGuid), kApplicationGuidText);
}

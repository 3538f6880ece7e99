// Whole small host files: the bound that tells a file too large without
// reading all of it, and the device's numbers for what cannot be read.
#include "platform/ReadHostFile.h"

#include "tests/support/TempDeviceRoot.h"

#include <gtest/gtest.h>

using namespace platform;

TEST(ReadHostFile, ReadsUpToTheBoundAndTellsALargerFileBySize)
{
    TempDeviceRoot root;
    constexpr std::size_t kMax = 100;
    struct Row {
        const char* name;
        std::size_t fileBytes;
        bool readWhole;
    };
    const Row rows[] = {
        {"empty", 0, true},
        {"small", 7, true},
        {"exactly_the_bound", kMax, true},
        {"one_past", kMax + 1, true},
        {"far_past", 1 << 20, false},       // stops soon after the bound
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.name);
        std::string contents(row.fileBytes, 'x');
        for (std::size_t i = 0; i < contents.size(); i += 7) contents[i] = static_cast<char>('a' + i % 26);
        root.MakeFile("f.txt", contents);
        std::string bytes = "stale";
        ASSERT_EQ(ReadHostFile(root.Host("f.txt"), kMax, bytes), kErrorNone);
        if (row.readWhole) {
            EXPECT_EQ(bytes, contents);
        } else {
            EXPECT_GT(bytes.size(), kMax);
            EXPECT_LT(bytes.size(), contents.size());
            EXPECT_EQ(bytes, contents.substr(0, bytes.size())) << "the head of the file";
        }
    }
}

TEST(ReadHostFile, WhatCannotBeReadGivesTheDevicesNumber)
{
    TempDeviceRoot root;
    root.MakeFolder("folder");
    std::string bytes;
    EXPECT_EQ(ReadHostFile(root.Host("missing.txt"), 10, bytes), kErrorFileNotFound);
    EXPECT_EQ(ReadHostFile(root.Host("folder"), 10, bytes), kErrorAccessDenied);
}

// Storage cards on a temporary device root: the profile's card folders that
// exist are the mounted cards, and a watch posts the shell's notification
// when a card folder appears or goes (other folders and files say nothing).
#include "platform/StorageCards.h"

#include "platform/DeviceProfile.h"
#include "platform/DeviceRoot.h"
#include "platform/MessageQueue.h"
#include "tests/support/StoppedDeviceChangeClock.h"
#include "tests/support/TempDeviceRoot.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <vector>

namespace {

using namespace platform;

constexpr const char* kClass = "StorageCardTestWindow";

intptr_t IgnoringProcedure(WindowHandle, uint32_t, uintptr_t, intptr_t)
{
    return 0;
}

class StorageCardsTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        DeviceProfile profile;
        profile.storageCards = {"Storage Card", "SD Card"};
        ASSERT_EQ(SaveDeviceProfile(profile), kErrorNone);
        RegisterWindowClass(kClass, 0, &IgnoringProcedure);
        WindowCreation creation;
        creation.className = kClass;
        m_window = CreateWindow(creation);
    }
    void TearDown() override
    {
        DestroyWindow(m_window);
        UnregisterWindowClass(kClass);
    }

    // The next notification posted to the window, as "+\name" or "-\name";
    // "none" when nothing came within the bound (the watch answers in
    // milliseconds; the bound only keeps a broken watch from hanging).
    std::string NextNotification()
    {
        Message message;
        if (!TakePostedMessage(message, 10000)) return "none";
        EXPECT_EQ(message.window, m_window);
        EXPECT_EQ(message.message, kMessageFileChange);
        FileChangeNotification notification;
        if (!TakeFileChangeNotification(message.lParam, notification)) return "not a notification";
        EXPECT_FALSE(TakeFileChangeNotification(message.lParam, notification)) << "freed when taken";
        const char* sign = notification.event == kFileChangeDriveAdded     ? "+"
                           : notification.event == kFileChangeDriveRemoved ? "-"
                                                                           : "?";
        return sign + notification.item;
    }

    TempDeviceRoot m_root;
    WindowHandle m_window = WindowHandle::None;
};

TEST_F(StorageCardsTest, MountedCardsAreTheProfilesFoldersThatExist)
{
    EXPECT_TRUE(MountedStorageCards().empty());
    m_root.MakeFolder("sd card");
    m_root.MakeFile("Storage Card", "a file is no card");
    m_root.MakeFolder("Program Files");
    EXPECT_EQ(MountedStorageCards(), std::vector<std::string>{"\\sd card"}) << "named as the host spells it";
}

TEST_F(StorageCardsTest, CardsComingAndGoingArePosted)
{
    auto watch = StorageCardWatch::Start(m_window, kMessageFileChange);
    ASSERT_NE(watch, nullptr);
    m_root.MakeFolder("Temp");                                        // not a card
    m_root.MakeFolder("incoming/MXJ2 Charts");
    std::filesystem::rename(m_root.Host("incoming"), m_root.Host("Storage Card"));
    EXPECT_EQ(NextNotification(), "+\\Storage Card");
    m_root.MakeFolder("SD CARD");
    EXPECT_EQ(NextNotification(), "+\\SD CARD");

    std::filesystem::rename(m_root.Host("Storage Card"), m_root.Host("pulled"));
    EXPECT_EQ(NextNotification(), "-\\Storage Card");
    std::filesystem::remove(m_root.Host("SD CARD"));
    EXPECT_EQ(NextNotification(), "-\\SD CARD");
    Message message;
    EXPECT_FALSE(TakePostedMessage(message, 0)) << "nothing for the other folders";
}

// Kept path resolutions look for outside changes only every few
// milliseconds; the watch has them looked for at once, so the window that
// hears of a pulled card no longer finds the card's files (the clock stands
// still: only the watch's word can make the change show).
TEST_F(StorageCardsTest, TheWindowThatHearsOfAPulledCardNoLongerFindsItsFiles)
{
    const StoppedDeviceChangeClock clock;
    m_root.MakeFile("Storage Card/MXJ2 Charts/a.mxj2", "chart");
    auto watch = StorageCardWatch::Start(m_window, kMessageFileChange);
    ASSERT_NE(watch, nullptr);
    std::string host;
    ASSERT_EQ(ResolveDevicePath("\\Storage Card\\MXJ2 Charts\\a.mxj2", host), kErrorNone);
    ASSERT_EQ(ResolveDevicePath("\\Storage Card\\MXJ2 Charts\\a.mxj2", host), kErrorNone);
    std::filesystem::rename(m_root.Host("Storage Card"), m_root.Host("pulled"));
    EXPECT_EQ(NextNotification(), "-\\Storage Card");
    EXPECT_EQ(ResolveDevicePath("\\Storage Card\\MXJ2 Charts\\a.mxj2", host), kErrorPathNotFound);
}

TEST_F(StorageCardsTest, NotificationsNotTakenGoWithTheWatch)
{
    auto watch = StorageCardWatch::Start(m_window, kMessageFileChange);
    ASSERT_NE(watch, nullptr);
    m_root.MakeFolder("Storage Card");
    Message message;
    ASSERT_TRUE(TakePostedMessage(message, 10000));
    watch.reset();
    FileChangeNotification notification;
    EXPECT_FALSE(TakeFileChangeNotification(message.lParam, notification));
    EXPECT_FALSE(TakeFileChangeNotification(0, notification));
}

} // namespace

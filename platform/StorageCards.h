// StorageCards.h: the handheld's storage cards, and the shell's notification
// when one is inserted or removed.
//
// A storage card is a top-level folder of the device root that the device
// profile names as a card (DeviceProfile.h, "Storage Card" by default). A
// card is inserted when its folder appears at the root and removed when it
// goes: create a card by moving a prepared folder into the root (a rename
// is one step, so the program never scans a half-copied card), pull it by
// moving or deleting the folder.
//
// The shell's notification: a watch (inotify on the device root, read by a
// thread of its own) posts `message` to a window for every card folder that
// appears or goes: wParam 0, lParam a notification number (never 0). The
// window's procedure takes the notification with TakeFileChangeNotification,
// which also frees it, as the device's shell frees its record. Notifications
// nobody takes are freed with the watch that made them.
//
// Texts are Windows-1252 device paths ("\Storage Card").
#pragma once

#include "platform/WindowHandle.h"

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

namespace platform {

// The shell's file-change message and the two events that concern cards.
constexpr uint32_t kMessageFileChange = 0x8101;
constexpr uint32_t kFileChangeDriveRemoved = 0x80;
constexpr uint32_t kFileChangeDriveAdded = 0x100;

struct FileChangeNotification {
    uint32_t event = 0;          // kFileChangeDrive...
    std::string item;            // the card's folder as a device path: "\Storage Card"
};

// The device paths ("\" + name) of the profile's cards whose folder is at
// the device root now, in the profile's order, each with the folder's name
// as the host spells it.
std::vector<std::string> MountedStorageCards();

class StorageCardWatch {
public:
    // Watches the current device root; null when the host refuses a watch.
    static std::unique_ptr<StorageCardWatch> Start(WindowHandle window, uint32_t message);
    // Stops the thread and frees the notifications not yet taken.
    ~StorageCardWatch();
    StorageCardWatch(const StorageCardWatch&) = delete;
    StorageCardWatch& operator=(const StorageCardWatch&) = delete;

    struct State;

private:
    explicit StorageCardWatch(std::unique_ptr<State> state);
    std::unique_ptr<State> m_state;
};

// Takes and frees the notification that lParam names; false for 0, an
// unknown number or one taken before.
bool TakeFileChangeNotification(intptr_t lParam, FileChangeNotification& notification);

} // namespace platform

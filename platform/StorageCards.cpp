// Sections: the cards present; the notification table; the watch thread.
#include "platform/StorageCards.h"

#include "platform/CodePage.h"
#include "platform/DeviceProfile.h"
#include "platform/DeviceRoot.h"
#include "platform/MessageQueue.h"

#include <poll.h>
#include <sys/eventfd.h>
#include <sys/inotify.h>
#include <sys/stat.h>
#include <unistd.h>

#include <array>
#include <cstring>
#include <map>
#include <mutex>
#include <string_view>
#include <thread>

namespace platform {

// ---- the cards present -------------------------------------------------------------

namespace {

bool IsHostFolder(const std::string& hostPath)
{
    struct stat info {};
    return ::stat(hostPath.c_str(), &info) == 0 && S_ISDIR(info.st_mode);
}

std::string_view LastPart(std::string_view hostPath)
{
    const size_t slash = hostPath.find_last_of('/');
    return slash == std::string_view::npos ? hostPath : hostPath.substr(slash + 1);
}

// The profile's card a root entry named `hostName` (UTF-8) stands for.
bool IsCardName(const std::vector<std::string>& cards, std::string_view hostName)
{
    const std::string name = Utf8ToCp1252(hostName);
    for (const std::string& card : cards) {
        if (DeviceNamesEqual(card, name)) return true;
    }
    return false;
}

} // namespace

std::vector<std::string> MountedStorageCards()
{
    std::vector<std::string> mounted;
    const std::string root = DeviceRoot();
    for (const std::string& card : LoadDeviceProfile().storageCards) {
        std::string hostPath;
        if (!FindHostEntry(root, card, hostPath) || !IsHostFolder(hostPath)) continue;
        // Appended, not "\\" + ...: g++ 12 at -O3 warns (-Wrestrict, wrongly)
        // on operator+ of a literal and a temporary.
        mounted.push_back(std::string("\\").append(Utf8ToCp1252(LastPart(hostPath))));
    }
    return mounted;
}

// ---- the notification table ------------------------------------------------------------

namespace {

struct Pending {
    FileChangeNotification notification;
    const StorageCardWatch::State* watch;
};

struct Table {
    std::mutex mutex;
    std::map<intptr_t, Pending> pending;
    intptr_t next = 1;
};

// Never destroyed: a watch thread may post while the process ends.
Table& TheTable()
{
    static Table* table = new Table();
    return *table;
}

intptr_t Store(FileChangeNotification notification, const StorageCardWatch::State* watch)
{
    Table& table = TheTable();
    std::lock_guard lock(table.mutex);
    const intptr_t number = table.next++;
    table.pending.emplace(number, Pending{std::move(notification), watch});
    return number;
}

void Forget(intptr_t number)
{
    Table& table = TheTable();
    std::lock_guard lock(table.mutex);
    table.pending.erase(number);
}

void ForgetAllOf(const StorageCardWatch::State* watch)
{
    Table& table = TheTable();
    std::lock_guard lock(table.mutex);
    std::erase_if(table.pending, [&](const auto& item) { return item.second.watch == watch; });
}

} // namespace

bool TakeFileChangeNotification(intptr_t lParam, FileChangeNotification& notification)
{
    Table& table = TheTable();
    std::lock_guard lock(table.mutex);
    const auto found = table.pending.find(lParam);
    if (found == table.pending.end()) return false;
    notification = std::move(found->second.notification);
    table.pending.erase(found);
    return true;
}

// ---- the watch thread --------------------------------------------------------------------

struct StorageCardWatch::State {
    ~State()
    {
        if (inotify >= 0) ::close(inotify);
        if (stop >= 0) ::close(stop);
    }

    WindowHandle window = WindowHandle::None;
    uint32_t message = 0;
    std::vector<std::string> cards;      // the profile's card names when the watch started
    int inotify = -1;
    int stop = -1;                       // an eventfd: written once to end the thread
    std::thread thread;

    void Post(uint32_t event, std::string_view hostName)
    {
        const intptr_t number = Store({event, std::string("\\").append(Utf8ToCp1252(hostName))}, this);
        if (!PostMessage(window, message, 0, number)) Forget(number);
    }

    // One inotify event: a folder of the root that is a card came or went.
    void Handle(uint32_t mask, std::string_view name)
    {
        if ((mask & IN_ISDIR) == 0 || name.empty() || !IsCardName(cards, name)) return;
        NoticeOutsideDeviceChange();        // before the window hears of it
        if ((mask & (IN_CREATE | IN_MOVED_TO)) != 0) Post(kFileChangeDriveAdded, name);
        if ((mask & (IN_DELETE | IN_MOVED_FROM)) != 0) Post(kFileChangeDriveRemoved, name);
    }

    // Events lie back to back, each a fixed part followed by `len` bytes
    // of its zero-padded name.
    void HandleAll(const char* bytes, size_t size)
    {
        for (size_t at = 0; at + sizeof(inotify_event) <= size;) {
            inotify_event event;
            std::memcpy(&event, bytes + at, sizeof event);
            const size_t end = at + sizeof event + event.len;
            if (end > size) return;
            const char* name = bytes + at + sizeof event;
            Handle(event.mask, std::string_view(name, ::strnlen(name, event.len)));
            at = end;
        }
    }

    void Run()
    {
        alignas(inotify_event) std::array<char, 4096> buffer{};
        pollfd waits[2] = {{inotify, POLLIN, 0}, {stop, POLLIN, 0}};
        for (;;) {
            if (::poll(waits, 2, -1) < 0) continue;      // EINTR
            if ((waits[1].revents & POLLIN) != 0) return;
            if ((waits[0].revents & POLLIN) == 0) continue;
            const ssize_t got = ::read(inotify, buffer.data(), buffer.size());
            if (got > 0) HandleAll(buffer.data(), size_t(got));
        }
    }
};

StorageCardWatch::StorageCardWatch(std::unique_ptr<State> state) : m_state(std::move(state)) {}

std::unique_ptr<StorageCardWatch> StorageCardWatch::Start(WindowHandle window, uint32_t message)
{
    auto state = std::make_unique<State>();
    state->window = window;
    state->message = message;
    state->cards = LoadDeviceProfile().storageCards;
    state->inotify = ::inotify_init1(IN_CLOEXEC | IN_NONBLOCK);
    state->stop = ::eventfd(0, EFD_CLOEXEC | EFD_NONBLOCK);
    if (state->inotify < 0 || state->stop < 0) return nullptr;
    const uint32_t events = IN_CREATE | IN_DELETE | IN_MOVED_TO | IN_MOVED_FROM | IN_ONLYDIR;
    if (::inotify_add_watch(state->inotify, DeviceRoot().c_str(), events) < 0) return nullptr;
    State* running = state.get();
    state->thread = std::thread([running] { running->Run(); });
    return std::unique_ptr<StorageCardWatch>(new StorageCardWatch(std::move(state)));
}

StorageCardWatch::~StorageCardWatch()
{
    const uint64_t one = 1;
    if (::write(m_state->stop, &one, sizeof one) < 0) {
        // An eventfd write fails only when its counter would overflow: the thread has been told.
    }
    m_state->thread.join();
    ForgetAllOf(m_state.get());
}

} // namespace platform

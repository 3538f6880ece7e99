// The device's named mutexes as lock files: one owner at a time, ownership
// gone with the owner's process (SIGKILL included), names private to each
// device root, the foreground request to the owner, and a runtime folder that
// is not ours refused.
#include "platform/SingleInstance.h"
#include "tests/support/ForegroundRequests.h"
#include "tests/support/ScopedRuntimeFolder.h"
#include "tests/support/TempDeviceRoot.h"

#include <gtest/gtest.h>

#include <condition_variable>
#include <csignal>
#include <cstdlib>
#include <filesystem>
#include <mutex>
#include <string>
#include <sys/wait.h>
#include <unistd.h>

namespace {

// Lets two handles, two device roots or two processes compete for the one name, and checks who
// gets it. The lock's place depends on the runtime folder and the device root, so both are set up
// before a mutex is created. Waits use a timeout of 0 and answer at once, so TimedOut means that
// someone else is the owner now.
const std::u16string kName = u"{5B3E8C27-9A41-4D6F-B21C-7E930A5DC468}4";

// unique_ptr does not call its deleter for null, so a handle from a failed create needs no special
// care.
struct MutexCloser {
    void operator()(platform::NamedMutex* mutex) const { platform::CloseNamedMutex(mutex); }
};
using MutexHandle = std::unique_ptr<platform::NamedMutex, MutexCloser>;

// Callers test the handle for null, not the error: when the name exists already, a usable handle
// comes back together with kErrorAlreadyExists.
MutexHandle Create(bool initialOwner, platform::SystemError& error)
{
    return MutexHandle(platform::CreateNamedMutex(kName, initialOwner, error));
}

TEST(NamedMutex, OneOwnerAtATimeAcrossHandles)
{
    ScopedRuntimeFolder runtime;
    TempDeviceRoot device;
    platform::SystemError error = 99;
    MutexHandle first = Create(true, error);
    ASSERT_NE(first, nullptr);
    EXPECT_EQ(platform::WaitForNamedMutex(first.get(), 0), platform::MutexWait::Acquired);   // owns it already

    // Asking for ownership has no effect when the mutex is owned already; the caller gets a handle
    // and has to wait for its turn. Both handles live in one process, so ownership belongs to the
    // handle, not to the process.
    MutexHandle second = Create(true, error);
    ASSERT_NE(second, nullptr);
    EXPECT_EQ(error, platform::kErrorAlreadyExists);
    EXPECT_EQ(platform::WaitForNamedMutex(second.get(), 0), platform::MutexWait::TimedOut);
    EXPECT_FALSE(platform::ReleaseNamedMutex(second.get()));                                // never owned

    // This succeeds, so the refused release through the second handle took nothing from the owner.
    // Releasing does not pass the mutex on: the second handle gets it by waiting again.
    EXPECT_TRUE(platform::ReleaseNamedMutex(first.get()));
    EXPECT_EQ(platform::WaitForNamedMutex(second.get(), 0), platform::MutexWait::Acquired);
    EXPECT_EQ(platform::WaitForNamedMutex(first.get(), 0), platform::MutexWait::TimedOut);
}

TEST(NamedMutex, EachDeviceRootHasItsOwnNames)
{
    ScopedRuntimeFolder runtime;
    TempDeviceRoot deviceA;
    platform::SystemError error = 0;
    MutexHandle onA = Create(true, error);
    // Read before the second root is made, because the path follows the root that is current at
    // the time of the call.
    const std::string pathOnA = platform::NamedMutexHostPath(kName);
    TempDeviceRoot deviceB;
    MutexHandle onB = Create(true, error);
    ASSERT_NE(onB, nullptr);
    EXPECT_EQ(platform::WaitForNamedMutex(onB.get(), 0), platform::MutexWait::Acquired);
    EXPECT_NE(platform::NamedMutexHostPath(kName), pathOnA);
}

TEST(NamedMutex, AKilledOwnerLeavesNoLockBehind)
{
    ScopedRuntimeFolder runtime;
    TempDeviceRoot device;
    // The pipe tells the parent when the child holds the mutex, so the test needs no sleep and no
    // guess about timing.
    int ready[2];
    ASSERT_EQ(pipe(ready), 0);
    const pid_t child = fork();
    ASSERT_GE(child, 0);
    if (child == 0) {
        platform::SystemError childError = 0;
        platform::NamedMutex* owned = platform::CreateNamedMutex(kName, true, childError);
        const char state = owned != nullptr && platform::WaitForNamedMutex(owned, 0) == platform::MutexWait::Acquired
                               ? 'y'
                               : 'n';
        if (write(ready[1], &state, 1) != 1) _exit(2);
        for (;;) pause();
    }
    // With the parent's copy of the write end closed, a child that dies early makes the read
    // return 0, and the test fails instead of hanging.
    close(ready[1]);
    char state = 0;
    ASSERT_EQ(read(ready[0], &state, 1), 1);
    close(ready[0]);
    ASSERT_EQ(state, 'y');

    platform::SystemError error = 0;
    MutexHandle waiting = Create(true, error);
    ASSERT_NE(waiting, nullptr);
    EXPECT_EQ(platform::WaitForNamedMutex(waiting.get(), 0), platform::MutexWait::TimedOut);

    kill(child, SIGKILL);
    int status = 0;
    // kill only sends the signal. Once waitpid returns, the child is gone and its lock with it, so
    // a wait of 0 is enough.
    ASSERT_EQ(waitpid(child, &status, 0), child);
    EXPECT_TRUE(WIFSIGNALED(status));
    EXPECT_EQ(platform::WaitForNamedMutex(waiting.get(), 0), platform::MutexWait::Acquired);
}

TEST(NamedMutex, ForegroundRequestReachesTheOwnerOnly)
{
    ScopedRuntimeFolder runtime;
    TempDeviceRoot device;
    EXPECT_FALSE(platform::RequestForegroundWindow(kName, "Vaerlo 4R Mobile"));     // nobody owns it

    ForegroundRequests requests;
    platform::SystemError error = 0;
    MutexHandle owner = Create(true, error);
    ASSERT_NE(owner, nullptr);
    EXPECT_TRUE(platform::RequestForegroundWindow(kName, "Vaerlo 4R Mobile"));
    EXPECT_EQ(requests.WaitFor(1).front(), "Vaerlo 4R Mobile");

    // The handle stays open, so the refusal below shows that a request needs an owner, not just an
    // existing mutex.
    platform::ReleaseNamedMutex(owner.get());
    EXPECT_FALSE(platform::RequestForegroundWindow(kName, "Vaerlo 4R Mobile"));
}

TEST(NamedMutex, RefusesARuntimeFolderThatIsNotOurOwn)
{
    TempDeviceRoot device;
    // Another user's link in place of our folder would let them choose where
    // our lock files go.
    const std::string runtime = device.Host("runtime");
    std::filesystem::create_directories(runtime);
    std::filesystem::create_directories(device.Host("elsewhere"));
    std::filesystem::create_directory_symlink(device.Host("elsewhere"), runtime + "/vaerlo4r");
    ScopedRuntimeFolder scoped;
    // Pointed there only after the link is in place, so the create call meets the link where it
    // expects its own folder.
    scoped.Point(runtime);
    platform::SystemError error = 0;
    EXPECT_EQ(platform::CreateNamedMutex(kName, true, error), nullptr);
    EXPECT_EQ(error, platform::kErrorAccessDenied);
}

} // namespace

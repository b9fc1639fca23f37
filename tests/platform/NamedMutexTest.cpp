/*
 * Checks that mutexes of one name act as a single lock across objects, threads and processes.
 * Ownership belongs to a thread, so contention is tested by waiting on a second thread, or by
 * running this test program again as a child that holds the lock until it is killed. The fixture
 * points TMP at a scratch folder, which keeps the lock files of one test from meeting those of
 * another. The child has to inherit that folder to compete for the same lock.
 */
#include <gtest/gtest.h>

#include <chrono>
#include <cstdlib>
#include <future>
#include <memory>
#include <thread>

#include "platform/NamedMutex.h"
#include "platform/SpecialFolders.h"
#include "platform/SysTime.h"
#include "tests/common/Scratch.h"

namespace {

// Runs Wait on another thread (which then owns the mutex when it succeeds,
// and gives it back before it ends).
DWORD WaitOnOtherThread(CMutex& mutex, DWORD timeoutMs)
{
    // The explicit launch policy forces a new thread; run on the caller's thread, the wait would
    // succeed by re-entry. get() returns after the unlock, so a successful wait leaves the mutex
    // free again.
    return std::async(std::launch::async, [&] {
               const DWORD result = mutex.Wait(timeoutMs);
               if (result == WAIT_OBJECT_0)
                   mutex.Unlock();
               return result;
           }).get();
}

// Lock files go to a private folder of each test.
class NamedMutexTest : public testing::Test {
protected:
    // Declared before m_tmp, whose initialiser needs the folder's path.
    ScratchFolder m_scratch;
    EnvOverride m_tmp{"TMP", m_scratch.Path()};
};

} // namespace

TEST_F(NamedMutexTest, ReentrantForItsOwnerAndExclusiveForOtherThreads)
{
    CMutex a(L"Dbg::Out&Indent");
    EXPECT_EQ(NO_ERROR, a.CreateResult());
    CMutex b(L"Dbg::Out&Indent");
    EXPECT_EQ(ERROR_ALREADY_EXISTS, b.CreateResult());

    ASSERT_TRUE(a.Lock());
    ASSERT_TRUE(a.Lock(0));
    // This is the third level, counted across both objects, so three unlocks through either of
    // them are needed below.
    ASSERT_TRUE(b.Lock(0)); // the same mutex, the same owner
    EXPECT_EQ(WAIT_TIMEOUT, WaitOnOtherThread(b, 30));
    DWORD error = 0;
    // The refused unlock takes no level away: the owner still has all three to give back.
    std::thread([&] { EXPECT_FALSE(b.Unlock(&error)); }).join();
    EXPECT_EQ(ERROR_NOT_OWNER, error);

    EXPECT_TRUE(b.Unlock());
    EXPECT_TRUE(a.Unlock());
    EXPECT_EQ(WAIT_TIMEOUT, WaitOnOtherThread(a, 30)); // one level still held
    EXPECT_TRUE(a.Unlock());
    EXPECT_FALSE(a.Unlock());
    EXPECT_EQ(WAIT_OBJECT_0, WaitOnOtherThread(b, 0));
}

TEST_F(NamedMutexTest, WaiterGetsTheMutexWhenTheOwnerUnlocks)
{
    CMutex mutex(L"::LogMessage");
    ASSERT_TRUE(mutex.Lock());
    auto waiter = std::async(std::launch::async, [&] { return WaitOnOtherThread(mutex, INFINITE); });
    // The timeout shows that the waiter is still blocked. Its own wait is infinite, so if the
    // unlock did not wake it, get() below would hang.
    EXPECT_EQ(std::future_status::timeout, waiter.wait_for(std::chrono::milliseconds(50)));
    EXPECT_TRUE(mutex.Unlock());
    EXPECT_EQ(WAIT_OBJECT_0, waiter.get());
}

TEST_F(NamedMutexTest, ThreadEndingAsOwnerAbandonsTheMutex)
{
    CMutex mutex(L"Dbg::Out&Indent");
    std::thread([&] {
        ASSERT_TRUE(mutex.Lock(0));
        ASSERT_TRUE(mutex.Lock(0));
    }).join();
    // WAIT_ABANDONED also grants ownership. The two levels of the ended thread are gone: one
    // unlock frees the mutex and the second fails.
    EXPECT_EQ(WAIT_ABANDONED, mutex.Wait(1000));
    EXPECT_TRUE(mutex.Unlock());
    EXPECT_FALSE(mutex.Unlock());
    EXPECT_EQ(WAIT_OBJECT_0, WaitOnOtherThread(mutex, 0));
}

TEST_F(NamedMutexTest, DistinctNamesAreDistinctMutexes)
{
    const std::wstring longName(300, L'x');
    struct Pair {
        std::wstring held, other;
    } const pairs[] = {
        {L"a:b", L"a_b"},
        {L"a:b", L"a%3Ab"},
        {L"c:/users/x/a.zip", L"c:/users/x/a_zip"},
        {L"Name", L"name"},
        {longName + L"1", longName + L"2"},
        {L"\u56f3\u9762", L"\u56f3"},
        {L"", L""}, // unnamed mutexes are private to their object
    };
    for (const auto& p : pairs) {
        CMutex held(p.held), other(p.other);
        // NO_ERROR while `held` exists shows that the second name did not open the first mutex.
        EXPECT_EQ(NO_ERROR, other.CreateResult());
        ASSERT_TRUE(held.Lock(0));
        EXPECT_EQ(WAIT_OBJECT_0, WaitOnOtherThread(other, 0));
        held.Unlock();
    }
    // Once every object of a name is gone, the name is made anew.
    CMutex again(L"a:b");
    EXPECT_EQ(NO_ERROR, again.CreateResult());
}

TEST_F(NamedMutexTest, FailsWithoutAPrivateTemporaryFolder)
{
    // A plain file takes the name of the per-user folder under TMP, so the folder cannot be made.
    // Waiting then reports failure at once instead of blocking.
    ASSERT_EQ(0, RunSh("echo x > \"$0/quelt-$(id -u)\"", {m_scratch.Path()}));
    CMutex mutex(L"::LogMessage");
    EXPECT_NE(NO_ERROR, mutex.CreateResult());
    EXPECT_EQ(WAIT_FAILED, mutex.Wait(0));
    EXPECT_FALSE(mutex.Unlock());
}

// Child side of the test below: holds the mutex named by QUELT_MUTEX_CHILD
// until it is killed. Run without that variable it does nothing.
TEST(NamedMutexChild, HoldsTheMutexUntilKilled)
{
    // A plain TEST, because the fixture would replace the TMP set by the parent and give the child
    // a lock of its own.
    const char* name = std::getenv("QUELT_MUTEX_CHILD");
    const char* ready = std::getenv("QUELT_MUTEX_READY");
    if (!name || !ready)
        return;
    // Widens byte by byte, which is right for ASCII names.
    const std::string n(name);
    CMutex mutex(std::wstring(n.begin(), n.end()));
    ASSERT_TRUE(mutex.Lock());
    // Written after the lock is taken, since the parent reads this file as proof that the mutex is
    // held.
    WriteSysFile(ready, "locked");
    for (;;)
        Sleep(1000);
}

TEST_F(NamedMutexTest, HeldByAnotherProcessMakesThisOneWaitUntilTheHolderDies)
{
    const std::string ready = m_scratch.Path() + "/ready";
    ChildProcess child;
    ASSERT_TRUE(child.Start(GetModuleFileNameW(), {L"--gtest_filter=NamedMutexChild.HoldsTheMutexUntilKilled"},
                            {L"QUELT_MUTEX_CHILD=UseGdiPlus::GP_Token",
                             L"QUELT_MUTEX_READY=" + std::wstring(ready.begin(), ready.end())}));
    // Allows 600 x 50 ms, about 30 seconds, for the child to start.
    for (int i = 0; i < 600 && !SysFileExists(ready); ++i) {
        ASSERT_FALSE(child.Wait(0)) << "the child ended early";
        Sleep(50);
    }
    ASSERT_TRUE(SysFileExists(ready));

    CMutex mutex(L"UseGdiPlus::GP_Token");
    EXPECT_EQ(ERROR_ALREADY_EXISTS, mutex.CreateResult());
    EXPECT_EQ(WAIT_TIMEOUT, mutex.Wait(0));
    EXPECT_EQ(WAIT_TIMEOUT, mutex.Wait(100));
    // Other names are free.
    CMutex other(L"UseGdiPlus::GP_Token2");
    EXPECT_EQ(NO_ERROR, other.CreateResult());
    EXPECT_TRUE(other.Lock(0));
    other.Unlock();

    child.Kill();
    // A holder killed with its process gives WAIT_OBJECT_0, not the WAIT_ABANDONED reported when a
    // thread of this process ends as owner.
    EXPECT_EQ(WAIT_OBJECT_0, mutex.Wait(10000));
    EXPECT_TRUE(mutex.Unlock());
}

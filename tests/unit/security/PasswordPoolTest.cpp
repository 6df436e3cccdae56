// The password pool: how many computations run at once, and whose turn a free slot is.
#include <gtest/gtest.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <future>
#include <memory>
#include <mutex>
#include <thread>
#include <vector>

#include "foundation/UtilString.h"
#include "security/PasswordPool.h"
#include "security/User.h"
#include "security/UtilPassword.h"
#include "support/PasswordSettings.h"

namespace molvex {
namespace {

using namespace std::chrono_literals;

// Waits (bounded) until the pool has that many waiters.
bool WaitForWaiters(const TPasswordPool& pool, size_t count) {
    for (int i = 0; i < 2000 && pool.Waiting() < count; ++i) std::this_thread::sleep_for(1ms);
    return pool.Waiting() == count;
}

// Many threads hashing at once never run more computations than the setting allows, and all finish.
TEST(PasswordPoolTest, AtMostThePasswordThreadsComputeAtOnce) {
    for (const int32_t threads : {1, 3}) {
        SCOPED_TRACE(threads);
        const test::TPasswordSettingsScope settings(20000, threads);
        std::atomic<int32_t> most{0};
        std::atomic<bool> done{false};
        // Watches the pool while the hashes run.
        std::thread watcher([&] {
            while (!done) {
                most = std::max(most.load(), PasswordPool().Active());
                std::this_thread::yield();
            }
        });
        std::vector<std::thread> hashing;
        std::atomic<int> verified{0};
        const TString hash = HashPassword(u"pw");
        for (int i = 0; i < 8; ++i)
            hashing.emplace_back([&] {
                const auto user = std::make_unique<TUser>();
                user->SetName(u"Anna");
                verified += VerifyPassword(u"pw", *user, hash);
            });
        for (std::thread& thread : hashing) thread.join();
        done = true;
        watcher.join();
        EXPECT_EQ(verified.load(), 8);
        EXPECT_GE(most.load(), 1);
        EXPECT_LE(most.load(), threads);
        EXPECT_EQ(PasswordPool().Active(), 0);
    }
}

// One client with many waiters keeps another client's waiter back by one computation at most:
// the free slot goes to the client that holds none.
TEST(PasswordPoolTest, AFreeSlotGoesToTheClientHoldingFewest) {
    const test::TPasswordSettingsScope settings(1000, 1);
    TPasswordPool pool;
    const TString busy = u"10.0.0.1", other = u"10.0.0.2";
    pool.Acquire(busy);
    std::mutex orderMutex;
    std::vector<TString> order;
    const auto wait = [&](const TString& client) {
        pool.Acquire(client);
        {
            std::lock_guard lock(orderMutex);
            order.push_back(client);
        }
        pool.Release(client);
    };
    std::vector<std::thread> waiters;
    for (int i = 0; i < 3; ++i) waiters.emplace_back(wait, busy);
    ASSERT_TRUE(WaitForWaiters(pool, 3));
    waiters.emplace_back(wait, other);
    ASSERT_TRUE(WaitForWaiters(pool, 4));

    pool.Release(busy);
    for (std::thread& thread : waiters) thread.join();
    ASSERT_EQ(order.size(), 4u);
    // The busy client held the slot when the other came; the other goes first, then the rest.
    EXPECT_EQ(order[0], other);
    EXPECT_EQ(std::count(order.begin(), order.end(), busy), 3);
    EXPECT_EQ(pool.Active(), 0);
}

// A client that has not been failing goes ahead of failing ones that came before it, even of
// those that hold no slot.
TEST(PasswordPoolTest, AClientThatHasNotBeenFailingGoesFirst) {
    const test::TPasswordSettingsScope settings(1000, 1);
    TPasswordPool pool;
    const TString busy = u"10.0.0.1", clean = u"10.0.0.9";
    pool.Acquire(busy);
    std::mutex orderMutex;
    std::vector<TString> order;
    const auto note = [&](const TString& client) {
        std::lock_guard lock(orderMutex);
        order.push_back(client);
    };
    std::vector<std::thread> waiters;
    const TString failing[] = {u"10.0.0.2", u"10.0.0.3"};
    const TString accounts[] = {u"DEMO\nANNA", u"DEMO\nBOB"};
    for (int i = 0; i < 2; ++i)
        waiters.emplace_back([&, i] {
            ASSERT_TRUE(pool.AcquireFailing(failing[i], accounts[i]));
            note(failing[i]);
            pool.ReleaseFailing(failing[i], accounts[i]);
        });
    ASSERT_TRUE(WaitForWaiters(pool, 2));
    waiters.emplace_back([&] {
        pool.Acquire(clean);
        note(clean);
        pool.Release(clean);
    });
    ASSERT_TRUE(WaitForWaiters(pool, 3));

    pool.Release(busy);
    for (std::thread& thread : waiters) thread.join();
    ASSERT_EQ(order.size(), 3u);
    EXPECT_EQ(order[0], clean);
    EXPECT_EQ(pool.Active(), 0);
}

// Failing clients have at most one logon per account under way and twice the slots in all; the
// ones past that are refused at once, and let in again once a place is free.
TEST(PasswordPoolTest, TheLogonsOfFailingClientsUnderWayAreBounded) {
    const test::TPasswordSettingsScope settings(1000, 1);
    TPasswordPool pool;
    pool.Acquire(u"10.0.0.1");
    const TString anna = u"DEMO\nANNA", bob = u"DEMO\nBOB", carl = u"DEMO\nCARL";
    std::vector<std::thread> waiters;
    for (const TString* account : {&anna, &bob})
        waiters.emplace_back([&pool, account] {
            EXPECT_TRUE(pool.AcquireFailing(u"10.0.0.2", *account));
            pool.ReleaseFailing(u"10.0.0.2", *account);
        });
    ASSERT_TRUE(WaitForWaiters(pool, 2));
    // Refused at once: one that waited would hold its thread until a slot came free.
    std::vector<std::future<bool>> past;
    for (const TString* account : {&anna, &carl})
        past.push_back(std::async(std::launch::async, [&pool, account] {
            const bool taken = pool.AcquireFailing(u"10.0.0.3", *account);
            if (taken) pool.ReleaseFailing(u"10.0.0.3", *account);
            return taken;
        }));
    for (std::future<bool>& attempt : past) EXPECT_EQ(attempt.wait_for(5s), std::future_status::ready);
    EXPECT_EQ(pool.Waiting(), 2u);

    pool.Release(u"10.0.0.1");
    for (std::future<bool>& attempt : past) EXPECT_FALSE(attempt.get());
    for (std::thread& thread : waiters) thread.join();
    ASSERT_TRUE(pool.AcquireFailing(u"10.0.0.3", anna));
    pool.ReleaseFailing(u"10.0.0.3", anna);
    EXPECT_EQ(pool.Active(), 0);
}

// A thread that holds a slot computes inside it without a second one, so a logon holding its slot
// across the check cannot wait for itself.
TEST(PasswordPoolTest, ASlotIsTakenOncePerThread) {
    const test::TPasswordSettingsScope settings(1000, 1);
    const TPasswordSlot outer(u"10.0.0.1");
    EXPECT_EQ(PasswordPool().Active(), 1);
    const TString hash = HashPassword(u"pw");
    EXPECT_EQ(PasswordPool().Active(), 1);
    EXPECT_TRUE(hash.starts_with(u"pbkdf2-sha512$1000$")) << StrToUtf8(hash);
}

}  // namespace
}  // namespace molvex

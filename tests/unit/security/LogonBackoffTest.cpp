// The back-off of failed logons, on a clock the test moves.
#include <gtest/gtest.h>

#include <chrono>
#include <memory>
#include <string>

#include "foundation/UtilString.h"
#include "security/LogonBackoff.h"
#include "security/User.h"
#include "security/UtilPassword.h"
#include "support/PasswordSettings.h"

namespace molvex {
namespace {

using namespace std::chrono_literals;

class LogonBackoffTest : public ::testing::Test {
protected:
    // The seconds a logon of the client to the account must wait; 0 when it is let in.
    int32_t Wait(const TString& client, const TString& account) const {
        int32_t seconds = -1;
        const bool admitted = Backoff.Admit(client, account, seconds);
        EXPECT_EQ(admitted, seconds == 0);
        return seconds;
    }

    TLogonBackoff::TClockTime Now{};
    TLogonBackoff Backoff{[this] { return Now; }, 4};
    const TString Anna = TLogonBackoff::Account(u"Demo", u"Anna");
    const TString Bob = TLogonBackoff::Account(u"Demo", u"Bob");
};

TEST_F(LogonBackoffTest, EachFailureDoublesTheDelayUpToThirtySeconds) {
    const int32_t delays[] = {1, 2, 4, 8, 16, 30, 30};
    for (const int32_t delay : delays) {
        SCOPED_TRACE(delay);
        EXPECT_EQ(Wait(u"10.0.0.1", Anna), 0);
        Backoff.Failed(u"10.0.0.1", Anna);
        EXPECT_EQ(Wait(u"10.0.0.1", Anna), delay);
        Now += std::chrono::seconds(delay) - 1ms;
        EXPECT_EQ(Wait(u"10.0.0.1", Anna), 1);
        Now += 1ms;
    }
    // A right password ends the back-off: the next failure waits one second again.
    Backoff.Succeeded(u"10.0.0.1", Anna);
    Backoff.Failed(u"10.0.0.1", Anna);
    EXPECT_EQ(Wait(u"10.0.0.1", Anna), 1);
    // So does a quarter of an hour without failure.
    Backoff.Failed(u"10.0.0.1", Anna);
    Now += TLogonBackoff::kForgetAfter;
    Backoff.Failed(u"10.0.0.1", Anna);
    EXPECT_EQ(Wait(u"10.0.0.1", Anna), 1);
}

// A failing address backs off for every account, and for the accounts it failed on also after a
// success with another one; an address that has not been failing is let in at once, so nobody can
// lock a user out by failing on purpose. Names of accounts compare without regard to case.
TEST_F(LogonBackoffTest, AFailingAddressHoldsBackOnlyItself) {
    Backoff.Failed(u"10.0.0.1", Anna);
    Backoff.Failed(u"10.0.0.1", Anna);
    EXPECT_EQ(Wait(u"10.0.0.1", Bob), 2);
    EXPECT_EQ(Wait(u"10.0.0.1", TLogonBackoff::Account(u" demo ", u"ANNA")), 2);
    EXPECT_EQ(Wait(u"10.0.0.2", Anna), 0);
    EXPECT_EQ(Wait(u"10.0.0.2", Bob), 0);
    // A success of another client ends nothing of this one's.
    Backoff.Succeeded(u"10.0.0.2", Anna);
    EXPECT_EQ(Wait(u"10.0.0.1", Anna), 2);
    // Its own success with another account ends the address's back-off, not the account's.
    Now += 2s;
    Backoff.Succeeded(u"10.0.0.1", Bob);
    Backoff.Failed(u"10.0.0.1", Anna);
    EXPECT_EQ(Wait(u"10.0.0.1", Bob), 1);
    EXPECT_EQ(Wait(u"10.0.0.1", Anna), 4);
}

// An address is failing from its first failure until a right logon of its own, or until the
// failure is forgotten; its wait having passed does not end it.
TEST_F(LogonBackoffTest, AnAddressIsFailingUntilItSucceedsOrIsForgotten) {
    EXPECT_FALSE(Backoff.Failing(u"10.0.0.1"));
    Backoff.Failed(u"10.0.0.1", Anna);
    Now += 1min;
    EXPECT_TRUE(Backoff.Failing(u"10.0.0.1"));
    EXPECT_FALSE(Backoff.Failing(u"10.0.0.2"));
    Backoff.Succeeded(u"10.0.0.1", Bob);
    EXPECT_FALSE(Backoff.Failing(u"10.0.0.1"));
    Backoff.Failed(u"10.0.0.2", Anna);
    Now += TLogonBackoff::kForgetAfter;
    EXPECT_FALSE(Backoff.Failing(u"10.0.0.2"));
}

// However many addresses and names fail, what is kept stays bounded, the stalest going first.
TEST_F(LogonBackoffTest, TheEntriesStayBounded) {
    for (int i = 0; i < 100; ++i) {
        Backoff.Failed(u"10.0.1." + IntToStr(i), TLogonBackoff::Account(u"Demo", u"User" + IntToStr(i)));
        Now += 1ms;
    }
    EXPECT_EQ(Backoff.Size(), 8u);
    EXPECT_EQ(Wait(u"10.0.1.99", Anna), 1);
    EXPECT_EQ(Wait(u"10.0.1.96", Anna), 1);
    EXPECT_EQ(Wait(u"10.0.1.95", Anna), 0);
}

// A logon refused by the back-off checks no password, whether it is right or not, and does not
// count as a failure; once the delay has passed, the right password gets in and ends the back-off.
TEST(LogonCheckTest, ALogonWithinTheDelayIsRefusedUnchecked) {
    const test::TPasswordSettingsScope settings;
    TLogonBackoff::TClockTime now{};
    auto backoff = std::make_shared<TLogonBackoff>([&now] { return now; });
    SetLogonBackoff(backoff);
    const auto user = std::make_unique<TUser>();
    user->SetName(u"Anna");
    user->SetPasswordHash(HashPassword(u"right"));
    const TString account = TLogonBackoff::Account(u"Demo", u"Anna");
    int32_t wait = -1;
    EXPECT_EQ(CheckClientLogon(user.get(), u"wrong", u"10.0.0.1", account, wait), TLogonCheck::lcWrong);
    EXPECT_EQ(CheckClientLogon(user.get(), u"right", u"10.0.0.1", account, wait), TLogonCheck::lcBackOff);
    EXPECT_EQ(wait, 1);
    EXPECT_EQ(CheckClientLogon(user.get(), u"wrong", u"10.0.0.1", account, wait), TLogonCheck::lcBackOff);
    EXPECT_EQ(wait, 1);

    now += 1s;
    EXPECT_EQ(CheckClientLogon(user.get(), u"right", u"10.0.0.1", account, wait), TLogonCheck::lcRight);
    EXPECT_EQ(wait, 0);
    EXPECT_EQ(backoff->Size(), 0u);
    SetLogonBackoff(nullptr);
}

// One wrong password a second from one address for a minute: every right logon from another
// address to the same account gets in meanwhile.
TEST(LogonCheckTest, AFailingAddressCannotLockTheAccountOut) {
    const test::TPasswordSettingsScope settings;
    TLogonBackoff::TClockTime now{};
    auto backoff = std::make_shared<TLogonBackoff>([&now] { return now; });
    SetLogonBackoff(backoff);
    const auto user = std::make_unique<TUser>();
    user->SetName(u"Admin");
    user->SetPasswordHash(HashPassword(u"right"));
    const TString account = TLogonBackoff::Account(u"Demo", u"Admin");
    int32_t wait = -1;
    int wrong = 0;
    for (int second = 0; second < 60; ++second) {
        SCOPED_TRACE(second);
        if (CheckClientLogon(user.get(), u"guess", u"203.0.113.9", account, wait) == TLogonCheck::lcWrong) ++wrong;
        EXPECT_EQ(CheckClientLogon(user.get(), u"right", u"127.0.0.1", account, wait), TLogonCheck::lcRight);
        now += 1s;
    }
    // The attacker's own address backs off: its guesses are checked a few times only.
    EXPECT_GT(wrong, 0);
    EXPECT_LT(wrong, 10);
    SetLogonBackoff(nullptr);
}

}  // namespace
}  // namespace molvex

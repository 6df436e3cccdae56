#include <gtest/gtest.h>

#include <memory>

#include "security/User.h"
#include "security/UtilPassword.h"

namespace molvex {
namespace {

// Digests computed outside the program (sha512sum) from the salted UTF-8 texts.
constexpr char16_t kSysInitialHash[] =
    u"b1d423792bd1b3645bb107a30f3977472659bdedbd635bb8d9bce21d0112f82d21fe9839c80599a37a0c1f6d8c4e5d78c31ed40b022d36225"
    u"f"
    u"1b1eebfd1e0738";
constexpr char16_t kSysTechInitialHash[] =
    u"aea67c69a93a652069a696734afdee4ea0e0bf60f159cdf017592c1cadee310021dcbb3b12e88f68fbd749ab82e49c9b7b7eb74de5feb27da"
    u"4336b9bf996045f";
// "1000Grün€1000"
constexpr char16_t kUser1000Hash[] =
    u"9cd386ec3fd1d6724a1201f47f30ff0a71ae19dbf6703d9397a6963b3712f6bb2db92ae1adb639eba36bb3d0fd09ec8a12652d24526ba80"
    u"74b309dc514d0cd92";
// "-1-1": an unnumbered object and the empty password.
constexpr char16_t kUnnumberedEmptyHash[] =
    u"699aed21719fa161b2ae2741a0a538ba1e16d11bc7c7fcc5efecf46c68a766f10979b1287881087a7b0fa7e3225fbaa72895129367f8405"
    u"0b41fb040175398c7";

std::unique_ptr<TUser> MakeUser(int32_t number, const char16_t* name) {
    auto user = std::make_unique<TUser>();
    user->SetNumber(number);
    user->SetName(name);
    return user;
}

bool IsLowerHex(const TString& text) {
    for (char16_t c : text)
        if (!((c >= u'0' && c <= u'9') || (c >= u'a' && c <= u'f'))) return false;
    return true;
}

TEST(Password, HashIsSaltedSha512InLowerCaseHex) {
    const auto user = MakeUser(1000, u"Anna");
    const TString hash = HashPassword(u"Grün€", *user);
    EXPECT_EQ(hash, kUser1000Hash);
    EXPECT_EQ(hash.size(), 128u);
    EXPECT_TRUE(IsLowerHex(hash));
    EXPECT_EQ(HashPassword(u"Grün€", *user), hash);

    TIdentifier unnumbered;
    EXPECT_EQ(HashPassword(u"", unnumbered), kUnnumberedEmptyHash);
}

TEST(Password, OrdinaryUsersAreSaltedByNumber) {
    const auto a = MakeUser(1000, u"Anna");
    const auto b = MakeUser(1001, u"Anna");
    EXPECT_NE(HashPassword(u"secret", *a), HashPassword(u"secret", *b));
    EXPECT_NE(HashPassword(u"secret", *a), HashPassword(u"Secret", *a));
}

TEST(Password, BuiltInNamesUseTheirOwnSaltsWhateverTheNumber) {
    for (const char16_t* name : {u"Sys", u" sys ", u"SYS"}) {
        for (int32_t number : {100, 5000}) {
            SCOPED_TRACE(number);
            EXPECT_EQ(HashPassword(kInitialBuiltInPassword, *MakeUser(number, name)), kSysInitialHash);
        }
    }
    EXPECT_EQ(HashPassword(kInitialBuiltInPassword, *MakeUser(101, u"systech")), kSysTechInitialHash);
    EXPECT_EQ(HashBuiltInPassword(false, kInitialBuiltInPassword), kSysInitialHash);
    EXPECT_EQ(HashBuiltInPassword(true, kInitialBuiltInPassword), kSysTechInitialHash);
    // Only the exact names count: "Sys2" is an ordinary user salted by its number.
    EXPECT_NE(HashPassword(kInitialBuiltInPassword, *MakeUser(100, u"Sys2")), kSysInitialHash);
}

TEST(Password, CheckPasswordAgainstTheStoredHash) {
    const auto user = MakeUser(1000, u"Anna");
    user->SetPasswordHash(HashPassword(u"right", *user));
    EXPECT_TRUE(CheckPassword(*user, u"right"));
    EXPECT_FALSE(CheckPassword(*user, u"Right"));
    EXPECT_FALSE(CheckPassword(*user, u""));

    // A hash of another length (a damaged file) never matches.
    user->SetPasswordHash(HashPassword(u"right", *user).substr(0, 64));
    EXPECT_FALSE(CheckPassword(*user, u"right"));
}

TEST(Password, DomainUsersAreRefusedButSysIsCheckedAgainstItsHash) {
    const auto domainUser = MakeUser(1000, u"Anna");
    domainUser->SetPasswordHash(HashPassword(u"right", *domainUser));
    domainUser->SetDomain(u"CORP");
    EXPECT_FALSE(CheckPassword(*domainUser, u"right"));

    const auto sys = MakeUser(100, u"Sys");
    sys->Options().Include(TIdentifierOption::ioSys);
    sys->SetPasswordHash(kSysInitialHash);
    sys->SetDomain(u"CORP");
    EXPECT_TRUE(CheckPassword(*sys, kInitialBuiltInPassword));
    EXPECT_FALSE(CheckPassword(*sys, u"wrong"));
}

}  // namespace
}  // namespace molvex

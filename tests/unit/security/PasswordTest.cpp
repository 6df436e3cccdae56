#include <gtest/gtest.h>

#include <memory>
#include <set>

#include "foundation/UtilString.h"
#include "security/User.h"
#include "security/UtilPassword.h"
#include "support/PasswordSettings.h"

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
// PBKDF2-HMAC-SHA512 of "Grün€" with the salt bytes 0..15 and 1,000 iterations, computed outside
// the program (Python's hashlib.pbkdf2_hmac).
constexpr char16_t kKnownPbkdf2Hash[] =
    u"pbkdf2-sha512$1000$AAECAwQFBgcICQoLDA0ODw==$"
    u"vm4oSJ+UJ5def96/ZbqiF3I2Hg96H4V34fsM97yp534RDbdVRbNEMGlro0lHUAbmixq0RTeKyba6kezxSle/pQ==";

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

// New hashes take few iterations here; the tests that need another count install their own.
class PasswordTest : public ::testing::Test {
protected:
    test::TPasswordSettingsScope Settings;
};

TEST_F(PasswordTest, NewHashesArePbkdf2WithARandomSaltAndTheirIterationCount) {
    const TString hash = HashPassword(u"Grün€");
    // "pbkdf2-sha512$1000$" + Base64 of 16 salt bytes (24) + "$" + Base64 of 64 hash bytes (88).
    ASSERT_TRUE(hash.starts_with(u"pbkdf2-sha512$1000$")) << StrToUtf8(hash);
    EXPECT_EQ(hash.size(), 19u + 24u + 1u + 88u) << StrToUtf8(hash);
    EXPECT_EQ(hash[19 + 24], u'$');
    EXPECT_FALSE(IsSha512PasswordHash(hash));

    // The same password never gives the same value twice: every hash has its own salt.
    std::set<TString> salts, hashes;
    for (int i = 0; i < 4; ++i) {
        const TString again = HashPassword(u"Grün€");
        salts.insert(again.substr(19, 24));
        hashes.insert(again.substr(19 + 25));
        EXPECT_TRUE(VerifyPassword(u"Grün€", TIdentifier(), again));
    }
    EXPECT_EQ(salts.size(), 4u);
    EXPECT_EQ(hashes.size(), 4u);

    // A value made elsewhere by the same standard verifies: the form is PBKDF2 as everyone has it.
    EXPECT_TRUE(VerifyPassword(u"Grün€", TIdentifier(), kKnownPbkdf2Hash));
    EXPECT_FALSE(VerifyPassword(u"Grün", TIdentifier(), kKnownPbkdf2Hash));
}

TEST_F(PasswordTest, AHashKeepsItsIterationCountWhenTheSettingChanges) {
    const TString made = HashPassword(u"secret");
    ASSERT_TRUE(made.starts_with(u"pbkdf2-sha512$1000$"));
    test::TPasswordSettingsScope later(2000);
    EXPECT_TRUE(HashPassword(u"secret").starts_with(u"pbkdf2-sha512$2000$"));
    EXPECT_TRUE(VerifyPassword(u"secret", TIdentifier(), made));
    EXPECT_FALSE(VerifyPassword(u"Secret", TIdentifier(), made));
    // The count is part of what is hashed: the same salt and hash under another count fail.
    TString other = made;
    other.replace(14, 4, u"2000");
    EXPECT_FALSE(VerifyPassword(u"secret", TIdentifier(), other));
    // Counts beyond the bound are clamped when hashing.
    EXPECT_TRUE(HashPassword(u"x", 0).starts_with(u"pbkdf2-sha512$1$"));
}

TEST_F(PasswordTest, DamagedValuesMatchNoPassword) {
    const TString good = HashPassword(u"p");
    const TString salt = good.substr(19, 24);
    const TString digest = good.substr(19 + 25);
    ASSERT_TRUE(VerifyPassword(u"p", TIdentifier(), good));
    const TString damaged[] = {
        u"",
        u"p",
        u"pbkdf2-sha256$1000$" + salt + u"$" + digest,
        u"PBKDF2-SHA512$1000$" + salt + u"$" + digest,
        u"pbkdf2-sha512$$" + salt + u"$" + digest,
        u"pbkdf2-sha512$0$" + salt + u"$" + digest,
        u"pbkdf2-sha512$-1000$" + salt + u"$" + digest,
        u"pbkdf2-sha512$ 1000$" + salt + u"$" + digest,
        u"pbkdf2-sha512$99999999$" + salt + u"$" + digest,
        u"pbkdf2-sha512$1000$$" + digest,
        u"pbkdf2-sha512$1000$" + salt + u"$",
        u"pbkdf2-sha512$1000$" + salt + u"$" + digest.substr(0, 84),
        u"pbkdf2-sha512$1000$" + salt + u"$" + digest + u"$",
        u"pbkdf2-sha512$1000$" + salt.substr(0, 20) + u" " + salt.substr(21) + u"$" + digest,
        u"pbkdf2-sha512$1000$" + salt + u"$" + u"=" + digest.substr(1),
        good.substr(0, good.size() - 1),
    };
    for (const TString& value : damaged) EXPECT_FALSE(VerifyPassword(u"p", TIdentifier(), value)) << StrToUtf8(value);
}

TEST_F(PasswordTest, OlderHashIsSaltedSha512InLowerCaseHex) {
    const auto user = MakeUser(1000, u"Anna");
    const TString hash = Sha512PasswordHash(u"Grün€", *user);
    EXPECT_EQ(hash, kUser1000Hash);
    EXPECT_TRUE(IsLowerHex(hash));
    EXPECT_TRUE(IsSha512PasswordHash(hash));
    EXPECT_TRUE(VerifyPassword(u"Grün€", *user, hash));
    EXPECT_FALSE(VerifyPassword(u"Grün€", *MakeUser(1001, u"Anna"), hash));
    // Only the lower-case form is the older form.
    EXPECT_FALSE(IsSha512PasswordHash(StrUpper(hash)));
    EXPECT_FALSE(VerifyPassword(u"Grün€", *user, StrUpper(hash)));

    TIdentifier unnumbered;
    EXPECT_EQ(Sha512PasswordHash(u"", unnumbered), kUnnumberedEmptyHash);
}

TEST_F(PasswordTest, OlderBuiltInHashesUseTheirOwnSaltsWhateverTheNumber) {
    for (const char16_t* name : {u"Sys", u" sys ", u"SYS"}) {
        for (int32_t number : {100, 5000}) {
            SCOPED_TRACE(number);
            EXPECT_EQ(Sha512PasswordHash(kInitialBuiltInPassword, *MakeUser(number, name)), kSysInitialHash);
        }
    }
    EXPECT_EQ(Sha512PasswordHash(kInitialBuiltInPassword, *MakeUser(101, u"systech")), kSysTechInitialHash);
    EXPECT_EQ(Sha512BuiltInPasswordHash(false, kInitialBuiltInPassword), kSysInitialHash);
    EXPECT_EQ(Sha512BuiltInPasswordHash(true, kInitialBuiltInPassword), kSysTechInitialHash);
    // Only the exact names count: "Sys2" is an ordinary user salted by its number.
    EXPECT_NE(Sha512PasswordHash(kInitialBuiltInPassword, *MakeUser(100, u"Sys2")), kSysInitialHash);

    EXPECT_TRUE(VerifyBuiltInPassword(false, kInitialBuiltInPassword, kSysInitialHash));
    EXPECT_FALSE(VerifyBuiltInPassword(true, kInitialBuiltInPassword, kSysInitialHash));
    EXPECT_TRUE(VerifyBuiltInPassword(true, u"tech", HashPassword(u"tech")));
    EXPECT_FALSE(VerifyBuiltInPassword(true, kInitialBuiltInPassword, HashPassword(u"tech")));
}

TEST_F(PasswordTest, CheckPasswordAcceptsBothForms) {
    const auto user = MakeUser(1000, u"Anna");
    for (const TString& stored : {HashPassword(u"right"), Sha512PasswordHash(u"right", *user)}) {
        SCOPED_TRACE(StrToUtf8(stored));
        user->SetPasswordHash(stored);
        EXPECT_TRUE(CheckPassword(*user, u"right"));
        EXPECT_FALSE(CheckPassword(*user, u"Right"));
        EXPECT_FALSE(CheckPassword(*user, u""));
        // A shortened value (a damaged file) never matches.
        user->SetPasswordHash(stored.substr(0, 64));
        EXPECT_FALSE(CheckPassword(*user, u"right"));
    }
}

TEST_F(PasswordTest, DomainUsersAreRefusedButSysIsCheckedAgainstItsHash) {
    // An unknown name is refused at a logon like a wrong password.
    EXPECT_FALSE(CheckLogonPassword(nullptr, u"right"));

    const auto domainUser = MakeUser(1000, u"Anna");
    domainUser->SetPasswordHash(HashPassword(u"right"));
    domainUser->SetDomain(u"CORP");
    EXPECT_FALSE(CheckPassword(*domainUser, u"right"));
    EXPECT_FALSE(CheckLogonPassword(domainUser.get(), u"right"));

    const auto sys = MakeUser(100, u"Sys");
    sys->Options().Include(TIdentifierOption::ioSys);
    sys->SetPasswordHash(kSysInitialHash);
    sys->SetDomain(u"CORP");
    EXPECT_TRUE(CheckPassword(*sys, kInitialBuiltInPassword));
    EXPECT_FALSE(CheckPassword(*sys, u"wrong"));
}

TEST_F(PasswordTest, AnOlderHashIsReplacedAtTheNextLogon) {
    const auto user = MakeUser(1000, u"Anna");
    const TString older = Sha512PasswordHash(u"right", *user);
    user->SetPasswordHash(older);
    // A wrong password changes nothing.
    EXPECT_FALSE(CheckLogonPassword(user.get(), u"wrong"));
    EXPECT_EQ(user->PasswordHash(), older);

    EXPECT_TRUE(CheckLogonPassword(user.get(), u"right"));
    const TString upgraded = user->PasswordHash();
    EXPECT_TRUE(upgraded.starts_with(u"pbkdf2-sha512$1000$")) << StrToUtf8(upgraded);
    EXPECT_TRUE(CheckPassword(*user, u"right"));
    EXPECT_FALSE(CheckPassword(*user, u"wrong"));
    // A hash of the new form stays as it is.
    EXPECT_TRUE(CheckLogonPassword(user.get(), u"right"));
    EXPECT_EQ(user->PasswordHash(), upgraded);

    // The built-in users' hashes live in the control file, which a logon does not write.
    const auto sysTech = MakeUser(101, u"SysTech");
    sysTech->Options().Include(TIdentifierOption::ioFixed);
    sysTech->SetPasswordHash(kSysTechInitialHash);
    EXPECT_TRUE(CheckLogonPassword(sysTech.get(), kInitialBuiltInPassword));
    EXPECT_EQ(sysTech->PasswordHash(), kSysTechInitialHash);
}

// Only the very hashes a control file without hash lines stands for count as the initial password:
// the same text set by an administrator is their choice.
TEST_F(PasswordTest, ABuiltInUserHasTheInitialPasswordOnlyWithTheHashItStandsFor) {
    using IO = TIdentifierOption;
    const auto sys = MakeUser(100, u"Sys");
    sys->Options() = {IO::ioAdmin, IO::ioFixed, IO::ioSys, IO::ioSysTech};
    const auto sysTech = MakeUser(101, u"SysTech");
    sysTech->Options() = {IO::ioFixed, IO::ioSysTech};
    const auto plain = MakeUser(1000, u"Sys");
    struct TCase {
        const char* Title;
        TUser* User;
        TString Hash;
        bool Initial;
    } cases[] = {
        {"Sys, initial", sys.get(), kSysInitialHash, true},
        {"SysTech, initial", sysTech.get(), kSysTechInitialHash, true},
        {"Sys with SysTech's initial hash", sys.get(), kSysTechInitialHash, false},
        {"Sys, the initial text set anew", sys.get(), HashPassword(kInitialBuiltInPassword), false},
        {"SysTech, another password", sysTech.get(), Sha512BuiltInPasswordHash(true, u"other"), false},
        {"a user that is not built in", plain.get(), kSysInitialHash, false},
    };
    for (const TCase& c : cases) {
        SCOPED_TRACE(c.Title);
        c.User->SetPasswordHash(c.Hash);
        EXPECT_EQ(HasInitialPassword(*c.User), c.Initial);
    }
}

TEST_F(PasswordTest, AReplacedHashIsNotOverwrittenByAnOlderLogon) {
    const auto user = MakeUser(1000, u"Anna");
    user->SetPasswordHash(u"first");
    EXPECT_FALSE(user->ReplacePasswordHash(u"other", u"second"));
    EXPECT_EQ(user->PasswordHash(), u"first");
    EXPECT_TRUE(user->ReplacePasswordHash(u"first", u"second"));
    EXPECT_EQ(user->PasswordHash(), u"second");
}

}  // namespace
}  // namespace molvex

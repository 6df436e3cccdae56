#include <gtest/gtest.h>

#include <chrono>
#include <filesystem>
#include <thread>

#include "unit/api/scripts/ScriptFixture.h"

namespace molvex {
namespace {

namespace fs = std::filesystem;
using test::TScriptFixture;
using V = TScriptValue;

// A file area with a.txt, a sub-directory with one file, a link to /etc, and secret.txt, which
// only Sys may use.
struct TAreaFixture : TScriptFixture {
    TAreaFixture() {
        WriteFile(Files / "a.txt", "alpha\r\n");
        fs::create_directories(Files / "sub");
        WriteFile(Files / "sub" / "b.txt", "beta");
        fs::create_symlink("/etc", Files / "etc");
        WriteFile(Files / "secret.txt", "secret");
        Database->FilePermissions().InsertFile(u"secret.txt", {&Database->Users().Sys()}, {});
    }
    bool Bool(TStringView name, std::vector<V> arguments) { return Call(name, std::move(arguments)).ToBoolean(); }
    TStringList Lines(int index) { return Scripter->Strings(index).Lines(); }
};

TEST(ScriptFiles, WorkInsideTheFileArea) {
    TAreaFixture f;
    EXPECT_TRUE(f.Bool(u"FileExists", {V(u"a.txt")}));
    EXPECT_TRUE(f.Bool(u"FileExists", {V(u"sub\\b.txt")}));
    EXPECT_FALSE(f.Bool(u"FileExists", {V(u"sub")}));
    EXPECT_TRUE(f.Bool(u"CopyFile", {V(u"a.txt"), V(u"a.txt")}));
    EXPECT_TRUE(f.Bool(u"CopyFile", {V(u"a.txt"), V(u"c.txt")}));
    EXPECT_FALSE(f.Bool(u"CopyFile", {V(u"sub/b.txt"), V(u"c.txt")}));
    EXPECT_EQ(f.ReadFile(f.Files / "c.txt"), "alpha\r\n");
    EXPECT_TRUE(f.Bool(u"CopyFile", {V(u"sub/b.txt"), V(u"c.txt"), V(true)}));
    EXPECT_EQ(f.ReadFile(f.Files / "c.txt"), "beta");
    EXPECT_FALSE(f.Bool(u"RenameFile", {V(u"c.txt"), V(u"a.txt")}));
    EXPECT_TRUE(f.Bool(u"RenameFile", {V(u"c.txt"), V(u"d.txt")}));
    EXPECT_TRUE(f.Bool(u"MoveFile", {V(u"d.txt"), V(u"sub/d.txt")}));
    EXPECT_FALSE(fs::exists(f.Files / "d.txt"));
    EXPECT_TRUE(f.Bool(u"CopyDirectory", {V(u"sub"), V(u"copy")}));
    EXPECT_EQ(f.ReadFile(f.Files / "copy" / "d.txt"), "beta");
    EXPECT_TRUE(f.Bool(u"DeleteFile", {V(u"copy/d.txt")}));
    EXPECT_FALSE(f.Bool(u"DeleteFile", {V(u"copy/d.txt")}));

    f.Strings(1, u"AddDirectory", {V(u"")});
    EXPECT_EQ(f.Lines(1), (TStringList{u"a.txt"}));
    f.Strings(1, u"AddDirectory", {V(u"sub"), V(u"*.txt"), V(true), V(false)});
    EXPECT_EQ(f.Lines(1), (TStringList{u"b.txt", u"d.txt"}));
    f.Strings(1, u"AddDirectory", {V(u"sub/"), V(u"b*"), V(false)});
    EXPECT_EQ(f.Lines(1), (TStringList{u"b.txt", u"d.txt", u"sub/b.txt"}));
    f.Strings(1, u"AddDirectory", {V(u"missing"), V(u"*"), V(true)});
    EXPECT_EQ(f.Lines(1), TStringList{});

    f.Strings(2, u"LoadFromFile", {V(u"a.txt")});
    EXPECT_EQ(f.Lines(2), TStringList{u"alpha"});
    f.Strings(2, u"Add", {V(u"omega")});
    f.Strings(2, u"SaveToFile", {V(u"sub/out.txt")});
    EXPECT_EQ(f.ReadFile(f.Files / "sub" / "out.txt"),
              "\xEF\xBB\xBF"
              "alpha\r\nomega\r\n");
    f.Strings(3, u"AddFromFile", {V(u"sub/out.txt"), V(u"utf8")});
    EXPECT_EQ(f.Lines(3), (TStringList{u"alpha", u"omega"}));
}

TEST(ScriptFiles, EscapesAreRefused) {
    TAreaFixture f;
    const fs::path outside = f.Directory / "outside.txt";
    const TString outsideName = Utf8ToStr(outside.string());
    const struct {
        const char* What;
        const char16_t* Function;
        std::vector<V> Arguments;
    } refused[] = {
        {"an absolute source", u"CopyFile", {V(u"/etc/passwd"), V(u"p.txt")}},
        {"an absolute destination", u"CopyFile", {V(u"a.txt"), V(outsideName)}},
        {"a way up", u"CopyFile", {V(u"../../../etc/passwd"), V(u"p.txt")}},
        {"a way up in the destination", u"MoveFile", {V(u"a.txt"), V(u"../outside.txt")}},
        {"a link out of the area", u"CopyFile", {V(u"etc/passwd"), V(u"p.txt")}},
        {"a file closed to the user", u"CopyFile", {V(u"secret.txt"), V(u"p.txt")}},
        {"a link out, tested", u"FileExists", {V(u"etc/passwd")}},
        {"a closed file, tested", u"FileExists", {V(u"secret.txt")}},
        {"a closed file, deleted", u"DeleteFile", {V(u"secret.txt")}},
        {"a closed file, renamed", u"RenameFile", {V(u"secret.txt"), V(u"open.txt")}},
        {"a link out, renamed", u"RenameFile", {V(u"etc/hostname"), V(u"h.txt")}},
        {"the area itself replaced", u"CopyDirectory", {V(u"sub"), V(u".")}},
        {"a link out, copied as a directory", u"CopyDirectory", {V(u"etc"), V(u"etc2")}},
        {"an absolute directory", u"CopyDirectory", {V(u"sub"), V(Utf8ToStr((f.Directory / "copy").string()))}},
    };
    for (const auto& c : refused) {
        SCOPED_TRACE(c.What);
        EXPECT_EQ(f.Call(c.Function, c.Arguments).Kind(), TScriptValueKind::svBoolean);
        EXPECT_FALSE(f.Call(c.Function, c.Arguments).ToBoolean());
    }
    EXPECT_FALSE(fs::exists(f.Files / "p.txt"));
    EXPECT_FALSE(fs::exists(outside));
    EXPECT_FALSE(fs::exists(f.Directory / "copy"));
    EXPECT_TRUE(fs::exists(f.Files / "secret.txt"));

    // A directory holding a closed file is neither copied nor replaced.
    fs::create_directories(f.Files / "closed");
    f.WriteFile(f.Files / "closed" / "x.txt", "x");
    f.Database->FilePermissions().InsertFile(u"closed/x.txt", {&f.Database->Users().Sys()}, {});
    EXPECT_FALSE(f.Bool(u"CopyDirectory", {V(u"closed"), V(u"open")}));
    EXPECT_FALSE(f.Bool(u"CopyDirectory", {V(u"sub"), V(u"closed")}));
    EXPECT_TRUE(fs::exists(f.Files / "closed" / "x.txt"));

    TScriptStrings& strings = f.Scripter->Strings(0);
    for (const char16_t* name : {u"/etc/passwd", u"../../../../etc/passwd", u"etc/passwd", u"secret.txt"}) {
        SCOPED_TRACE(StrToUtf8(name));
        strings.Add(u"before");
        f.Strings(0, u"LoadFromFile", {V(name)});
        EXPECT_EQ(strings.Count(), 0);
        f.Strings(0, u"AddFromFile", {V(name)});
        EXPECT_EQ(strings.Count(), 0);
    }
    strings.Add(u"x");
    f.Strings(0, u"SaveToFile", {V(outsideName)});
    f.Strings(0, u"SaveToFile", {V(u"../outside.txt")});
    f.Strings(0, u"SaveToFile", {V(u"secret.txt")});
    EXPECT_FALSE(fs::exists(outside));
    EXPECT_EQ(f.ReadFile(f.Files / "secret.txt"), "secret");

    strings.Add(u"kept?");
    f.Strings(0, u"AddDirectory", {V(u"/")});
    EXPECT_EQ(strings.Count(), 0);
    f.Strings(0, u"AddDirectory", {V(u"etc")});
    EXPECT_EQ(strings.Count(), 0);
    f.Strings(0, u"AddDirectory", {V(u"..")});
    EXPECT_EQ(strings.Count(), 0);
}

TEST(ScriptFiles, WithoutADatabaseNothingIsReached) {
    TScriptFixture f;
    f.WriteFile(f.Files / "a.txt", "a");
    f.Caller.ClearSession();
    EXPECT_FALSE(f.Call(u"FileExists", {V(u"a.txt")}).ToBoolean());
    EXPECT_EQ(f.Call(u"DatabaseVariable", {V(u"x")}).ToString(), u"");
}

TEST(ScriptPrograms, OnlyListedProgramsStart) {
    TScriptFixture f({u"/bin/echo", u"/bin/pwd", u"/bin/sleep"});
    const fs::path marker = f.Directory / "touched";
    const TString touch = u"-c \"touch " + Utf8ToStr(marker.string()) + u"\"";
    f.Call(u"Shell", {V(u"/bin/sh"), V(touch)});
    EXPECT_EQ(f.Call(u"ShellWait", {V(u"/bin/sh"), V(touch)}).ToString(), u"");
    EXPECT_EQ(f.Call(u"ShellWait", {V(u"echo"), V(u"x")}).ToString(), u"");  // by absolute path only
    EXPECT_EQ(f.Call(u"ShellWait", {V(u""), V(u"")}).ToString(), u"");
    std::this_thread::sleep_for(std::chrono::milliseconds(100));
    EXPECT_FALSE(fs::exists(marker));

    // Words are split, quotes group, nothing is expanded.
    EXPECT_EQ(f.Call(u"ShellWait", {V(u"/bin/echo"), V(u"a \"b  c\" $HOME *")}).ToString(), u"a b  c $HOME *\n");
    // The program runs in the file area, or in a directory of it.
    fs::create_directories(f.Files / "sub");
    EXPECT_EQ(f.Call(u"ShellWait", {V(u"/bin/pwd")}).ToString(), Utf8ToStr(f.Files.string()) + u"\n");
    EXPECT_EQ(f.Call(u"ShellWait", {V(u"/bin/pwd"), V(u""), V(u"sub")}).ToString(),
              Utf8ToStr((f.Files / "sub").string()) + u"\n");
    EXPECT_EQ(f.Call(u"ShellWait", {V(u"/bin/pwd"), V(u""), V(u"/tmp")}).ToString(), u"");

    // A halt ends the wait and the program.
    const auto start = std::chrono::steady_clock::now();
    std::thread halt([&] {
        std::this_thread::sleep_for(std::chrono::milliseconds(100));
        f.Scripter->Halt();
    });
    EXPECT_EQ(f.Call(u"ShellWait", {V(u"/bin/sleep"), V(u"30")}).ToString(), u"");
    halt.join();
    EXPECT_LT(std::chrono::steady_clock::now() - start, std::chrono::seconds(20));
}

}  // namespace
}  // namespace molvex

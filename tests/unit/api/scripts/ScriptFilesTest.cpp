/*
 * Runs the script library's file and program functions against a real temporary directory and real
 * processes, checking both the answers and what is left on disk. Global functions go through Call
 * and string list members through Strings, in the run the fixture has initialised for a user who
 * is no administrator. The file area is Files, one level below Directory, so targets "outside"
 * still lie in the temporary tree that the fixture's destructor removes. Steps within a test build
 * on the files earlier steps left, so their order matters. The process tests read /proc and need
 * Linux.
 */
#include <gtest/gtest.h>
#include <unistd.h>

#include <atomic>
#include <chrono>
#include <filesystem>
#include <fstream>
#include <string>
#include <thread>
#include <utility>
#include <vector>

#include "foundation/Lock.h"
#include "security/FilePermissionList.h"
#include "unit/api/scripts/ScriptFixture.h"

namespace molvex {
namespace {

namespace fs = std::filesystem;
using test::TScriptFixture;
using V = TScriptValue;

// A file area with a.txt, a sub-directory with one file, a link to /etc, and secret.txt, which
// only Sys may use.
struct TAreaFixture : TScriptFixture {
    // The base fixture has already created Files and started a run. These files are written
    // directly, not through the library, so no permission check applies while the area is set up.
    TAreaFixture() {
        WriteFile(Files / "a.txt", "alpha\r\n");
        fs::create_directories(Files / "sub");
        WriteFile(Files / "sub" / "b.txt", "beta");
        fs::create_symlink("/etc", Files / "etc");
        WriteFile(Files / "secret.txt", "secret");
        // Entries are keyed by the path relative to the area. The fixture's user is not Sys, which
        // is what closes the file to the runs below until a test makes the user an administrator.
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
    // Copying a file onto itself succeeds without the overwrite argument. The next copy is
    // compared with the original bytes, so a self-copy that emptied a.txt would show there.
    EXPECT_TRUE(f.Bool(u"CopyFile", {V(u"a.txt"), V(u"a.txt")}));
    EXPECT_TRUE(f.Bool(u"CopyFile", {V(u"a.txt"), V(u"c.txt")}));
    // Without a third argument an existing destination is refused, and c.txt must still hold the
    // bytes of a.txt. With true, as two lines down, it is replaced.
    EXPECT_FALSE(f.Bool(u"CopyFile", {V(u"sub/b.txt"), V(u"c.txt")}));
    EXPECT_EQ(f.ReadFile(f.Files / "c.txt"), "alpha\r\n");
    EXPECT_TRUE(f.Bool(u"CopyFile", {V(u"sub/b.txt"), V(u"c.txt"), V(true)}));
    EXPECT_EQ(f.ReadFile(f.Files / "c.txt"), "beta");
    EXPECT_FALSE(f.Bool(u"RenameFile", {V(u"c.txt"), V(u"a.txt")}));
    EXPECT_TRUE(f.Bool(u"RenameFile", {V(u"c.txt"), V(u"d.txt")}));
    EXPECT_TRUE(f.Bool(u"MoveFile", {V(u"d.txt"), V(u"sub/d.txt")}));
    EXPECT_FALSE(fs::exists(f.Files / "d.txt"));
    // By now sub holds b.txt and d.txt, the latter having travelled as c.txt, d.txt and sub/d.txt,
    // so the copy of the directory must contain it too.
    EXPECT_TRUE(f.Bool(u"CopyDirectory", {V(u"sub"), V(u"copy")}));
    EXPECT_EQ(f.ReadFile(f.Files / "copy" / "d.txt"), "beta");
    EXPECT_TRUE(f.Bool(u"DeleteFile", {V(u"copy/d.txt")}));
    EXPECT_FALSE(f.Bool(u"DeleteFile", {V(u"copy/d.txt")}));

    // An empty name means the area itself. Sub-directories and the link are not listed, and
    // secret.txt is left out because the user may not use it, which leaves a.txt alone.
    f.Strings(1, u"AddDirectory", {V(u"")});
    EXPECT_EQ(f.Lines(1), (TStringList{u"a.txt"}));
    // The third argument true empties the list first, so a.txt disappears. The fourth, false,
    // leaves the directory out of the names.
    f.Strings(1, u"AddDirectory", {V(u"sub"), V(u"*.txt"), V(true), V(false)});
    EXPECT_EQ(f.Lines(1), (TStringList{u"b.txt", u"d.txt"}));
    // With false as third argument the lines are appended, and without a fourth the names carry
    // their directory: b.txt, d.txt, then sub/b.txt.
    f.Strings(1, u"AddDirectory", {V(u"sub/"), V(u"b*"), V(false)});
    EXPECT_EQ(f.Lines(1), (TStringList{u"b.txt", u"d.txt", u"sub/b.txt"}));
    // A directory that does not exist adds nothing, but the list is still emptied as asked.
    f.Strings(1, u"AddDirectory", {V(u"missing"), V(u"*"), V(true)});
    EXPECT_EQ(f.Lines(1), TStringList{});

    f.Strings(2, u"LoadFromFile", {V(u"a.txt")});
    EXPECT_EQ(f.Lines(2), TStringList{u"alpha"});
    f.Strings(2, u"Add", {V(u"omega")});
    f.Strings(2, u"SaveToFile", {V(u"sub/out.txt")});
    // Saving puts a UTF-8 byte order mark in front and ends the last line with a break as well.
    // Loading below must drop the mark, or the first line would not equal "alpha".
    EXPECT_EQ(f.ReadFile(f.Files / "sub" / "out.txt"),
              "\xEF\xBB\xBF"
              "alpha\r\nomega\r\n");
    f.Strings(3, u"AddFromFile", {V(u"sub/out.txt"), V(u"utf8")});
    EXPECT_EQ(f.Lines(3), (TStringList{u"alpha", u"omega"}));
}

TEST(ScriptFiles, EscapesAreRefused) {
    TAreaFixture f;
    // This path is a sibling of Files, so the absolute name and "../outside.txt" mean the same
    // file, and one existence check covers both ways of naming it.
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
        // The kind is checked apart from the value, because a result of another kind might also
        // convert to false. A refusal is thus a plain boolean answer, not an error raised in the
        // script. The call is made twice, so a refusal must also leave things such that the second
        // is refused.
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
    // Replacing the directory would remove x.txt, which the user may not touch, so the restriction
    // on one file protects the whole folder as a destination.
    EXPECT_FALSE(f.Bool(u"CopyDirectory", {V(u"sub"), V(u"closed")}));
    EXPECT_TRUE(fs::exists(f.Files / "closed" / "x.txt"));

    // The list is reached through the current run, so this reference must not be used after
    // Scripter is replaced or reset.
    TScriptStrings& strings = f.Scripter->Strings(0);
    for (const char16_t* name : {u"/etc/passwd", u"../../../../etc/passwd", u"etc/passwd", u"secret.txt"}) {
        SCOPED_TRACE(StrToUtf8(name));
        // A line is put in first to show that a refused LoadFromFile still empties the list; a
        // script never goes on with old lines as if they came from the file.
        strings.Add(u"before");
        f.Strings(0, u"LoadFromFile", {V(name)});
        EXPECT_EQ(strings.Count(), 0);
        f.Strings(0, u"AddFromFile", {V(name)});
        EXPECT_EQ(strings.Count(), 0);
    }
    // Gives the list something to write, so that a save that went through would leave a visible
    // file or change secret.txt.
    strings.Add(u"x");
    f.Strings(0, u"SaveToFile", {V(outsideName)});
    f.Strings(0, u"SaveToFile", {V(u"../outside.txt")});
    f.Strings(0, u"SaveToFile", {V(u"secret.txt")});
    EXPECT_FALSE(fs::exists(outside));
    EXPECT_EQ(f.ReadFile(f.Files / "secret.txt"), "secret");

    // The added line shows that a refused AddDirectory empties the list too. The two calls after
    // it start from an empty list and show that nothing is added.
    strings.Add(u"kept?");
    f.Strings(0, u"AddDirectory", {V(u"/")});
    EXPECT_EQ(strings.Count(), 0);
    f.Strings(0, u"AddDirectory", {V(u"etc")});
    EXPECT_EQ(strings.Count(), 0);
    f.Strings(0, u"AddDirectory", {V(u"..")});
    EXPECT_EQ(strings.Count(), 0);
}

// A run's renames, moves and deletions keep the file permissions in step as the file commands do:
// a folder takes the entries of its files along, and a deleted file leaves no entry behind.
TEST(ScriptFiles, RenamesMovesAndDeletionsKeepThePermissionsInStep) {
    TAreaFixture f;
    TFilePermissionList& permissions = f.Database->FilePermissions();
    fs::create_directories(f.Files / "closed");
    f.WriteFile(f.Files / "closed" / "x.txt", "x");
    permissions.InsertFile(u"closed/x.txt", {&f.Database->Users().Sys()}, {});
    EXPECT_TRUE(f.Bool(u"RenameFile", {V(u"closed"), V(u"open")}));
    EXPECT_EQ(permissions.FindFilePermission(u"closed/x.txt"), nullptr);
    // The restriction has to follow the file to its new name; otherwise renaming the folder would
    // open x.txt to this user. The load below checks the same through the library.
    EXPECT_FALSE(permissions.HasPermission(f.User.get(), u"open/x.txt"));
    f.Strings(0, u"LoadFromFile", {V(u"open/x.txt")});
    EXPECT_EQ(f.Lines(0), TStringList{});

    // Under a lock the thread holds for reading only, the write the permissions need is refused.
    {
        // The inner block releases the read lock before the later steps, which change permissions
        // and need the lock for writing.
        const TLockScope read(f.Database->Lock, false);
        EXPECT_FALSE(f.Bool(u"RenameFile", {V(u"a.txt"), V(u"b.txt")}));
        EXPECT_FALSE(f.Bool(u"DeleteFile", {V(u"a.txt")}));
    }
    // The file is still there, so the refusal came without the rename or the deletion having
    // reached the disk.
    EXPECT_TRUE(fs::exists(f.Files / "a.txt"));

    // An administrator's run may touch the restricted file; its entry goes where the file goes.
    f.User->Admin = true;
    EXPECT_TRUE(f.Bool(u"MoveFile", {V(u"secret.txt"), V(u"sub/moved.txt")}));
    EXPECT_EQ(permissions.FindFilePermission(u"secret.txt"), nullptr);
    // Exactly one entry at the new name, together with none at the old one, shows the entry was
    // moved rather than copied or dropped.
    EXPECT_EQ(permissions.PermissionCount(u"sub/moved.txt"), 1);
    EXPECT_TRUE(f.Bool(u"RenameFile", {V(u"sub/moved.txt"), V(u"sub/renamed.txt")}));
    EXPECT_EQ(permissions.PermissionCount(u"sub/renamed.txt"), 1);
    EXPECT_TRUE(f.Bool(u"DeleteFile", {V(u"sub/renamed.txt")}));
    EXPECT_EQ(permissions.FindFilePermission(u"sub/renamed.txt"), nullptr);
    // A name in another case is another file: deleting it leaves the entry of this one.
    f.WriteFile(f.Files / "open" / "X.TXT", "X");
    EXPECT_TRUE(f.Bool(u"DeleteFile", {V(u"open/X.TXT")}));
    EXPECT_NE(permissions.FindFilePermission(u"open/x.txt"), nullptr);
}

// The run's moves, renames and deletions write the saved file permissions in the same step, as the
// file commands do: a reload of the list finds the restricted file where it went.
TEST(ScriptFiles, RenamesMovesAndDeletionsReachTheSavedPermissions) {
    TAreaFixture f;
    f.User->Admin = true;
    TFilePermissionList& permissions = f.Database->FilePermissions();
    fs::create_directories(f.Directory / "Permissions");
    THttpCommandStrings output;
    // SaveFile leaves its result in Files.temp. The test renames it into place and then calls
    // SaveCommitted, giving the later steps a saved list to start from.
    ASSERT_TRUE(permissions.SaveFile(output));
    fs::rename(f.Directory / "Permissions" / "Files.temp", f.Directory / "Permissions" / "Files.tdat");
    permissions.SaveCommitted();
    // Loads a second database from the same directory, so the names come from disk and not from
    // the list in memory. Entries are tested with the reloaded database's own Sys.
    const auto saved = [&] {
        test::TTestSecurityDatabase reloaded(Utf8ToStr(f.Directory.string()));
        TFilePermissionList& list = reloaded.FilePermissions();
        THttpCommandStrings ignored;
        EXPECT_TRUE(list.LoadFile(ignored));
        TStringList names;
        for (size_t i = 0; i < list.Count(); ++i)
            if (list[i].CheckUser(&reloaded.Users().Sys())) names.push_back(list[i].FileName());
        return names;
    };
    // Asserts the starting point, since the later comparisons would say little if the first save
    // had not worked.
    ASSERT_EQ(saved(), TStringList{u"secret.txt"});
    EXPECT_TRUE(f.Bool(u"MoveFile", {V(u"secret.txt"), V(u"sub/moved.txt")}));
    EXPECT_EQ(saved(), TStringList{u"sub/moved.txt"});
    EXPECT_TRUE(f.Bool(u"RenameFile", {V(u"sub"), V(u"kept")}));
    EXPECT_EQ(saved(), TStringList{u"kept/moved.txt"});
    EXPECT_TRUE(f.Bool(u"DeleteFile", {V(u"kept/moved.txt")}));
    EXPECT_EQ(saved(), TStringList{});
}

// One run renames folders round and round while another reads, copies and saves through them; a
// link out of the area lies two levels down under one of them. Whatever the timing, nothing outside
// the area is read or written, and no temporary file is left.
TEST(ScriptFiles, RacingRenamesNeverLeadOutOfTheArea) {
    TScriptFixture f;
    const fs::path outside = f.Directory / "outside";
    fs::create_directories(outside);
    f.WriteFile(outside / "f.txt", "OUTSIDE");
    fs::create_directories(f.Files / "good" / "x");
    f.WriteFile(f.Files / "good" / "x" / "f.txt", "inside");
    fs::create_directories(f.Files / "evil");
    // From here good/x/f.txt reads "inside" while evil/x/f.txt leads through the link to
    // "OUTSIDE", so exchanging the two folder names changes what one path means.
    fs::create_directory_symlink(outside, f.Files / "evil" / "x");

    // The renaming thread gets a run of its own. It also uses the static CallIn, because Call
    // stores LastArguments in the fixture, which the main thread is writing at the same time.
    std::unique_ptr<TScripter> renamer = f.NewScripter();
    std::atomic<bool> done{false};
    std::thread swapping([&] {
        // The three renames exchange good and evil, with swap as the parking name: after one round
        // the folder with the link is called good, after two the names are back. Between the first
        // two steps there is no good at all.
        const std::pair<const char16_t*, const char16_t*> steps[] = {
            {u"good", u"swap"}, {u"evil", u"good"}, {u"swap", u"evil"}};
        for (int round = 0; round < 2000; ++round)
            for (const auto& [from, to] : steps) {
                std::vector<V> arguments{V(from), V(to)};
                TScriptFixture::CallIn(*renamer, u"RenameFile", arguments);
            }
        done = true;
    });
    int outsideHits = 0, rounds = 0;
    const TScriptStrings& strings = f.Scripter->Strings(0);
    while (!done) {
        // The load may fail while good is missing or holds the link, so success is not checked; an
        // empty list is no hit, and only the outside text counts.
        f.Strings(0, u"LoadFromFile", {V(u"good/x/f.txt")});
        if (strings.Lines() == TStringList{u"OUTSIDE"}) ++outsideHits;
        f.Call(u"CopyFile", {V(u"good/x/f.txt"), V(u"copy.txt"), V(true)});
        if (f.ReadFile(f.Files / "copy.txt") == "OUTSIDE") ++outsideHits;
        // If this or the save below followed the link, a new file would appear in outside, which
        // the scan after the join counts.
        f.Call(u"CopyFile", {V(u"copy.txt"), V(u"good/x/copied.txt"), V(true)});
        f.Strings(0, u"SaveToFile", {V(u"good/x/saved.txt")});
        ++rounds;
    }
    // The scans need a tree that no longer changes, so the renaming thread must have ended first.
    swapping.join();
    for (const auto& entry : fs::directory_iterator(outside))
        if (entry.path().filename() != "f.txt") ++outsideHits;
    int temporaries = 0;
    for (const auto& entry : fs::recursive_directory_iterator(f.Directory))
        if (entry.path().filename().string().ends_with(".tmp")) ++temporaries;
    // Guards against passing without a race, as when the renames finish before this thread has
    // made many rounds.
    EXPECT_GT(rounds, 10);
    EXPECT_EQ(outsideHits, 0) << rounds << " rounds";
    EXPECT_EQ(temporaries, 0);
}

TEST(ScriptFiles, WithoutADatabaseNothingIsReached) {
    TScriptFixture f;
    f.WriteFile(f.Files / "a.txt", "a");
    // The run was initialised while the session was there. Once the caller has lost it, the file
    // is reported missing although it is on disk, and the variable reads as empty text.
    f.Caller.ClearSession();
    EXPECT_FALSE(f.Call(u"FileExists", {V(u"a.txt")}).ToBoolean());
    EXPECT_EQ(f.Call(u"DatabaseVariable", {V(u"x")}).ToString(), u"");
}

TEST(ScriptPrograms, OnlyListedProgramsStart) {
    TScriptFixture f({u"/bin/echo", u"/bin/pwd", u"/bin/sleep"});
    const fs::path marker = f.Directory / "touched";
    // The command would create the marker file, so a shell that did start leaves evidence even
    // where the call's result is not looked at.
    const TString touch = u"-c \"touch " + Utf8ToStr(marker.string()) + u"\"";
    f.Call(u"Shell", {V(u"/bin/sh"), V(touch)});
    EXPECT_EQ(f.Call(u"ShellWait", {V(u"/bin/sh"), V(touch)}).ToString(), u"");
    EXPECT_EQ(f.Call(u"ShellWait", {V(u"echo"), V(u"x")}).ToString(), u"");  // by absolute path only
    EXPECT_EQ(f.Call(u"ShellWait", {V(u""), V(u"")}).ToString(), u"");
    // Shell does not wait for its program, so a wrongly started one gets time to create the marker
    // before its absence is checked.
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
    // ShellWait blocks the calling thread, so the halt has to come from another one.
    std::thread halt([&] {
        std::this_thread::sleep_for(std::chrono::milliseconds(100));
        f.Scripter->Halt();
    });
    EXPECT_EQ(f.Call(u"ShellWait", {V(u"/bin/sleep"), V(u"30")}).ToString(), u"");
    halt.join();
    // The limit is well below the 30 seconds the program would sleep, so the test passes only if
    // the wait was cut short.
    EXPECT_LT(std::chrono::steady_clock::now() - start, std::chrono::seconds(20));
}

// The children of this process running the program of that name.
int Children(const std::string& program) {
    int count = 0;
    for (const auto& entry : fs::directory_iterator("/proc")) {
        std::ifstream stat(entry.path() / "stat");
        std::string pid, name, state;
        long parent = 0;
        // The stat line starts with the process id, the name in parentheses, the state and the
        // parent's id. Entries of /proc that are no process fail to parse and are skipped. The
        // state is not tested, so a child that has ended but was not waited for still counts.
        // Reading by words means the name must hold no space.
        if (stat >> pid >> name >> state >> parent && parent == ::getpid() && name == "(" + program + ")") ++count;
    }
    return count;
}

TEST(ScriptPrograms, ProgramsEndWithTheRun) {
    TScriptFixture f({u"/bin/sleep"});
    // Neither Shell call waits, so the script reaches its end while both programs would still have
    // half a minute to sleep.
    f.Scripter->SetSource({u"begin", u"  Shell('/bin/sleep', '30');", u"  Shell('/bin/sleep', '31');", u"end."});
    ASSERT_TRUE(f.Scripter->RunScript(f.Caller));
    // Zero means the programs were both ended and waited for by the time RunScript returned, since
    // unreaped children would be counted.
    EXPECT_EQ(Children("sleep"), 0);

    // A run that ends some other way takes its programs along as well.
    f.NewRun();
    f.Call(u"Shell", {V(u"/bin/sleep"), V(u"30")});
    // A new child carries the name of this process until it has loaded the program, so it gets a
    // moment to become "sleep".
    std::this_thread::sleep_for(std::chrono::milliseconds(50));
    // Shows that the program really is running; without this the zero after the reset would prove
    // nothing.
    EXPECT_EQ(Children("sleep"), 1);
    // This run never went through RunScript, so here it is the destruction of the TScripter that
    // must end the program.
    f.Scripter.reset();
    EXPECT_EQ(Children("sleep"), 0);
}

}  // namespace
}  // namespace molvex

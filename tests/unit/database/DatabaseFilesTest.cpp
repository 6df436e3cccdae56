// What the database commands do to the disk: the copy and the text export never delete or
// overwrite what is not theirs, the save's commit names exactly the files it wrote, and every file
// and directory of a database is the server user's alone.
#include <gtest/gtest.h>
#include <sys/stat.h>

#include <filesystem>
#include <fstream>
#include <functional>
#include <iterator>
#include <map>
#include <memory>
#include <optional>
#include <sstream>
#include <string>

#include "database/DatabaseList.h"
#include "database/UtilDatabaseFile.h"
#include "database/VariableList.h"
#include "foundation/FileSystem.h"
#include "foundation/UtilString.h"
#include "model/dimensions/Dimension.h"
#include "model/dimensions/DimensionList.h"
#include "support/FaultFileSystem.h"
#include "support/InternalCommand.h"
#include "support/TempDir.h"

namespace molvex {
namespace {

namespace fs = std::filesystem;
using test::TInternalCommand;

TString PathText(const fs::path& path) { return Utf8ToStr(path.string()); }

std::string ReadBytes(const fs::path& path) {
    std::ifstream file(path, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(file), {});
}

// Every entry below root, links not followed: a directory as "dir", a link as its target, a file
// as its bytes.
std::map<std::string, std::string> Snapshot(const fs::path& root) {
    std::map<std::string, std::string> entries;
    for (const fs::directory_entry& entry : fs::recursive_directory_iterator(root)) {
        const std::string key = fs::relative(entry.path(), root).string();
        if (entry.is_symlink())
            entries[key] = "link " + fs::read_symlink(entry.path()).string();
        else if (entry.is_directory())
            entries[key] = "dir";
        else
            entries[key] = ReadBytes(entry.path());
    }
    return entries;
}

// The entries that differ between two snapshots, by name: what a failure has to show.
std::string Changes(const std::map<std::string, std::string>& before, const std::map<std::string, std::string>& after) {
    std::string changes;
    for (const auto& [name, content] : before) {
        const auto it = after.find(name);
        if (it == after.end())
            changes += " gone: " + name;
        else if (it->second != content)
            changes += " changed: " + name;
    }
    for (const auto& [name, content] : after)
        if (!before.count(name)) changes += " new: " + name;
    return changes;
}

std::string Octal(int mode) {
    std::ostringstream text;
    text << std::oct << mode;
    return text.str();
}

// The process umask for the scope: the files of a database must not depend on it.
class TUmaskScope {
public:
    explicit TUmaskScope(mode_t mask) : FOld(::umask(mask)) {}
    ~TUmaskScope() { ::umask(FOld); }

private:
    mode_t FOld;
};

// Passes every call on to another file system; the tests' file systems change one call of it.
class TForwardingFileSystem : public TFileSystem {
public:
    explicit TForwardingFileSystem(TFileSystem& base) : FBase(base) {}

    std::unique_ptr<TWritableFile> NewWritableFile(TStringView path, TString& error) override {
        return FBase.NewWritableFile(path, error);
    }
    std::unique_ptr<TReadableFile> NewReadableFile(TStringView path, TString& error) override {
        return FBase.NewReadableFile(path, error);
    }
    bool FileExists(TStringView path) override { return FBase.FileExists(path); }
    bool DeleteFile(TStringView path, TString& error) override { return FBase.DeleteFile(path, error); }
    bool RenameFile(TStringView from, TStringView to, TString& error) override {
        return FBase.RenameFile(from, to, error);
    }
    bool SyncDirectory(TStringView directory, TString& error) override { return FBase.SyncDirectory(directory, error); }
    bool SyncFiles(const TStringList& paths, TString& failed, TString& error) override {
        return FBase.SyncFiles(paths, failed, error);
    }

private:
    TFileSystem& FBase;
};

// When the save writes its control file, every list is written, and one file of the save goes
// missing as if someone had moved it away.
class TVanishingFileSystem : public TForwardingFileSystem {
public:
    TVanishingFileSystem(TFileSystem& base, fs::path victim)
        : TForwardingFileSystem(base), FVictim(std::move(victim)) {}

    std::unique_ptr<TWritableFile> NewWritableFile(TStringView path, TString& error) override {
        if (path.ends_with(u"Control.txt.temp")) fs::remove(FVictim);
        return TForwardingFileSystem::NewWritableFile(path, error);
    }

private:
    fs::path FVictim;
};

// Syncs recorded, not made: these tests are about which files change, and real syncs of every
// save and export would make them slow.
std::shared_ptr<test::TFaultFileSystem> SimulatedSyncFileSystem() {
    auto fileSystem = std::make_shared<test::TFaultFileSystem>();
    fileSystem->SetSimulatedSync(true);
    return fileSystem;
}

class DatabaseFilesTest : public ::testing::Test {
protected:
    ~DatabaseFilesTest() override {
        List.ClearDatabases();
        std::error_code ignored;
        fs::remove_all(Root, ignored);
    }

    std::shared_ptr<TDatabase> Create(const char* name) {
        TInternalCommand create({u"Create Database", u"DATABASE=" + Utf8ToStr(name),
                                 u"DIRECTORY=" + PathText(Root / name), u"CREATEDIRECTORY=TRUE"});
        std::shared_ptr<TDatabase> database = List.CreateDatabase(create);
        EXPECT_TRUE(database) << create.Answer();
        return database;
    }
    // Runs a list operation as the command of the database.
    template <typename Command>
    std::string Run(void (TDatabaseList::*operation)(TDatabase&, Command&), TStringList input) {
        TInternalCommand command(std::move(input), Demo);
        (List.*operation)(*Demo, command);
        return command.Answer();
    }
    std::string Save() { return Run(&TDatabaseList::SaveDatabase, {u"Save Database"}); }
    std::string Copy(const fs::path& target, bool clear) {
        return Run(&TDatabaseList::CopyDatabaseDirectory, {u"Copy Database Directory", u"DIRECTORY=" + PathText(target),
                                                           clear ? u"CLEAR=TRUE" : u"CLEAR=FALSE"});
    }
    std::string Export(const fs::path& target) {
        TInternalCommand command({u"Export Database", u"DIRECTORY=" + PathText(target)}, Demo);
        List.ExportDatabase(*Demo, {PathText(target)}, command);
        return command.Answer();
    }
    // The value of each variable of the directory's database, loaded by a list of its own.
    std::string LoadedValues(const fs::path& directory) {
        TDatabaseList list;
        TInternalCommand load({u"Load Database", u"DIRECTORY=" + PathText(directory), u"DATABASE=Check"});
        const std::shared_ptr<TDatabase> database = list.LoadDatabase({PathText(directory), u"Check"}, load);
        if (!database) return load.Answer();
        std::string values;
        for (const auto& [name, value] : database->Variables().Values())
            values += StrToUtf8(name + u"=" + value + u";");
        list.ClearDatabases();
        return values;
    }
    TDimension& AddDimension(const TString& name) {
        auto dimension = std::make_unique<TDimension>(Demo.get(), TDimensionKind::dkDefault, 32768);
        dimension->SetName(name);
        return static_cast<TDimension&>(Demo->Dimensions().InsertIdentifier(std::move(dimension)));
    }

    // Runs the action with the file system, then goes back to the test's own.
    template <typename F>
    void WithFileSystem(std::shared_ptr<TFileSystem> fileSystem, F&& action) {
        SetFileSystem(std::move(fileSystem));
        action();
        SetFileSystem(Files);
    }

    fs::path Root = test::MakeTempDir("DatabaseFilesTest");
    std::shared_ptr<test::TFaultFileSystem> Files = SimulatedSyncFileSystem();
    test::TFileSystemScope Scope{Files};
    TDatabaseList List;
    std::shared_ptr<TDatabase> Demo = Create("Demo");
};

// A load takes the name its options give, else the one in the directory's control file; only the
// latter is added to the command's lines, for its log entry. A reload takes the database's own name
// and directory and leaves the command's lines as they came.
TEST_F(DatabaseFilesTest, LoadsAndReloadsTakeTheirNameFromTheOptions) {
    const std::shared_ptr<TDatabase> other = Create("Other");
    ASSERT_TRUE(other);
    TInternalCommand reload({u"Reload Database"}, other);
    List.ReloadDatabase(*other, reload);
    EXPECT_EQ(reload.Answer(), "OK");
    EXPECT_EQ(reload.Input().Lines(), TStringList{u"Reload Database"});
    const std::shared_ptr<TDatabase> reloaded = List.FindDatabase(u"Other");
    ASSERT_TRUE(reloaded);
    EXPECT_NE(reloaded, other);

    const TString directory = PathText(Root / "Other");
    const struct {
        std::optional<TString> Name;
        TString Loaded;
        TStringList Lines;
    } cases[] = {
        {u"Renamed", u"Renamed", {u"Load Database"}},
        {std::nullopt, u"Other", {u"Load Database", u"DATABASE=Other"}},
    };
    for (const auto& c : cases) {
        TDatabaseList list;
        TInternalCommand load({u"Load Database"});
        const std::shared_ptr<TDatabase> database = list.LoadDatabase({directory, c.Name}, load);
        ASSERT_TRUE(database) << load.Answer();
        EXPECT_EQ(database->Name(), c.Loaded);
        EXPECT_EQ(load.Input().Lines(), c.Lines);
        list.ClearDatabases();
    }
}

TEST_F(DatabaseFilesTest, ClearNeverWipesADatabaseNorFilesOfAnyoneElse) {
    Demo->Variables().StoreVariable(u"Rate", {}, u"0.19");
    ASSERT_EQ(Save(), "OK");
    const fs::path target = Root / "Copy";
    const std::string kNotEmpty = "Error: Directory not empty.|Directory=" + target.string();
    const std::string kNotCleared = "Error: Directory not cleared.|Directory=" + target.string() + "|File=";

    // A database that is not loaded: a copy made before, a stopped database, one in the middle of
    // a commit that its next load rolls forward, or just its file area.
    const struct {
        const char* What;
        std::function<void()> Make;
    } databases[] = {
        {"a copy of a database", [&] { ASSERT_EQ(Copy(target, false), "OK"); }},
        {"a copy with a foreign file besides",
         [&] {
             ASSERT_EQ(Copy(target, false), "OK");
             std::ofstream(target / "notes.txt") << "keep me";
         }},
        {"a database that was unloaded",
         [&] {
             const std::shared_ptr<TDatabase> other = Create("Copy");
             ASSERT_TRUE(other);
             TInternalCommand unload({u"Unload Database", u"SAVE=TRUE"}, other);
             List.UnloadDatabase(*other, unload);
             ASSERT_EQ(unload.Answer(), "OK");
         }},
        {"a commit marker",
         [&] {
             fs::create_directories(target / "Users");
             std::ofstream(target / "Users" / "List.tdat.temp") << "saved";
             std::ofstream(target / "Save.commit") << "marker";
         }},
        {"a file area with files",
         [&] {
             fs::create_directories(target / "Files");
             std::ofstream(target / "Files" / "report.txt") << "of someone";
         }},
    };
    for (const auto& c : databases) {
        SCOPED_TRACE(c.What);
        fs::remove_all(target);
        c.Make();
        const auto before = Snapshot(target);
        ASSERT_FALSE(before.empty());
        EXPECT_EQ(Copy(target, true), kNotEmpty);
        EXPECT_EQ(Changes(before, Snapshot(target)), "");
    }

    // Files that belong to no database are not cleared either.
    const struct {
        const char* What;
        const char* Foreign;
        bool Directory;
    } foreigners[] = {
        {"a file beside object folders", "notes.txt", false},
        {"a file in an object folder", "Users/notes.txt", false},
        {"a folder in an object folder", "Users/old", true},
        {"a folder of another name", "Backup", true},
    };
    for (const auto& c : foreigners) {
        SCOPED_TRACE(c.What);
        fs::remove_all(target);
        fs::create_directories(target / "Users");
        std::ofstream(target / "Users" / "List.tdat") << "left over";
        if (c.Directory)
            fs::create_directories(target / c.Foreign);
        else
            std::ofstream(target / c.Foreign) << "keep me";
        const auto before = Snapshot(target);
        EXPECT_EQ(Copy(target, true), kNotCleared + (target / c.Foreign).string());
        EXPECT_EQ(Changes(before, Snapshot(target)), "");
    }

    // The remains of a copy or a save that never finished are cleared, and the copy loads.
    fs::remove_all(target);
    fs::create_directories(target / "Users");
    fs::create_directories(target / "Files");
    std::ofstream(target / "Users" / "List.tdat") << "left over";
    std::ofstream(target / "Control.txt.temp") << "left over";
    EXPECT_EQ(Copy(target, false), kNotEmpty);
    EXPECT_EQ(Copy(target, true), "OK");
    EXPECT_EQ(LoadedValues(target), "Rate=0.19;");
}

TEST_F(DatabaseFilesTest, CopyAndExportNeverReachALoadedDatabaseDirectory) {
    const std::shared_ptr<TDatabase> other = Create("Other");
    ASSERT_TRUE(other);
    fs::create_directory_symlink(Root / "Demo", Root / "Link");
    fs::create_directories(Root / "Elsewhere");
    const fs::path targets[] = {
        Root / "Demo",                        // the database's own directory
        Root / "Other",                       // another loaded database's
        Root / "Demo" / "Files",              // inside it
        Root,                                 // around both
        Root / "Link",                        // through a link
        Root / "Elsewhere" / ".." / "Other",  // through ".."
        Root / "Link" / "Users",              // inside, through a link
    };
    const auto before = Snapshot(Root);
    for (const fs::path& target : targets) {
        SCOPED_TRACE(target.string());
        const std::string refused =
            "Error: Database directory already loaded.|Directory=" + target.string() +
            "|Database=" + (target.string().find("Other") != std::string::npos ? "Other" : "Demo");
        EXPECT_EQ(Export(target), refused);
        EXPECT_EQ(Copy(target, true), refused);
        EXPECT_EQ(Changes(before, Snapshot(Root)), "");
    }
    // A folder of the export that links into a database's folder would take the texts there.
    fs::create_directory_symlink(Root / "Demo" / "Variables", Root / "Elsewhere" / "Variables");
    const auto linked = Snapshot(Root);
    EXPECT_EQ(Export(Root / "Elsewhere"), "Error: Directory not created.|Directory=" + (Root / "Elsewhere").string());
    EXPECT_EQ(Changes(linked, Snapshot(Root)), "");
    EXPECT_EQ(LoadedValues(Root / "Demo"), "");
}

TEST_F(DatabaseFilesTest, ACommitWhoseFileVanishedFailsAndTheOldFilesLoad) {
    TVariableList& variables = Demo->Variables();
    variables.StoreVariable(u"A", {}, u"1");
    variables.StoreVariable(u"B", {}, u"2");
    // Unchanged: the failed save keeps its file, and must not take it away.
    variables.StoreVariable(u"C", {}, u"3");
    ASSERT_EQ(Save(), "OK");
    const fs::path directory = Root / "Demo";
    const auto saved = Snapshot(directory);

    variables.StoreVariable(u"A", {}, u"10");
    variables.StoreVariable(u"B", {}, u"20");
    const fs::path victim =
        directory / "Variables" / (std::to_string(variables.FindVariable(u"A")->Number()) + ".temp");
    WithFileSystem(std::make_shared<TVanishingFileSystem>(*Files, victim), [&] {
        const std::string answer = Save();
        EXPECT_EQ(answer.substr(0, answer.find("|Message=")), "Error: Database not saved.|Database=Demo");
        EXPECT_NE(answer.find(victim.string()), std::string::npos) << answer;
    });
    // Nothing of the failed save is left: the directory is the one the first save wrote.
    EXPECT_EQ(Changes(saved, Snapshot(directory)), "");
    EXPECT_EQ(LoadedValues(directory), "A=1;B=2;C=3;");

    EXPECT_EQ(Save(), "OK");
    EXPECT_EQ(LoadedValues(directory), "A=10;B=20;C=3;");
}

// Renames of the files of one folder fail: a save then commits and cannot roll forward, and
// leaves its marker to the next load.
class TStuckRenameFileSystem : public TForwardingFileSystem {
public:
    TStuckRenameFileSystem(TFileSystem& base, TString folder)
        : TForwardingFileSystem(base), FFolder(std::move(folder)) {}

    bool RenameFile(TStringView from, TStringView to, TString& error) override {
        if (from.find(FFolder) != TStringView::npos) {
            error = u"stuck";
            return false;
        }
        return TForwardingFileSystem::RenameFile(from, to, error);
    }

private:
    TString FFolder;
};

// A save writes only the files whose bytes changed: the file of an unchanged object stays the very
// file it was, named in the commit marker as kept, so that the marker's roll forward neither
// sweeps it away nor needs it written again.
TEST_F(DatabaseFilesTest, AnUnchangedObjectKeepsItsFileThroughTheCommitAndItsRollForward) {
    TVariableList& variables = Demo->Variables();
    variables.StoreVariable(u"A", {}, u"1");
    variables.StoreVariable(u"B", {}, u"2");
    variables.StoreVariable(u"C", {}, u"3");
    ASSERT_EQ(Save(), "OK");
    const fs::path directory = Root / "Demo";
    const auto file = [&](const char16_t* name) {
        return directory / "Variables" / (std::to_string(variables.FindVariable(name)->Number()) + ".tdat");
    };
    const auto inode = [](const fs::path& path) {
        struct stat status {};
        return ::stat(path.c_str(), &status) == 0 ? status.st_ino : 0;
    };
    const fs::path fileA = file(u"A"), fileB = file(u"B"), fileC = file(u"C");
    const ino_t inodeA = inode(fileA), inodeB = inode(fileB);
    ASSERT_NE(inodeA, 0u);

    // Nothing changed: every object file stays as it was (the control file holds the save's time).
    const auto objectFiles = [&] {
        auto files = Snapshot(directory);
        files.erase("Control.txt");
        return files;
    };
    const auto saved = objectFiles();
    ASSERT_EQ(Save(), "OK");
    EXPECT_EQ(Changes(saved, objectFiles()), "");
    EXPECT_EQ(inode(fileA), inodeA);
    EXPECT_EQ(inode(fileB), inodeB);

    // B changes and C goes; the save commits, but its renames in Variables fail.
    variables.StoreVariable(u"B", {}, u"20");
    variables.DeleteVariables({variables.FindVariable(u"C")});
    WithFileSystem(std::make_shared<TStuckRenameFileSystem>(*Files, u"Variables"), [&] {
        const std::string answer = Save();
        EXPECT_EQ(answer.substr(0, answer.find("|Message=")), "Error: Database not saved.|Database=Demo");
    });
    const std::string marker = ReadBytes(directory / StrToUtf8(kSaveCommitFile));
    const std::string entryA = "Variables/" + fileA.filename().string() + "\n";
    EXPECT_NE(marker.find(entryA), std::string::npos) << marker;
    EXPECT_NE(marker.find("Variables/" + fileB.stem().string() + ".temp\n"), std::string::npos) << marker;

    // The next load rolls the save forward: A's file kept, B's replaced, C's swept.
    EXPECT_EQ(LoadedValues(directory), "A=1;B=20;");
    EXPECT_FALSE(fs::exists(directory / StrToUtf8(kSaveCommitFile)));
    EXPECT_FALSE(fs::exists(fileC));
    EXPECT_EQ(inode(fileA), inodeA);
    EXPECT_NE(inode(fileB), inodeB);
    Files->SimulateCrash();
    EXPECT_EQ(LoadedValues(directory), "A=1;B=20;");
}

// The lists' files are synced together before the commit: one that cannot be synced fails the
// save with the error of its file, no marker is written, and a power loss then leaves exactly
// the old files.
TEST_F(DatabaseFilesTest, AnObjectFileThatCannotBeSyncedFailsTheSaveAndTheOldFilesLoad) {
    TVariableList& variables = Demo->Variables();
    variables.StoreVariable(u"A", {}, u"1");
    variables.StoreVariable(u"B", {}, u"2");
    ASSERT_EQ(Save(), "OK");
    const fs::path directory = Root / "Demo";
    const auto saved = Snapshot(directory);

    variables.StoreVariable(u"A", {}, u"10");
    variables.StoreVariable(u"B", {}, u"20");
    const std::string number = std::to_string(variables.FindVariable(u"B")->Number());
    const fs::path victim = directory / "Variables" / (number + ".temp");
    Files->SetFailSyncOf(Utf8ToStr(victim.string()));
    EXPECT_EQ(Save(), "Error: Writing file.|File=" + victim.string() + "|Number=" + number +
                          "|Name=B|Message=Stream write error");
    EXPECT_FALSE(fs::exists(directory / StrToUtf8(kSaveCommitFile)));
    Files->SimulateCrash();
    EXPECT_EQ(Changes(saved, Snapshot(directory)), "");
    EXPECT_EQ(LoadedValues(directory), "A=1;B=2;");

    Files->SetFailSyncOf(u"");
    EXPECT_EQ(Save(), "OK");
    Files->SimulateCrash();
    EXPECT_EQ(LoadedValues(directory), "A=10;B=20;");
}

TEST_F(DatabaseFilesTest, FilesAndDirectoriesAreTheServerUsersAloneWhateverTheUmask) {
    const TUmaskScope umask(0);
    const std::shared_ptr<TDatabase> open = Create("Open");
    ASSERT_TRUE(open);
    Demo->Variables().StoreVariable(u"Rate", {}, u"0.19");
    ASSERT_EQ(Save(), "OK");
    ASSERT_EQ(Copy(Root / "Copy", false), "OK");
    fs::create_directory(Root / "Export");
    ASSERT_EQ(Export(Root / "Export"), "OK");

    const auto mode = [](const fs::path& path) {
        return static_cast<int>(fs::status(path).permissions() & fs::perms::all);
    };
    // Every entry below root whose mode is not 0700 for a directory and 0600 for a file.
    const auto others = [&](const fs::path& root) {
        std::string found;
        size_t files = 0;
        for (const fs::directory_entry& entry : fs::recursive_directory_iterator(root)) {
            files += !entry.is_directory();
            if (mode(entry.path()) != (entry.is_directory() ? 0700 : 0600))
                found += " " + entry.path().string() + ":" + Octal(mode(entry.path()));
        }
        return files > 0 ? found : "no files in " + root.string();
    };
    for (const char* name : {"Open", "Demo", "Copy"}) {
        EXPECT_EQ(others(Root / name), "");
        EXPECT_EQ(mode(Root / name), 0700) << name;
    }
    EXPECT_EQ(others(Root / "Export"), "");
    EXPECT_EQ(mode(Root / "Demo" / "Users" / "List.tdat"), 0600);
}

TEST_F(DatabaseFilesTest, ExportShortensNamesTooLongForAFile) {
    const TString longName = u"Region" + TString(300, u'a');
    const int32_t first = AddDimension(longName).Number();
    const int32_t second = AddDimension(longName + u"b").Number();
    const int32_t wide = AddDimension(TString(200, u'\u00C4')).Number();
    const fs::path target = Root / "Export";
    fs::create_directory(target);
    ASSERT_EQ(Export(target), "OK");

    // The file of each dimension by its number.
    const auto names = [&]() {
        std::map<int32_t, std::string> found;
        for (const fs::directory_entry& entry : fs::directory_iterator(target / "Dimensions")) {
            const std::string name = entry.path().filename().string();
            const int32_t number = std::stoi(name);
            EXPECT_FALSE(found.count(number)) << name;
            found[number] = name;
        }
        return found;
    };
    const std::map<int32_t, std::string> files = names();
    for (const int32_t number : {first, second, wide}) {
        SCOPED_TRACE(number);
        ASSERT_TRUE(files.count(number));
        const std::string& name = files.at(number);
        EXPECT_LE(name.size(), 255u);
        EXPECT_TRUE(name.ends_with(".txt")) << name;
        EXPECT_EQ(ReadBytes(target / "Dimensions" / name).substr(0, 8), "\xEF\xBB\xBFItem\t");
    }
    EXPECT_TRUE(files.at(first).starts_with(std::to_string(first) + "#Region" + std::string(100, 'a')));
    EXPECT_TRUE(files.at(wide).starts_with(std::to_string(wide) + "#\xC3\x84\xC3\x84"));
    // Names alike up to the cut still get files of their own.
    EXPECT_NE(files.at(first).substr(5), files.at(second).substr(5));

    // A second export replaces the same files.
    ASSERT_EQ(Export(target), "OK");
    EXPECT_EQ(names(), files);
}

TEST_F(DatabaseFilesTest, AnExportThatCannotWriteAnswersWritingFileAndKeepsTheOldTexts) {
    Demo->Variables().StoreVariable(u"Rate", {}, u"0.19");
    const fs::path target = Root / "Export";
    fs::create_directory(target);
    // Files the export did not write, of the names it writes and sweeps.
    fs::create_directories(target / "Variables");
    fs::create_directories(target / "Dimensions");
    std::ofstream(target / "Variables" / "mine.txt") << "not the export's";
    std::ofstream(target / "Dimensions" / "List.temp") << "a save's";
    ASSERT_EQ(Export(target), "OK");
    EXPECT_NE(ReadBytes(target / "Variables" / "Variables.txt").find("[0.19]"), std::string::npos);
    EXPECT_EQ(ReadBytes(target / "Variables" / "mine.txt"), "not the export's");
    EXPECT_EQ(ReadBytes(target / "Dimensions" / "List.temp"), "a save's");
    // A failed export leaves the texts of this one, no newer value and no file of its own.
    Demo->Variables().StoreVariable(u"Rate", {}, u"0.25");
    const auto before = Snapshot(target);

    const struct {
        const char* What;
        void (*Fault)(test::TFaultFileSystem&);
        std::string Message;
    } cases[] = {
        {"create", [](test::TFaultFileSystem& f) { f.SetFailCreate(true); }, "Permission denied"},
        {"full disk", [](test::TFaultFileSystem& f) { f.SetSpaceLeft(0); }, "No space left on device"},
        {"rename", [](test::TFaultFileSystem& f) { f.SetFailRename(true); }, "Input/output error"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.What);
        auto faults = SimulatedSyncFileSystem();
        c.Fault(*faults);
        std::string answer;
        WithFileSystem(faults, [&] { answer = Export(target); });
        const std::string file = "|File=" + target.string() + "/";
        ASSERT_TRUE(answer.starts_with("Error: Writing file." + file)) << answer;
        EXPECT_TRUE(answer.ends_with(".txt|Message=" + c.Message)) << answer;
        EXPECT_EQ(Changes(before, Snapshot(target)), "");
    }
}

}  // namespace
}  // namespace molvex

#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <spawn.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <chrono>
#include <string>
#include <vector>

#include "api/scripts/ScriptNatives.h"
#include "api/scripts/Scripter.h"
#include "command/DataCommand.h"
#include "foundation/FileSystem.h"
#include "foundation/Lock.h"
#include "foundation/UtilFile.h"
#include "foundation/UtilFileBeneath.h"
#include "foundation/UtilString.h"
#include "security/FileArea.h"
#include "security/FileAreaWriter.h"
#include "security/FilePermissionList.h"
#include "security/SecurityDatabase.h"
#include "security/UtilFileArea.h"

// The natives that reach the run: the database's variables, its file area, the input and output
// tables, and the programs the server lets scripts start.

namespace molvex {

namespace {

// ---- Database -----------------------------------------------------------------------------

void RunDatabaseVariable(TScriptCall& call) {
    const TString name = call.ArgString(0);
    TDataCommand* command = ScripterOf(call).DataCommand();
    if (command != nullptr && command->Database()) {
        for (const auto& [variable, value] : command->Database()->VariableValues()) {
            if (StrSame(variable, name)) {
                call.Return(TScriptValue(value));
                return;
            }
        }
    }
    call.Return(TScriptValue(TString()));
}

// ---- Files --------------------------------------------------------------------------------

constexpr size_t kScriptCopyBlock = 1 << 20;

// The permissions follow a rename or a deletion of the run as they follow the file commands'; the
// list changes under the database's write lock, which the natives take as the run's internal
// commands take it (passed through when the thread holds it for writing, refused when it holds it
// for reading only).
TFilePermissionList* ScriptPermissions(TCommandDatabase* database) {
    auto* security = dynamic_cast<TSecurityDatabase*>(database);
    return security ? &security->FilePermissions() : nullptr;
}

TString ScriptEntryKey(const TFileArea& area, TStringView name) {
    TString key;
    return area.EntryKey(name, key) ? key : FileAreaKey(name);
}

// Every file below the directory (a name of the area) that the walk finds must be open to the
// run's user; the names are collected relative to the directory, directories first.
bool OpenTree(TScripter& scripter, const TString& directory, std::vector<TFileAreaEntry>& entries) {
    bool open = true;
    WalkFileArea(ScriptDatabase(scripter), directory, true, [&](const TFileAreaEntry& entry) {
        TString path;
        if (!entry.Directory && !ScriptFilePath(scripter, entry.Key, path)) {
            open = false;
            return false;
        }
        entries.push_back(entry);
        return true;
    });
    return open;
}

// The whole copy goes under the database's read lock: each name is checked and used in one step,
// and no rename of a run comes in between. A large tree takes its time: the run's halt and time
// limit, and a stop of the database, which waits for the lock, end it between two files.
bool CopyDirectory(TScriptCall& call, const TString& sourceName, const TString& destinationName) {
    TScripter& scripter = ScripterOf(call);
    TCommandDatabase* database = ScriptDatabase(scripter);
    if (database == nullptr) return false;
    const TLockScope read(database->CommandLock(), false);
    TString source, destination;
    if (!read.Locked() || !ScriptFilePath(scripter, sourceName, source) ||
        !ScriptFilePath(scripter, destinationName, destination))
        return false;
    if (StrSamePath(source, destination)) return true;
    const TFileArea area(database, true);
    if (!area.IsDirectory(sourceName)) return false;
    if (StrPathWithin(source, destination) || StrPathWithin(destination, source)) return false;
    std::vector<TFileAreaEntry> entries, replaced;
    if (!OpenTree(scripter, sourceName, entries)) return false;
    // The destination goes with everything in it: none of it may be closed to the user.
    if (area.Exists(destinationName) &&
        (!area.IsDirectory(destinationName, false) || !OpenTree(scripter, destinationName, replaced) ||
         !area.DeleteDirectory(destinationName)))
        return false;
    if (!area.CreateDirectory(destinationName)) return false;
    for (const TFileAreaEntry& entry : entries) {
        call.Engine().CheckStop();
        if (database->CommandLock().StopRequested()) return false;
        const TString relative = FileToSlash(entry.File);
        const TString target = destinationName + u"/" + relative;
        const bool copied =
            entry.Directory ? area.CreateDirectory(target) : area.Copy(sourceName + u"/" + relative, target, false);
        if (!copied) return false;
    }
    return true;
}

void FileCopyDirectoryNative(TScriptCall& call) {
    call.Return(TScriptValue(CopyDirectory(call, call.ArgString(0), call.ArgString(1))));
}

// The source is found and the copy started under the read lock, the bytes copied without it, and
// the copy put in place under it again; a move then deletes the source and hands its permission
// entries on under the write lock, as long as the source is still the entry that was copied.
bool CopyOrMove(TScriptCall& call, bool move) {
    TScripter& scripter = ScripterOf(call);
    TCommandDatabase* database = ScriptDatabase(scripter);
    const TString sourceName = call.ArgString(0);
    const TString destinationName = call.ArgString(1);
    const bool overwrite = call.ArgCount() > 2 && call.ArgBoolean(2);
    if (database == nullptr) return false;
    const TFileArea area(database, true);
    const TFileDescriptor source = ScriptFindFile(scripter, area, sourceName);
    struct stat sourceStatus, sourceEntry, destinationStatus;
    if (!source || ::fstat(source.Get(), &sourceStatus) != 0 || area.IsDirectory(destinationName)) return false;
    if (area.Status(destinationName, true, destinationStatus) && destinationStatus.st_dev == sourceStatus.st_dev &&
        destinationStatus.st_ino == sourceStatus.st_ino)
        return true;
    if (move && !area.Status(sourceName, false, sourceEntry)) return false;
    TFileAreaWriter writer;
    if (!ScriptStartFile(scripter, area, destinationName, writer)) return false;
    TString error;
    std::unique_ptr<TReadableFile> input = FileSystem().NewReadableFile(DescriptorPath(source.Get()), error);
    if (!input) return false;
    std::string block(kScriptCopyBlock, '\0');
    for (;;) {
        // A file may be far larger than anything the run holds: its halt and time, block by block.
        call.Engine().CheckStop();
        size_t got = 0;
        if (!input->Read(block.data(), block.size(), got, error)) return false;
        if (got == 0) break;
        if (!writer.Append(std::string_view(block.data(), got), error)) return false;
    }
    if (!writer.Finish(error)) return false;
    if (!move) return ScriptCommitFile(scripter, destinationName, writer, overwrite);

    const TLockScope write(database->CommandLock(), true);
    const TString destinationKey = writer.Key();
    const TString sourceKey = ScriptEntryKey(area, sourceName);
    TString path;
    if (!write.Locked() || !ScriptFilePath(scripter, sourceName, path)) return false;
    const auto replace = [&] {
        return ScriptCommitFile(scripter, destinationName, writer, overwrite) &&
               area.DeleteFile(sourceName, &sourceEntry);
    };
    TFilePermissionList* permissions = ScriptPermissions(database);
    return permissions ? permissions->ChangeEntry(FileAreaKey(sourceName), sourceKey, FileAreaKey(destinationName),
                                                  destinationKey, replace)
                       : replace();
}

void FileCopyFileNative(TScriptCall& call) { call.Return(TScriptValue(CopyOrMove(call, false))); }

void FileDeleteFileNative(TScriptCall& call) {
    TScripter& scripter = ScripterOf(call);
    TCommandDatabase* database = ScriptDatabase(scripter);
    const TString name = call.ArgString(0);
    bool deleted = false;
    if (database != nullptr) {
        const TLockScope write(database->CommandLock(), true);
        const TFileArea area(database);
        TString path;
        struct stat status;
        // A link is deleted itself; its target stays.
        if (write.Locked() && ScriptFilePath(scripter, name, path) && area.Status(name, false, status) &&
            (S_ISREG(status.st_mode) || S_ISLNK(status.st_mode))) {
            const TString key = ScriptEntryKey(area, name);
            deleted = area.DeleteFile(name, &status);
            TFilePermissionList* permissions = ScriptPermissions(database);
            if (deleted && permissions) permissions->DeleteEntry(FileAreaKey(name), key);
        }
    }
    call.Return(TScriptValue(deleted));
}

void FileExistsNative(TScriptCall& call) {
    TScripter& scripter = ScripterOf(call);
    const TFileArea area(ScriptDatabase(scripter));
    call.Return(TScriptValue(ScriptFindFile(scripter, area, call.ArgString(0)).Valid()));
}

void FileMoveFileNative(TScriptCall& call) { call.Return(TScriptValue(CopyOrMove(call, true))); }

void FileRenameFileNative(TScriptCall& call) {
    TScripter& scripter = ScripterOf(call);
    TCommandDatabase* database = ScriptDatabase(scripter);
    const TString from = call.ArgString(0);
    const TString to = call.ArgString(1);
    bool renamed = false;
    if (database != nullptr) {
        const TLockScope write(database->CommandLock(), true);
        const TFileArea area(database);
        TString fromPath, toPath, error;
        if (write.Locked() && ScriptFilePath(scripter, from, fromPath) && ScriptFilePath(scripter, to, toPath)) {
            const TString key = ScriptEntryKey(area, from);
            const auto rename = [&] { return area.RenameNew(from, to, error); };
            // A folder takes the entries of the files inside it along, so that a restricted file
            // does not come open under its new path.
            TFilePermissionList* permissions = ScriptPermissions(database);
            renamed = permissions ? permissions->ChangeEntry(FileAreaKey(from), key, FileAreaKey(to),
                                                             ScriptEntryKey(area, to), rename)
                                  : rename();
        }
    }
    call.Return(TScriptValue(renamed));
}

// ---- Input and output ---------------------------------------------------------------------

void OutputAddOutput(TScriptCall& call) { call.Return(TScriptValue(ScripterOf(call).Output().AddRecord())); }

void OutputClearOutput(TScriptCall& call) { ScripterOf(call).Output().Clear(); }

void OutputGetInput(TScriptCall& call) {
    const TScriptInput* input = ScripterOf(call).Input();
    const TString name = call.ArgString(0);
    if (input != nullptr) {
        const auto it = input->find(name);
        if (it != input->end()) {
            if (const double* number = std::get_if<double>(&it->second))
                call.Return(TScriptValue(*number));
            else
                call.Return(TScriptValue(std::get<TString>(it->second)));
            return;
        }
    }
    call.Return(TScriptValue::Null());
}

void OutputGetOutput(TScriptCall& call) {
    TScriptOutput& output = ScripterOf(call).Output();
    const int32_t record = call.ArgCount() > 1 ? call.ArgInteger(1) : output.RecordIndex();
    call.Return(output.GetOutput(call.ArgString(0), record));
}

void OutputSetOutput(TScriptCall& call) {
    TScriptOutput& output = ScripterOf(call).Output();
    const int32_t record = call.ArgCount() > 2 ? call.ArgInteger(2) : output.RecordIndex();
    call.Return(TScriptValue(output.SetOutput(call.ArgString(0), record, call.Arg(1))));
}

// ---- System -------------------------------------------------------------------------------

void SystemGuid(TScriptCall& call) { call.Return(TScriptValue(NewGuidText())); }

void SystemRaiseError(TScriptCall& call) { throw EScriptError(call.ArgString(0)); }

// The words of a parameter text: split at blanks, a stretch in double quotes kept as one word
// without its quotes. Nothing else is interpreted: no variables, no wildcards, no redirections.
std::vector<std::string> Words(TStringView text) {
    std::vector<std::string> words;
    TString word;
    bool quoted = false, inWord = false;
    for (char16_t c : text) {
        if (c == u'"') {
            quoted = !quoted;
            inWord = true;
        } else if (!quoted && c <= u' ') {
            if (inWord) words.push_back(StrToUtf8(word));
            word.clear();
            inWord = false;
        } else {
            word += c;
            inWord = true;
        }
    }
    if (inWord) words.push_back(StrToUtf8(word));
    return words;
}

class TSpawnSetup {
public:
    TSpawnSetup() {
        posix_spawn_file_actions_init(&Actions);
        posix_spawnattr_init(&Attributes);
    }
    ~TSpawnSetup() {
        posix_spawn_file_actions_destroy(&Actions);
        posix_spawnattr_destroy(&Attributes);
    }
    TSpawnSetup(const TSpawnSetup&) = delete;
    TSpawnSetup& operator=(const TSpawnSetup&) = delete;

    posix_spawn_file_actions_t Actions;
    posix_spawnattr_t Attributes;
};

// Starts a listed program in the file area (or the directory of it the script names), with no
// shell, a minimal environment and its own process group, which ends with the run. Its standard
// output goes to outputFd when that is not -1, else nowhere. 0 when nothing started.
pid_t StartProgram(TScriptCall& call, int outputFd) {
    TScripter& scripter = ScripterOf(call);
    const TString program = call.ArgString(0);
    const TString parameter = call.ArgCount() > 1 ? call.ArgString(1) : TString();
    const TString directory = call.ArgCount() > 2 ? call.ArgString(2) : TString();
    const TStringList& programs = scripter.Programs();
    if (program.empty() || std::find(programs.begin(), programs.end(), program) == programs.end()) return 0;
    // The program starts in the very folder that was checked, whatever its name leads to by then.
    const TFileArea area(ScriptDatabase(scripter));
    const TFileDescriptor folder = ScriptFindFile(scripter, area, directory, true);
    if (!folder) return 0;
    const TString workingDirectory = DescriptorTarget(folder.Get());

    const std::string path = StrToUtf8(program);
    std::vector<std::string> arguments = Words(parameter);
    arguments.insert(arguments.begin(), path);
    std::vector<char*> argv;
    for (std::string& argument : arguments) argv.push_back(argument.data());
    argv.push_back(nullptr);
    std::string home = "HOME=" + StrToUtf8(workingDirectory);
    std::string pathVariable = "PATH=/usr/bin:/bin";
    std::string language = "LANG=C.UTF-8";
    char* environment[] = {pathVariable.data(), language.data(), home.data(), nullptr};

    TSpawnSetup setup;
    posix_spawn_file_actions_addopen(&setup.Actions, 0, "/dev/null", O_RDONLY, 0);
    if (outputFd >= 0)
        posix_spawn_file_actions_adddup2(&setup.Actions, outputFd, 1);
    else
        posix_spawn_file_actions_addopen(&setup.Actions, 1, "/dev/null", O_WRONLY, 0);
    posix_spawn_file_actions_addopen(&setup.Actions, 2, "/dev/null", O_WRONLY, 0);
    posix_spawn_file_actions_addfchdir_np(&setup.Actions, folder.Get());
    posix_spawn_file_actions_addclosefrom_np(&setup.Actions, 3);
    sigset_t signals;
    sigemptyset(&signals);
    posix_spawnattr_setsigmask(&setup.Attributes, &signals);
    sigset_t defaults;
    sigfillset(&defaults);
    sigdelset(&defaults, SIGKILL);
    sigdelset(&defaults, SIGSTOP);
    posix_spawnattr_setsigdefault(&setup.Attributes, &defaults);
    posix_spawnattr_setpgroup(&setup.Attributes, 0);
    posix_spawnattr_setflags(&setup.Attributes, POSIX_SPAWN_SETPGROUP | POSIX_SPAWN_SETSIGMASK | POSIX_SPAWN_SETSIGDEF);
    pid_t pid = 0;
    if (posix_spawn(&pid, path.c_str(), &setup.Actions, &setup.Attributes, argv.data(), environment) != 0) return 0;
    scripter.AddChild(pid);
    return pid;
}

void SystemShell(TScriptCall& call) { StartProgram(call, -1); }

// Waits for the program while it writes, ending it at a halt or the run's deadline: what it wrote
// to its standard output is the answer.
void SystemShellWait(TScriptCall& call) {
    int pipeFds[2];
    if (::pipe2(pipeFds, O_CLOEXEC) != 0) {
        call.Return(TScriptValue(TString()));
        return;
    }
    const pid_t pid = StartProgram(call, pipeFds[1]);
    ::close(pipeFds[1]);
    if (pid == 0) {
        ::close(pipeFds[0]);
        call.Return(TScriptValue(TString()));
        return;
    }
    TScripter& scripter = ScripterOf(call);
    TScriptEngine& engine = call.Engine();
    TScriptBudget& budget = engine.Budget();
    std::string output;
    size_t charged = 0;
    bool stopped = false, overBudget = false;
    const auto mustStop = [&] { return engine.StopReason() != TScriptStop::stNone; };
    for (;;) {
        if (mustStop()) {
            stopped = true;
            break;
        }
        pollfd poller{pipeFds[0], POLLIN, 0};
        const int ready = ::poll(&poller, 1, 10);
        if (ready < 0 && errno != EINTR) break;
        if (ready <= 0) continue;
        char buffer[65536];
        const ssize_t got = ::read(pipeFds[0], buffer, sizeof buffer);
        if (got < 0 && errno == EINTR) continue;
        if (got <= 0) break;
        if (!budget.Charge(static_cast<size_t>(got) * 3)) {
            overBudget = true;
            break;
        }
        charged += static_cast<size_t>(got) * 3;
        output.append(buffer, static_cast<size_t>(got));
    }
    ::close(pipeFds[0]);
    if (stopped || overBudget) ::kill(-pid, SIGKILL);
    int status = 0;
    for (;;) {
        const pid_t done = ::waitpid(pid, &status, WNOHANG);
        if (done == pid || (done < 0 && errno != EINTR)) break;
        if (mustStop()) ::kill(-pid, SIGKILL);
        ::usleep(10000);
    }
    scripter.RemoveChild(pid);
    budget.Release(charged);
    if (overBudget) throw TScriptLimit{TScriptStop::stMemory};
    // Past the deadline the run ends here, not after the statements that would follow; a halted
    // run ends before its next statement anyway.
    if (stopped && engine.StopReason() == TScriptStop::stTime) throw TScriptLimit{TScriptStop::stTime};
    call.Return(TScriptValue(Utf8ToStr(output)));
}

void SystemSleep(TScriptCall& call) { call.Engine().Wait(call.ArgInt64(0)); }

}  // namespace

void DefineDatabaseNatives(TScriptLibrary& library) {
    library.DefineFunction(u"DatabaseVariable", 1, 0, RunDatabaseVariable);
}

// A file may lie on a slow disk or be large: the limits are looked at before each.
void DefineFileNatives(TScriptLibrary& library) {
    library.DefineFunction(u"CopyDirectory", 2, 0, Lengthy<FileCopyDirectoryNative>);
    library.DefineFunction(u"CopyFile", 3, 1, Lengthy<FileCopyFileNative>);
    library.DefineFunction(u"DeleteFile", 1, 0, Lengthy<FileDeleteFileNative>);
    library.DefineFunction(u"FileExists", 1, 0, Lengthy<FileExistsNative>);
    library.DefineFunction(u"MoveFile", 3, 1, Lengthy<FileMoveFileNative>);
    library.DefineFunction(u"RenameFile", 2, 0, Lengthy<FileRenameFileNative>);
}

void DefineOutputNatives(TScriptLibrary& library) {
    library.DefineFunction(u"AddOutput", 0, 0, OutputAddOutput);
    library.DefineFunction(u"ClearOutput", 0, 0, OutputClearOutput);
    library.DefineFunction(u"GetInput", 1, 0, OutputGetInput);
    library.DefineFunction(u"GetOutput", 2, 1, OutputGetOutput);
    library.DefineFunction(u"SetOutput", 3, 1, OutputSetOutput);
}

void DefineSystemNatives(TScriptLibrary& library) {
    library.DefineFunction(u"GUid", 0, 0, SystemGuid);
    library.DefineFunction(u"RaiseError", 1, 0, SystemRaiseError);
    library.DefineFunction(u"Shell", 3, 2, SystemShell);
    library.DefineFunction(u"ShellWait", 3, 2, Lengthy<SystemShellWait>);
    library.DefineFunction(u"Sleep", 1, 0, SystemSleep);
}

}  // namespace molvex

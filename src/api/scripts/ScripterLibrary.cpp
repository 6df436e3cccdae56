/*
 * Builds the one library that script runs share, and gives its natives the way from a call back to
 * the run and from a file name to a file the run may use. ScriptFilePath resolves a name and asks
 * ScriptFileAllowed about it; ScriptFindFile opens an existing file or folder on top of that. A
 * write goes through ScriptStartFile, then the caller's writing, then ScriptCommitFile. The last
 * three hold the database's command lock while ScriptFileAllowed takes it again on the same
 * thread, so the lock has to admit that nesting.
 */
#include "api/scripts/ScripterLibrary.h"

#include <sys/stat.h>

#include "api/scripts/ScriptNatives.h"
#include "api/scripts/Scripter.h"
#include "command/DataCommand.h"
#include "foundation/HttpCommandStrings.h"
#include "foundation/Lock.h"
#include "foundation/UtilProcess.h"
#include "foundation/UtilString.h"
#include "security/FileArea.h"
#include "security/FileAreaWriter.h"
#include "security/FilePermissionList.h"
#include "security/SecurityDatabase.h"
#include "security/UtilFileArea.h"

namespace molvex {

namespace {

std::shared_ptr<const TScriptLibrary> BuildLibrary() {
    auto library = std::make_shared<TScriptLibrary>();
    library->AddConstant(u"DoubleQuote", TScriptValue(TString(u"\"")));
    library->AddConstant(u"NewLine", TScriptValue(TString(u"\n")));
    library->AddConstant(u"PathDelim", TScriptValue(TString(u"/")));
    library->AddConstant(u"Quote", TScriptValue(TString(u"'")));
    library->AddConstant(u"SystemPlatform", TScriptValue(GetPlatformName()));
    library->AddConstant(u"Tab", TScriptValue(TString(u"\t")));

    DefineTextNatives(*library);
    DefineDatabaseNatives(*library);
    DefineDateNatives(*library);
    DefineFileNatives(*library);
    DefineOutputNatives(*library);
    DefineMathNatives(*library);
    DefineSystemNatives(*library);
    // Both classes must be defined before the loops below, which tie each numbered object to one
    // of these references.
    const TScriptClass& commandClass = DefineCommandClass(*library);
    const TScriptClass& stringsClass = DefineStringsClass(*library);

    // Only the names are declared here: the values differ from run to run, while the library is
    // shared and const.
    for (const char16_t* name : {u"ClientUserAgent", u"ClientUserAgentHash", u"ClientIp", u"ClientIpHash",
                                 u"ServerHost", u"ServerPort", u"User"})
        library->DeclareRunConstant(name);
    // Numbering starts at 1, so the names run from Command1 to Command20. kObjects also sizes the
    // arrays in TScripter, which keeps names and slots in step.
    for (int i = 1; i <= TScripter::kObjects; ++i) library->DeclareRunObject(u"Command" + IntToStr(i), commandClass);
    for (int i = 1; i <= TScripter::kObjects; ++i) library->DeclareRunObject(u"Strings" + IntToStr(i), stringsClass);
    return library;
}

}  // namespace

const std::shared_ptr<const TScriptLibrary>& ScripterLibrary() {
    // The language runs this initialiser once, even when several threads arrive together; later
    // calls return the same pointer.
    static const std::shared_ptr<const TScriptLibrary> library = BuildLibrary();
    return library;
}

// The cast from void* checks nothing, so the engine's host must have been handed over as a
// TScripter*.
TScripter& ScripterOf(TScriptCall& call) { return *static_cast<TScripter*>(call.Host()); }

// Null when the run has no command or the command no database, so callers test the result. The
// pointer is not owned.
TCommandDatabase* ScriptDatabase(TScripter& scripter) {
    TDataCommand* command = scripter.DataCommand();
    return command != nullptr ? command->Database().get() : nullptr;
}

bool ScriptFilePath(TScripter& scripter, TStringView name, TString& path, bool allowRoot) {
    path.clear();
    TCommandDatabase* database = ScriptDatabase(scripter);
    if (database == nullptr) return false;
    // Whatever FileAreaPath writes as its answer ends in this local object; the script's caller
    // learns only true or false.
    THttpCommandStrings refused;
    if (!FileAreaPath(refused, database, name, path, u"File", allowRoot)) return false;
    // The entry of the name as given and that of the file it leads to: a link inside the area
    // must not open a restricted file under a second name.
    if (!ScriptFileAllowed(scripter, FileAreaKey(name)) ||
        !ScriptFileAllowed(scripter, FileAreaRealKey(database, name))) {
        // FileAreaPath has already filled the path, so it is emptied again before the refusal.
        path.clear();
        return false;
    }
    return true;
}

bool ScriptFileAllowed(TScripter& scripter, TStringView key) {
    TCommandDatabase* database = ScriptDatabase(scripter);
    auto* security = dynamic_cast<TSecurityDatabase*>(database);
    // A null database and one of another class both arrive here as null: the first is refused, the
    // second has no file permissions to ask and allows the file.
    if (security == nullptr) return database != nullptr;
    const TLockScope read(database->CommandLock(), false);
    // Without the lock the permissions are not read and the answer is no.
    return read.Locked() && security->FilePermissions().HasPermission(scripter.DataCommand()->User().get(), key);
}

TFileDescriptor ScriptFindFile(TScripter& scripter, const TFileArea& area, TStringView name, bool directory) {
    TCommandDatabase* database = ScriptDatabase(scripter);
    if (database == nullptr) return TFileDescriptor();
    const TLockScope read(database->CommandLock(), false);
    TString path, key;
    // The directory flag doubles as allowRoot, so the area's root is accepted only when a folder
    // is sought.
    if (!read.Locked() || !ScriptFilePath(scripter, name, path, directory)) return TFileDescriptor();
    TFileDescriptor found = area.Find(name);
    struct stat status;
    // Type and key are taken from the open descriptor, not from the name, so the decision concerns
    // the very file that is returned.
    if (!found || ::fstat(found.Get(), &status) != 0 || !area.KeyOf(found.Get(), key)) return TFileDescriptor();
    // Folders have no entries of their own.
    const bool usable =
        directory ? S_ISDIR(status.st_mode) : S_ISREG(status.st_mode) && ScriptFileAllowed(scripter, key);
    return usable ? std::move(found) : TFileDescriptor();
}

bool ScriptStartFile(TScripter& scripter, const TFileArea& area, TStringView name, TFileAreaWriter& writer) {
    TCommandDatabase* database = ScriptDatabase(scripter);
    if (database == nullptr) return false;
    const TLockScope read(database->CommandLock(), false);
    TString path, error;
    // The writer is opened last, so a refusal by an earlier test leaves nothing to discard.
    if (!read.Locked() || !ScriptFilePath(scripter, name, path) || area.IsDirectory(name, false) ||
        !writer.Open(area, name, error))
        return false;
    // The key comes from the opened writer, hence this second permission check after the one by
    // name.
    if (ScriptFileAllowed(scripter, writer.Key())) return true;
    writer.Discard();
    return false;
}

bool ScriptCommitFile(TScripter& scripter, TStringView name, TFileAreaWriter& writer, bool overwrite) {
    TCommandDatabase* database = ScriptDatabase(scripter);
    if (database == nullptr) return false;
    {
        const TLockScope read(database->CommandLock(), false);
        TString path, error;
        bool exists = false;
        // The lock was free while the caller wrote, so path and permission are checked anew; a
        // refusal here throws the written data away.
        if (!read.Locked() || !ScriptFilePath(scripter, name, path) || !ScriptFileAllowed(scripter, writer.Key())) {
            writer.Discard();
            return false;
        }
        if (!writer.Commit(overwrite, exists, error)) return false;
    }
    // Runs after the block has released the lock, so other commands need not wait for the folder
    // to be synced.
    writer.SyncFolder();
    return true;
}

}  // namespace molvex

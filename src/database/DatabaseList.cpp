#include "database/DatabaseList.h"

#include <algorithm>
#include <chrono>
#include <map>
#include <thread>

#include "command/CommandHost.h"
#include "command/DataCommand.h"
#include "database/UtilDatabaseFile.h"
#include "foundation/Clock.h"
#include "foundation/FileSystem.h"
#include "foundation/Log.h"
#include "foundation/ProcessObject.h"
#include "foundation/TextReader.h"
#include "foundation/UtilDate.h"
#include "foundation/UtilFile.h"
#include "foundation/UtilString.h"
#include "model/scripts/RunScripterList.h"
#include "security/UserList.h"
#include "security/UtilPassword.h"

namespace molvex {

namespace {

using IO = TIdentifierOption;

// The list's entry of one database: its name and number in the list's indexes, and the database.
class TDatabaseEntry : public TIdentifier {
public:
    explicit TDatabaseEntry(std::shared_ptr<TDatabase> database) : FDatabase(std::move(database)) {}
    const std::shared_ptr<TDatabase>& Database() const { return FDatabase; }

private:
    std::shared_ptr<TDatabase> FDatabase;
};

const TDatabaseEntry& Entry(const TIdentifier& identifier) { return static_cast<const TDatabaseEntry&>(identifier); }

void DirectoryError(THttpCommandStrings& output, TStringView message, TStringView directory) {
    output.Error(message);
    output.Value(u"Directory", directory);
}

// The settings a database directory's Control.txt holds.
struct TControlSettings {
    bool HasDatabase = false;
    TString Database;
    bool Catalog = false;
    int32_t OffsetMonth = 1;
    double Saved = 36526.0;  // 2000-01-01: never saved
    bool HasVersion = false;
    int32_t Version = -1;
    TString WebDirectory;
};

bool ReadControlFile(const TString& path, TControlSettings& settings) {
    TTextReader reader;
    if (!reader.Open(path, TTextEncoding::teUtf8)) return false;
    TStringList lines;
    TString line;
    while (reader.ReadLine(line)) lines.push_back(line);
    // Of several lines with one key, the one that sorts first counts.
    std::stable_sort(lines.begin(), lines.end(),
                     [](const TString& a, const TString& b) { return StrCompareText(a, b) < 0; });
    std::map<TString, TString> values;
    for (const TString& l : lines) {
        const size_t equal = l.find(u'=');
        if (equal == TString::npos) continue;
        values.emplace(StrUpper(l.substr(0, equal)), l.substr(equal + 1));
    }
    auto value = [&](const char16_t* key, TString& text) {
        auto it = values.find(key);
        if (it == values.end()) return false;
        text = it->second;
        return true;
    };
    TString text;
    if (value(u"DATABASE", text)) {
        settings.HasDatabase = true;
        settings.Database = text;
    }
    if (value(u"CATALOG", text)) settings.Catalog = StrToBooleanDef(StrTrim(text), false);
    if (value(u"OFFSETMONTH", text)) {
        if (!StrTryInteger(text, settings.OffsetMonth) || settings.OffsetMonth < 1 || settings.OffsetMonth > 12)
            settings.OffsetMonth = 1;
    }
    if (value(u"SAVED", text)) {
        double saved;
        if (TryTextToDateTime(text, saved)) settings.Saved = saved;
    }
    if (value(u"VERSION", text)) {
        settings.HasVersion = true;
        if (!StrTryInteger(text, settings.Version)) settings.Version = 1;
    }
    if (value(u"WEBDIRECTORY", text)) settings.WebDirectory = text;
    return true;
}

// The last component of a directory: the text after its last separator.
TString LastComponent(TStringView directory) {
    const size_t slash = directory.find_last_of(u"/\\:");
    return TString(slash == TStringView::npos ? directory : directory.substr(slash + 1));
}

TProcessObject<TDatabaseList>& Slot() {
    static TProcessObject<TDatabaseList> slot;
    return slot;
}

// True, with the error, when a command running in the database calls: it holds the database's
// lock, and stopping the lock would wait for that command itself. The unloads ask this before they
// take the list's lock as well: the command would take it after the database's, against the lock
// order, and could wait forever for a save that holds the list's lock and waits for the database.
bool RefuseUnloadFromInside(THttpCommandStrings& output, TDatabase& database) {
    if (!database.Lock().HeldByThisThread()) return false;
    output.Error(u"Database cannot be unloaded by a command running in it.");
    output.Value(u"Database", database.Name());
    return true;
}

void DatabaseStopped(THttpCommandStrings& output) { output.Error(u"Database stopped."); }

// A web directory covers the paths it begins, case ignored: "/sales/" covers "/sales/x/" and
// "/SALES/".
bool WebDirectoryCovers(TStringView directory, TStringView path) {
    return !directory.empty() && path.size() >= directory.size() &&
           StrSameNoTrim(path.substr(0, directory.size()), directory);
}

// What every path a web directory covers begins with: the web module tries each path with and
// without its leading "/", so "sales/" covers what "/sales/" covers.
TString WebDirectoryClaim(TStringView directory) {
    TString claim(directory);
    if (!claim.starts_with(u'/')) claim.insert(claim.begin(), u'/');
    return claim;
}

// Some path lies under both, case ignored: one of them begins the other.
bool WebDirectoriesOverlap(TStringView a, TStringView b) {
    if (a.empty() || b.empty()) return false;
    const TString first = WebDirectoryClaim(a);
    const TString second = WebDirectoryClaim(b);
    const size_t length = std::min(first.size(), second.size());
    return StrSameNoTrim(TStringView(first).substr(0, length), TStringView(second).substr(0, length));
}

// A load goes on without the web directory it may not claim; the system log is the one place that
// tells an administrator why the directory is not protected by this database.
void LogWebDirectoryRefused(const TDatabase& database, TStringView webDirectory) {
    THttpCommandStrings input;
    THttpCommandStrings output;
    input.Add(u"LOAD DATABASE");
    input.Value(u"Database", database.Name());
    output.Add(u"Warning: Web directory already in use.");
    output.Value(u"WebDirectory", webDirectory);
    Log().AddSystem(&input, &output, nullptr);
}

}  // namespace

TDatabaseList::TDatabaseList() : TIdentifierList(nullptr, u"Database", 1024) {}

TDatabaseList::~TDatabaseList() {
    FLock.Stop();
    ClearDatabases();
}

void TDatabaseList::Stop(std::chrono::steady_clock::time_point deadline) {
    FLock.Stop();
    // Once its lock refuses every new command, the internal commands of its script runs included,
    // a database's runs are halted and waited for; a run that outlives the wait keeps its
    // database through its command, so it touches nothing freed.
    for (const std::shared_ptr<TDatabase>& database : Databases()) {
        database->Lock().Stop();
        const auto left = std::max(deadline - std::chrono::steady_clock::now(), std::chrono::steady_clock::duration{});
        database->RunScripters().Stop(std::chrono::duration_cast<std::chrono::milliseconds>(left));
    }
}

void TDatabaseList::ClearDatabases() {
    const std::vector<std::shared_ptr<TDatabase>> databases = Databases();
    for (auto it = databases.rbegin(); it != databases.rend(); ++it) {
        (*it)->Lock().Stop();
        CommandHost().DeleteDatabaseConnections(it->get());
        Remove(**it);
    }
    // The server has stopped; its next start remembers the databases it loads anew.
    std::lock_guard lock(FClosedLock);
    FClosed.clear();
}

std::vector<std::shared_ptr<TDatabase>> TDatabaseList::Databases() const {
    std::vector<std::shared_ptr<TDatabase>> databases;
    databases.reserve(Count());
    for (size_t i = 0; i < Count(); ++i) databases.push_back(Entry((*this)[i]).Database());
    return databases;
}

std::shared_ptr<TDatabase> TDatabaseList::FindDatabase(TStringView name) const {
    const TIdentifier* entry = FindNameHashIdentifier(name);
    return entry ? Entry(*entry).Database() : nullptr;
}

bool TDatabaseList::FindWebDirectory(TStringView webDirectory, std::shared_ptr<TDatabase>& database) const {
    database = nullptr;
    std::lock_guard lock(FDirectoriesLock);
    for (const std::shared_ptr<TDatabase>& candidate : Databases()) {
        if (!WebDirectoryCovers(candidate->WebDirectory(), webDirectory)) continue;
        if (!database || candidate->WebDirectoryDepth() > database->WebDirectoryDepth()) database = candidate;
    }
    return database != nullptr;
}

bool TDatabaseList::WebDirectoryClosed(TStringView webDirectory) const {
    std::lock_guard lock(FClosedLock);
    return std::any_of(FClosed.begin(), FClosed.end(), [&](const TClosedWebDirectory& closed) {
        return WebDirectoryCovers(closed.WebDirectory, webDirectory);
    });
}

bool TDatabaseList::WebDirectoryFree(const TDatabase& database, TStringView webDirectory) const {
    if (webDirectory.empty()) return true;
    if (WebDirectoryClaim(webDirectory) == u"/") return false;
    for (const TLoadedDirectory& loaded : FDirectories)
        if (loaded.Database != &database && WebDirectoriesOverlap(loaded.Database->WebDirectory(), webDirectory))
            return false;
    // A closed directory stands for the database of its name or directory, which may be this one.
    std::lock_guard lock(FClosedLock);
    return std::none_of(FClosed.begin(), FClosed.end(), [&](const TClosedWebDirectory& closed) {
        return !StrSame(closed.Name, database.Name()) && !StrSamePath(closed.Directory, database.Directory()) &&
               WebDirectoriesOverlap(closed.WebDirectory, webDirectory);
    });
}

TString TDatabaseList::ClosingWebDirectory(const TDatabase& database) const {
    if (!database.FWebDirectory.empty()) return database.FWebDirectory;
    const TString& refused = database.FRefusedWebDirectory;
    // "/" is refused so that the public web space stays public.
    if (refused.empty() || WebDirectoryClaim(refused) == u"/") return TString();
    const TString claim = WebDirectoryClaim(refused);
    const bool protectedByLoaded =
        std::any_of(FDirectories.begin(), FDirectories.end(), [&](const TLoadedDirectory& loaded) {
            const TString& other = loaded.Database->FWebDirectory;
            return !other.empty() && WebDirectoryCovers(WebDirectoryClaim(other), claim);
        });
    return protectedByLoaded ? TString() : refused;
}

bool TDatabaseList::ClaimWebDirectory(THttpCommandStrings& output, TDatabase& database, TStringView webDirectory) {
    std::lock_guard lock(FDirectoriesLock);
    if (!WebDirectoryFree(database, webDirectory)) {
        output.Error(u"Web directory already in use.");
        output.Value(u"WebDirectory", webDirectory);
        return false;
    }
    database.FWebDirectory = TString(webDirectory);
    // The settings decided: a directory the load refused is neither kept nor closed any longer.
    database.FRefusedWebDirectory.clear();
    OpenWebDirectory(database);
    return true;
}

void TDatabaseList::RememberWebDirectory(TStringView directory) {
    TControlSettings settings;
    const TString controlFile = FileToSlash(directory) + u"/" + TDatabase::kControlFile;
    if (!FileSystem().FileExists(controlFile) || !ReadControlFile(controlFile, settings)) return;
    CloseWebDirectory({settings.HasDatabase ? settings.Database : LastComponent(directory), TString(directory),
                       TDatabase::WebDirectoryText(settings.WebDirectory)});
}

void TDatabaseList::CloseWebDirectory(TClosedWebDirectory closed) {
    std::lock_guard lock(FClosedLock);
    std::erase_if(FClosed, [&](const TClosedWebDirectory& other) {
        return StrSame(other.Name, closed.Name) || StrSamePath(other.Directory, closed.Directory);
    });
    if (!closed.WebDirectory.empty()) FClosed.push_back(std::move(closed));
}

void TDatabaseList::OpenWebDirectory(const TDatabase& database) {
    std::lock_guard lock(FClosedLock);
    std::erase_if(FClosed, [&](const TClosedWebDirectory& closed) {
        return StrSame(closed.Name, database.Name()) || StrSamePath(closed.Directory, database.Directory());
    });
}

bool TDatabaseList::DirectoryLoaded(TStringView directory) const {
    for (const std::shared_ptr<TDatabase>& database : Databases())
        if (StrSamePath(database->Directory(), directory)) return true;
    return false;
}

void TDatabaseList::Insert(const std::shared_ptr<TDatabase>& database) {
    auto entry = std::make_unique<TDatabaseEntry>(database);
    entry->SetName(database->Name());
    TIdentifier& inserted = InsertIdentifier(std::move(entry));
    database->SetNumber(inserted.Number());
    TString refused;
    {
        std::lock_guard lock(FDirectoriesLock);
        if (!WebDirectoryFree(*database, database->FWebDirectory)) {
            refused = database->FWebDirectory;
            database->FRefusedWebDirectory = refused;
            database->FWebDirectory.clear();
        }
        // Loaded, the database protects its directory itself; one its load refused may stay closed.
        if (refused.empty())
            OpenWebDirectory(*database);
        else
            CloseWebDirectory({database->Name(), database->Directory(), ClosingWebDirectory(*database)});
        FDirectories.push_back({database->Name(), database->Directory(), database.get()});
    }
    if (!refused.empty()) LogWebDirectoryRefused(*database, refused);
}

void TDatabaseList::Remove(const TDatabase& database) {
    for (size_t i = 0; i < Count(); ++i)
        if (Entry((*this)[i]).Database().get() == &database) {
            DeleteIdentifier(&(*this)[i]);
            break;
        }
    std::lock_guard lock(FDirectoriesLock);
    std::erase_if(FDirectories, [&](const TLoadedDirectory& loaded) { return loaded.Database == &database; });
    // As the database stands now: a web directory edited while it was loaded is the one it protects.
    CloseWebDirectory({database.Name(), database.Directory(), ClosingWebDirectory(database)});
}

bool TDatabaseList::CheckAwayFromDatabases(THttpCommandStrings& output, TStringView directory) const {
    // No directory at all names none; the operation answers that itself.
    if (StrTrim(directory).empty()) return true;
    std::vector<TLoadedDirectory> loaded;
    {
        std::lock_guard lock(FDirectoriesLock);
        loaded = FDirectories;
    }
    // Compared as resolved paths: a link or ".." leads nowhere else than the plain path would.
    for (const TLoadedDirectory& database : loaded) {
        if (!StrPathWithin(directory, database.Directory) && !StrPathWithin(database.Directory, directory)) continue;
        DirectoryError(output, u"Database directory already loaded.", directory);
        output.Value(u"Database", database.Name);
        return false;
    }
    return true;
}

bool TDatabaseList::StopDatabase(THttpCommandStrings& output, TDatabase& database) {
    if (RefuseUnloadFromInside(output, database)) return false;
    database.Lock().Stop();
    return true;
}

bool TDatabaseList::CloseDatabase(THttpCommandStrings& output, TDatabase& database) {
    if (RefuseUnloadFromInside(output, database)) return false;
    if (database.Lock().Close()) return true;
    DatabaseStopped(output);
    return false;
}

bool TDatabaseList::Contains(const TDatabase& database) const {
    for (size_t i = 0; i < Count(); ++i)
        if (Entry((*this)[i]).Database().get() == &database) return true;
    return false;
}

// ---- Create and load -----------------------------------------------------------------------

std::shared_ptr<TDatabase> TDatabaseList::CreateDatabase(TDataCommand& command) {
    if (!FLock.BeginWrite()) return nullptr;
    std::shared_ptr<TDatabase> created;
    command.Guarded(u"6E1B9D47-2C85-4A3F-9B60-8D4E2A7C1F53", [&] {
        const TString adminPassword = command.Text(u"AdminPassword");
        const bool catalog = command.Bool(u"Catalog");
        const bool createAdmin = command.Bool(u"CreateAdmin");
        const bool createDirectory = command.Bool(u"CreateDirectory");
        const TString directory = command.Text(u"Directory");
        // Not given, or not a number (an internal caller's line), the year starts in January.
        int32_t offsetMonth = 1;
        if (!StrTryInteger(command.Text(u"OffsetMonth"), offsetMonth)) offsetMonth = 1;

        TString name;
        if (!ParseCreate(command, name)) return;
        if (!CheckOffsetMonth(command.Output(), offsetMonth)) return;
        if (DirectoryLoaded(directory))
            return DirectoryError(command.Output(), u"Database directory already loaded.", directory);
        const bool exists = DirectoryExists(directory);
        if (!exists && !createDirectory) return DirectoryError(command.Output(), u"Directory not found.", directory);
        if (exists && !FileIsDirectoryEmpty(directory))
            return DirectoryError(command.Output(), u"Not empty.", directory);
        if (!exists && !FileCreateDirectory(directory, false))
            return DirectoryError(command.Output(), u"Directory not created.", directory);
        if (createAdmin && adminPassword.empty()) {
            command.Output().Error(u"Empty admin password.");
            return;
        }

        auto database = std::make_shared<TDatabase>(Clock().Now(), offsetMonth);
        database->SetName(name);
        database->SetCatalog(catalog);
        database->SetDirectory(directory);
        if (createAdmin) {
            auto admin = std::make_unique<TUser>();
            admin->SetName(u"Admin");
            admin->Options().Include(IO::ioAdmin);
            TUser& user = static_cast<TUser&>(database->Users().InsertIdentifier(std::move(admin)));
            user.SetPasswordHash(HashPassword(adminPassword));
        }
        if (!database->SaveFile(command)) return;
        Insert(database);
        database->ShowDatabase(command);
        created = database;
    });
    FLock.EndWrite();
    return created;
}

std::shared_ptr<TDatabase> TDatabaseList::LoadDatabase(const TLoadDatabaseOptions& options, THttpCommand& command,
                                                       TDatabase* unload) {
    if ((unload && RefuseUnloadFromInside(command.Output(), *unload)) || !FLock.BeginWrite()) return nullptr;
    std::shared_ptr<TDatabase> loaded;
    command.Guarded(u"C3A85F12-7D4E-4B96-A1C8-5E2F9B6D3A07", [&] { loaded = DoLoad(options, command, unload); });
    FLock.EndWrite();
    return loaded;
}

std::shared_ptr<TDatabase> TDatabaseList::DoLoad(const TLoadDatabaseOptions& options, THttpCommand& command,
                                                 TDatabase* unload) {
    if (unload) {
        if (!StopDatabase(command.Output(), *unload)) return nullptr;
        CommandHost().DeleteDatabaseConnections(unload);
        Remove(*unload);
    }
    const TString& directory = options.Directory;
    if (!DirectoryExists(directory)) {
        DirectoryError(command.Output(), u"Directory not found.", directory);
        return nullptr;
    }
    if (DirectoryLoaded(directory)) {
        DirectoryError(command.Output(), u"Database directory already loaded.", directory);
        return nullptr;
    }
    // A save that was cut off after it committed is finished before anything is read.
    TStringList failures;
    if (!RecoverDatabaseDirectory(FileToSlash(directory), failures)) {
        command.Output().Error(u"Reading file.");
        command.Output().Value(u"File", FileToSlash(directory) + u"/" + kSaveCommitFile);
        for (const TString& failure : failures) command.Output().Value(u"Message", failure);
        return nullptr;
    }
    const TString controlFile = FileToSlash(directory) + u"/" + TDatabase::kControlFile;
    TControlSettings settings;
    if (!FileSystem().FileExists(controlFile) || !ReadControlFile(controlFile, settings)) {
        DirectoryError(command.Output(), u"Database control file not found.", directory);
        command.Output().Value(u"ControlFile", controlFile);
        return nullptr;
    }
    if (!settings.HasVersion) {
        command.Output().Error(u"Database version not found in control file.");
        return nullptr;
    }
    if (settings.Version > TDatabase::kVersion) {
        DirectoryError(command.Output(), u"Invalid database version.", directory);
        command.Output().Value(u"Found", settings.Version);
        command.Output().Value(u"Expected", TDatabase::kVersion);
        return nullptr;
    }
    const bool hasName = options.Database || settings.HasDatabase;
    const TString name = options.Database       ? *options.Database
                         : settings.HasDatabase ? settings.Database
                                                : LastComponent(directory);
    // The log entry of a load names the database it took.
    if (!options.Database) command.Input().Add(u"DATABASE=" + name);
    if (!CheckNewName(command.Output(), name)) return nullptr;

    auto database = std::make_shared<TDatabase>(settings.Saved, settings.OffsetMonth);
    database->SetName(name);
    database->SetCatalog(settings.Catalog);
    database->SetWebDirectory(settings.WebDirectory);
    database->SetDirectory(directory);
    database->SetHasName(hasName);
    if (!database->LoadFile(command)) return nullptr;
    Insert(database);
    command.Output().Ok();
    return database;
}

void TDatabaseList::ReloadDatabase(TDatabase& database, THttpCommand& command) {
    const TLoadDatabaseOptions options{database.Directory(), database.Name()};
    command.Output().Clear();
    LoadDatabase(options, command, &database);
}

// ---- Unload --------------------------------------------------------------------------------

void TDatabaseList::UnloadDatabase(TDatabase& database, TDataCommand& command) {
    // Unloaded by another request meanwhile: its save would write its old state over the
    // directory, which may have been loaded and saved again since.
    if (!CloseDatabase(command.Output(), database)) return;
    if (!FLock.BeginWrite()) return DatabaseStopped(command.Output());
    command.Guarded(u"9A4C7E25-1F68-4D3B-8E92-6B0D3F5A1C84", [&] {
        // A reload stopped and replaced it while its close waited.
        if (!Contains(database)) return DatabaseStopped(command.Output());
        if (command.Bool(u"Save") && !database.SaveFile(command)) {
            database.Lock().Reset();
            return;
        }
        CommandHost().DeleteDatabaseConnections(&database);
        Remove(database);
        command.Output().Ok();
    });
    FLock.EndWrite();
}

void TDatabaseList::UnloadDatabases(TDataCommand& command) {
    // Each database is closed before the list's lock is taken: the unloads wait for the commands
    // running in them, and a long one would otherwise keep every other database's list
    // operations waiting too.
    std::vector<std::shared_ptr<TDatabase>> databases;
    {
        const TLockScope list(FLock, false);
        if (!list.Locked()) return DatabaseStopped(command.Output());
        databases = Databases();
    }
    // One that another request unloads meanwhile is that request's to answer for.
    std::vector<std::shared_ptr<TDatabase>> closed;
    for (auto it = databases.rbegin(); it != databases.rend(); ++it)
        if (!RefuseUnloadFromInside(command.Output(), **it) && (*it)->Lock().Close()) closed.push_back(*it);
    if (!FLock.BeginWrite()) {
        for (const std::shared_ptr<TDatabase>& database : closed) database->Lock().Reset();
        return DatabaseStopped(command.Output());
    }
    command.Guarded(u"2D7F3B94-6A15-4C8E-B2D0-9F4A1E6C3B57", [&] {
        const bool save = command.Bool(u"Save");
        for (const std::shared_ptr<TDatabase>& database : closed) {
            if (!Contains(*database)) continue;
            if (save && !database->SaveFile(command)) {
                database->Lock().Reset();
                continue;
            }
            CommandHost().DeleteDatabaseConnections(database.get());
            Remove(*database);
        }
        command.Statistic().Value(u"Records", static_cast<int32_t>(Count()));
        if (command.Output().Empty()) command.Output().Ok();
    });
    FLock.EndWrite();
}

// ---- Save, export, copy --------------------------------------------------------------------

namespace {

// The list's lock for reading, for an operation on one database. Not taken when the calling thread
// holds that database's lock (a command run inside another command's run): the held lock already
// keeps the database loaded, since its unload waits for it, and taking the list's lock after it
// would go against the lock order and wait forever for a reload of that database, which holds
// the list's lock while it waits for this thread.
TLockScope ListReadScope(TDatabaseList& list, TDatabase& database) {
    return TLockScope(list.Lock(), false, database.Lock().HeldByThisThread());
}

}  // namespace

void TDatabaseList::SaveDatabase(TDatabase& database, THttpCommand& command) {
    const TLockScope list = ListReadScope(*this, database);
    if (!list.Locked()) return;
    command.Guarded(u"47B2E8C1-9D36-4A5F-8C17-3E6A0D9B2F48", [&] {
        TLockScope lock(database.Lock(), false);
        if (!lock.Locked()) return DatabaseStopped(command.Output());
        if (database.SaveFile(command)) command.Output().Ok();
    });
}

void TDatabaseList::SaveDatabases(THttpCommand& command) {
    if (!FLock.BeginRead()) return;
    command.Guarded(u"E5C9A3D7-4B12-4F68-9A0E-7C3D5B1F8E26", [&] {
        for (const std::shared_ptr<TDatabase>& database : Databases()) {
            // The read lock keeps writers out of the database while it is written.
            TLockScope lock(database->Lock(), false);
            if (lock.Locked()) database->SaveFile(command);
        }
        if (command.Output().Empty()) command.Output().Ok();
    });
    FLock.EndRead();
}

void TDatabaseList::ExportDatabase(TDatabase& database, const TExportDatabaseOptions& options, THttpCommand& command) {
    const TLockScope list = ListReadScope(*this, database);
    if (!list.Locked()) return;
    command.Guarded(u"1B8F4D6A-3E27-4C95-B7A1-0D5E9C2F6A83", [&] {
        TLockScope lock(database.Lock(), false);
        if (!lock.Locked()) return DatabaseStopped(command.Output());
        // An export there would replace the texts or meet the .temp files of that database's save.
        const TString directory = FileToSlash(options.Directory);
        if (DirectoryExists(directory) && !CheckAwayFromDatabases(command.Output(), directory)) return;
        if (database.SaveText(options, command)) command.Output().Ok();
    });
}

void TDatabaseList::CopyDatabaseDirectory(TDatabase& database, TDataCommand& command) {
    if (!FLock.BeginWrite()) return;
    command.Guarded(u"8C3E6A1F-5D49-4B72-9E08-2A7F4C1D6B95", [&] {
        TLockScope lock(database.Lock(), true);
        if (lock.Refused()) return command.Output().Error(kWriteUnderReadLock);
        if (!lock.Locked()) return DatabaseStopped(command.Output());
        const bool clear = command.Bool(u"Clear");
        const bool save = command.Bool(u"Save");
        const TString directory = FileToSlash(command.Text(u"Directory"));
        // Everything is checked before anything is touched. Copying onto, into or around a loaded
        // database's directory would destroy or corrupt it; Clear removes only the remains of an
        // earlier copy or save, never a database (loaded or not) nor files of anyone else.
        if (!CheckAwayFromDatabases(command.Output(), directory)) return;
        if (!FileIsDirectoryEmpty(directory)) {
            if (!clear) return DirectoryError(command.Output(), u"Directory not empty.", directory);
            TString foreign;
            switch (CheckClearableDirectory(directory, foreign)) {
                case TClearableDirectory::cdClearable:
                    break;
                case TClearableDirectory::cdDatabase:
                    return DirectoryError(command.Output(), u"Directory not empty.", directory);
                case TClearableDirectory::cdForeign:
                    DirectoryError(command.Output(), u"Directory not cleared.", directory);
                    command.Output().Value(u"File", foreign);
                    return;
            }
        }
        if (save && !database.SaveFile(command)) return;
        // The copy deletes what the directory holds and copies the database into it.
        if (!FileCopyDirectory(database.DatabaseDirectory(), directory)) {
            command.Output().Error(u"Directory not copied.");
            command.Output().Value(u"Source", database.Directory());
            command.Output().Value(u"Destination", directory);
            return;
        }
        command.Output().Ok();
    });
    FLock.EndWrite();
}

// ---- Listings ------------------------------------------------------------------------------

void TDatabaseList::ShowDatabases(TDataCommand& command) {
    if (!FLock.BeginRead()) return;
    command.Guarded(u"D2A6F9C4-8E13-4B57-A3D0-6F1C8B4E2A79", [&] {
        ShowListing(command, [&](TIdentifier& entry) {
            // The record reads the database's settings and counts its objects, which change under
            // its lock.
            TDatabase& database = *Entry(entry).Database();
            TLockScope lock(database.Lock(), false);
            database.WriteRecord(command);
        });
    });
    FLock.EndRead();
}

void TDatabaseList::ShowDatabaseCatalog(TCommandAnswer& command) {
    if (!FLock.BeginRead()) return;
    command.Guarded(u"7F5B1C83-2A9E-4D64-B8F3-1E7C5A9D3B26", [&] {
        command.WriteFieldsPart();
        command.InitRecords();
        int32_t records = 0;
        for (TIdentifier* entry : LoadSorted(TIdentifierSort::isName, TIdentifierOrder::ioAscending)) {
            if (!Entry(*entry).Database()->Catalog()) continue;
            command.WriteString(entry->Name());
            ++records;
        }
        command.EndRecords(records);
    });
    FLock.EndRead();
    std::this_thread::sleep_for(std::chrono::milliseconds(10));
}

// ---- Process object ------------------------------------------------------------------------

TDatabaseList& DatabaseList() {
    if (TDatabaseList* list = Slot().Get()) return *list;
    static TDatabaseList defaultList;
    return defaultList;
}

void SetDatabaseList(std::shared_ptr<TDatabaseList> list) { Slot().Set(std::move(list)); }

}  // namespace molvex

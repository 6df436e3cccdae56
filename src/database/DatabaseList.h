#pragma once

#include <chrono>
#include <memory>
#include <mutex>
#include <optional>
#include <utility>
#include <vector>

#include "command/IdentifierList.h"
#include "database/Database.h"
#include "foundation/Lock.h"

namespace molvex {

class TCommandAnswer;
class TDataCommand;
class THttpCommand;
class THttpCommandStrings;

// What a load reads: the database directory, and the name the database takes; without one it is
// the name in the directory's control file, else the directory's last component.
struct TLoadDatabaseOptions {
    TString Directory;
    std::optional<TString> Database;
};

// The databases the server has loaded. The list's entries are the databases' names and numbers;
// each entry shares the ownership of its database with the sessions and requests that use it.
//
// One lock order holds for the whole server: this list's lock, then a database's command lock,
// then its save or export lock, then the session list's lock. So the save, export and copy
// operations take the database's command lock themselves, inside the list's lock, and their
// commands declare none. A command running in a database that saves or exports it already holds
// the database's lock; that lock then keeps the database loaded, and the list's is not taken.
// An unload closes the database's lock before it takes the list's: nobody waits for a closed lock
// (it turns every entry away), so this goes against no one's order.
class TDatabaseList : public TIdentifierList {
public:
    TDatabaseList();
    ~TDatabaseList() override;

    TLock& Lock() { return FLock; }
    // Stops the list's lock and, in list order, every database's command lock, then halts the
    // database's script runs and waits for them to end, all databases together until the deadline
    // (600 seconds from now without one).
    void Stop(std::chrono::steady_clock::time_point deadline);
    void Stop() { Stop(std::chrono::steady_clock::now() + std::chrono::seconds(600)); }

    // The caller holds the list's lock (either mode).
    std::shared_ptr<TDatabase> FindDatabase(TStringView name) const;
    bool FindWebDirectory(TStringView webDirectory, std::shared_ptr<TDatabase>& database) const;
    // Sets the web directory of a loaded database as "Edit Database Settings" gives it (empty:
    // none). Refused, with "Web directory already in use." and WebDirectory=<value>, for "/" (the
    // whole web space) and for one that equals, lies inside or contains the web directory of
    // another database, loaded or closed (WebDirectoryClosed): a path under the directories of two
    // databases would be open to the users of one of them only.
    // A load leaves such a directory of its control file unset, with a warning in the system log,
    // and keeps it closed unless it is "/" or lies inside the directory of a loaded database,
    // which protects it: which of two databases a directory belongs to cannot be told, and its
    // files must not come open to all either.
    bool ClaimWebDirectory(THttpCommandStrings& output, TDatabase& database, TStringView webDirectory);
    // Whether the path lies in the web directory of a database that is not loaded: one a start is
    // about to load (RememberWebDirectory) or failed to load, or one unloaded since. Nobody can be
    // checked against its users then, so the web port serves nothing there.
    bool WebDirectoryClosed(TStringView webDirectory) const;
    // Reads the web directory of the database in the directory from its control file and keeps it
    // closed until a database of that directory or name is loaded.
    void RememberWebDirectory(TStringView directory);
    bool DirectoryLoaded(TStringView directory) const;
    // The loaded databases in list order.
    std::vector<std::shared_ptr<TDatabase>> Databases() const;

    std::shared_ptr<TDatabase> CreateDatabase(TDataCommand& command);
    // With unload, that database is unloaded (without saving) first.
    std::shared_ptr<TDatabase> LoadDatabase(const TLoadDatabaseOptions& options, THttpCommand& command,
                                            TDatabase* unload = nullptr);
    void UnloadDatabases(TDataCommand& command);
    void SaveDatabases(THttpCommand& command);
    void ShowDatabases(TDataCommand& command);
    void ShowDatabaseCatalog(TCommandAnswer& answer);
    // The operations on the database a command runs in.
    void ReloadDatabase(TDatabase& database, THttpCommand& command);
    void UnloadDatabase(TDatabase& database, TDataCommand& command);
    void SaveDatabase(TDatabase& database, THttpCommand& command);
    void ExportDatabase(TDatabase& database, const TExportDatabaseOptions& options, THttpCommand& command);
    void CopyDatabaseDirectory(TDatabase& database, TDataCommand& command);

    // Frees every database; for the server's stop, after Stop.
    void ClearDatabases();

private:
    std::shared_ptr<TDatabase> DoLoad(const TLoadDatabaseOptions& options, THttpCommand& command, TDatabase* unload);
    void Insert(const std::shared_ptr<TDatabase>& database);
    void Remove(const TDatabase& database);
    // A remembered web directory stands for the database of its directory and name.
    struct TClosedWebDirectory {
        TString Name;
        TString Directory;
        TString WebDirectory;
    };
    void CloseWebDirectory(TClosedWebDirectory closed);
    void OpenWebDirectory(const TDatabase& database);
    // Whether the database may protect the web directory, as ClaimWebDirectory decides it; the
    // caller holds FDirectoriesLock.
    bool WebDirectoryFree(const TDatabase& database, TStringView webDirectory) const;
    // The directory a database closes while it is not loaded or protects nothing: its web
    // directory, else the one its load refused where that stays closed; the caller holds
    // FDirectoriesLock and the database is none of FDirectories.
    TString ClosingWebDirectory(const TDatabase& database) const;
    // Refused, with the error, when the directory is, holds or lies inside the directory of a
    // loaded database: a copy or an export there would delete or overwrite the database's files.
    bool CheckAwayFromDatabases(THttpCommandStrings& output, TStringView directory) const;
    // Stops the database's command lock; refused (false, with an error) when the calling thread
    // holds it, since the stop would wait for that thread forever.
    bool StopDatabase(THttpCommandStrings& output, TDatabase& database);
    // Closes the database's command lock for an unload: new commands are turned away and the
    // running ones end as they would, so nothing half-written is left to save. Refused as
    // StopDatabase is, and with "Database stopped." when another close or stop came first. Taken
    // before the list's lock, which the wait would otherwise hold for as long as a write runs.
    bool CloseDatabase(THttpCommandStrings& output, TDatabase& database);
    // The caller holds the list's lock.
    bool Contains(const TDatabase& database) const;

    TLock FLock;
    // The name and directory of every loaded database, for the checks of the copy and the export,
    // and the database itself, for the web directories it claims: a command run inside another
    // command's run may not hold the list's lock, so they read this copy under a mutex of its own.
    // A loaded database's web directory is written and read under it too; FClosedLock may be taken
    // inside it, never the other way round.
    struct TLoadedDirectory {
        TString Name;
        TString Directory;
        TDatabase* Database;
    };
    mutable std::mutex FDirectoriesLock;
    std::vector<TLoadedDirectory> FDirectories;
    mutable std::mutex FClosedLock;
    std::vector<TClosedWebDirectory> FClosed;
};

// The process's database list.
TDatabaseList& DatabaseList();
// For start-up and tests; nullptr restores an empty list of its own.
void SetDatabaseList(std::shared_ptr<TDatabaseList> list);

}  // namespace molvex

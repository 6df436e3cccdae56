#pragma once

#include <atomic>
#include <functional>
#include <memory>
#include <optional>
#include <vector>

#include "command/Identifier.h"
#include "foundation/Lock.h"
#include "model/dimensions/ModelDatabase.h"

namespace molvex {

// The lists are declared only: a command includes the header of each list it uses, so a change
// to one list rebuilds the files that use it, not every file that reaches a database.
class TCalculationList;
class TCommandGroupList;
class TCommandAnswer;
class TCommandList;
class THttpCommandStrings;
class TDimensionList;
class TDimensionUsers;
class TFilePermissionList;
class THttpCommand;
class TRoleList;
class TRunScripterList;
class TScriptList;
class TTableList;
class TTextList;
class TLinkList;
class TUserList;
class TVariableList;

// What "Export Database" reads: the directory the texts go to, whether items are written in
// brackets, and the coding as the request names it (none: UTF-8).
struct TExportDatabaseOptions {
    TString Directory;
    bool Brackets = true;
    std::optional<TString> Coding = std::nullopt;
};

// One loaded database: its directory, its locks and settings, and every object list it owns.
// The database list holds it through shared ownership, so a request or a session that still
// refers to a database that was unloaded meanwhile never reaches freed memory.
class TDatabase : public TIdentifier, public TModelDatabase {
public:
    // The format version of the database directory's control file (kControlFile).
    static constexpr int32_t kVersion = 20;

    TDatabase(double saved, int32_t offsetMonth);
    ~TDatabase() override;

    TLock& Lock() { return FLock; }
    // The directory as given at creation or load.
    const TString& Directory() const { return FDirectory; }
    void SetDirectory(TString directory) { FDirectory = std::move(directory); }
    int32_t OffsetMonth() const override { return FOffsetMonth; }
    // A month outside 1 to 12, or the current one, changes nothing.
    void SetOffsetMonth(int32_t month);
    bool HasName() const { return FHasName; }
    void SetHasName(bool value) { FHasName = value; }
    double Loaded() const { return FLoaded; }
    void SetLoaded(double loaded) { FLoaded = loaded; }
    double Saved() const { return FSaved; }
    // "Unknown" while the database was never saved.
    TString SavedString() const;
    bool SaveEnabled() const { return FSaveEnabled; }
    void SetSaveEnabled(bool value) { FSaveEnabled = value; }
    bool Catalog() const { return FCatalog; }
    void SetCatalog(bool value) { FCatalog = value; }
    const TString& WebDirectory() const { return FWebDirectory; }
    // Trimmed, with a "/" appended when it has none.
    void SetWebDirectory(TStringView directory);
    static TString WebDirectoryText(TStringView directory);
    int32_t WebDirectoryDepth() const { return FWebDirectoryDepth; }
    // The web directory of Control.txt that the load refused (TDatabaseList::ClaimWebDirectory):
    // the database protects nothing then, but its saves keep the value in Control.txt until the
    // settings give it another, so that a save does not turn the conflict into files open to all.
    const TString& RefusedWebDirectory() const { return FRefusedWebDirectory; }

    TRoleList& Roles() override { return *FRoles; }
    TUserList& Users() override { return *FUsers; }
    TFilePermissionList& FilePermissions() override { return *FFilePermissions; }
    TVariableList& Variables() { return *FVariables; }
    TDimensionList& Dimensions() override { return *FDimensions; }
    TTableList& Tables() { return *FTables; }
    TLinkList& Links() { return *FLinks; }
    TCalculationList& Calculations() { return *FCalculations; }
    TCommandList& Commands() { return *FCommands; }
    TCommandGroupList& CommandGroups() { return *FCommandGroups; }
    TScriptList& Scripts() { return *FScripts; }
    // The runs of the database's scripts while they execute.
    TRunScripterList& RunScripters() { return *FRunScripters; }
    TTextList& Texts() { return *FTexts; }
    // The tables (and later their links) as the dimension list needs them.
    TDimensionUsers* DimensionUsers() const override { return FDimensionUsers; }

    // The command core's, the security lists' and the model's view of it.
    TString DatabaseName() const override { return Name(); }
    TString DatabaseDirectory() const override;
    TLock& CommandLock() override { return FLock; }
    std::vector<std::pair<TString, TString>> VariableValues() const override;
    TString VariableValue(TStringView name) const override;
    std::vector<TPermissionHolders*> PermissionHolders() override;
    void DeleteUserSessions(const TUserArray& users) override;

    // The settings of "Edit Database Settings" but the web directory, which the database list
    // checks and stores (TDatabaseList::ClaimWebDirectory).
    void EditSettings(bool catalog, int32_t offsetMonth, bool saveEnabled);
    void ShowDatabase(TCommandAnswer& answer);
    // The 21 values of the database record, for the listing of databases.
    void WriteRecord(TCommandAnswer& answer);

    // Writes Control.txt.temp (the save turns it into Control.txt with the object files).
    bool SaveControlFile(double saved);
    bool LoadFile(THttpCommand& command);
    // The whole save: every list as .temp files, then the commit that replaces the .tdat files.
    bool SaveFile(THttpCommand& command);
    // The text export into the options' directory. A write that fails is "Writing file." with
    // File= and Message=; the previous texts stay then. The database list's export keeps it out
    // of every loaded database's directory.
    bool SaveText(const TExportDatabaseOptions& options, THttpCommand& command);

private:
    // Stores the web directories of a loaded database under the list's lock of the web
    // directories.
    friend class TDatabaseList;

    // A list's part in the load and save sequences; later lists join in their place.
    struct TListStep {
        std::function<bool(THttpCommand&)> Load;
        std::function<bool(THttpCommand&)> Save;
    };
    std::vector<TListStep> ListSteps();
    bool SaveLists(THttpCommand& command);
    void NotSaved(THttpCommandStrings& output) const;

    TLock FLock;
    TLock FSaveLock;
    TLock FExportLock;
    TString FDirectory;
    int32_t FOffsetMonth;
    bool FHasName = true;
    double FLoaded;
    // A save sets it while it shares the database's lock with readers.
    std::atomic<double> FSaved;
    bool FSaveEnabled = true;
    bool FCatalog = false;
    TString FWebDirectory;
    int32_t FWebDirectoryDepth = 0;
    TString FRefusedWebDirectory;
    std::unique_ptr<TRoleList> FRoles;
    std::unique_ptr<TUserList> FUsers;
    std::unique_ptr<TDimensionList> FDimensions;
    std::unique_ptr<TTableList> FTables;
    std::unique_ptr<TLinkList> FLinks;
    std::unique_ptr<TCalculationList> FCalculations;
    std::unique_ptr<TCommandList> FCommands;
    std::unique_ptr<TCommandGroupList> FCommandGroups;
    // Before the scripts: the list hands it to every run.
    std::unique_ptr<TRunScripterList> FRunScripters;
    std::unique_ptr<TScriptList> FScripts;
    std::unique_ptr<TTextList> FTexts;
    TDimensionUsers* FDimensionUsers = nullptr;
    std::unique_ptr<TVariableList> FVariables;
    std::unique_ptr<TFilePermissionList> FFilePermissions;
};

// 1 to 12; otherwise "Invalid database offset month." with Offset Month=.
bool CheckOffsetMonth(THttpCommandStrings& output, int32_t month);
bool ParseOffsetMonth(THttpCommandStrings& output, TStringView text, int32_t& month);

}  // namespace molvex

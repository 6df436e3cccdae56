#include "database/Database.h"

#include <algorithm>
#include <filesystem>
#include <functional>
#include <system_error>

#include "command/CommandHost.h"
#include "command/DataCommand.h"
#include "command/UtilCommandParse.h"
#include "command/UtilImportExport.h"
#include "command/UtilObjectFile.h"
#include "database/UtilDatabaseFile.h"
#include "database/VariableList.h"
#include "foundation/Clock.h"
#include "foundation/FileSystem.h"
#include "foundation/TextExport.h"
#include "foundation/UtilDate.h"
#include "foundation/UtilFile.h"
#include "foundation/UtilString.h"
#include "model/calculations/CalculationList.h"
#include "model/commands/CommandGroupList.h"
#include "model/commands/CommandList.h"
#include "model/dimensions/DimensionList.h"
#include "model/formulas/DistributionList.h"
#include "model/formulas/FormulaList.h"
#include "model/links/LinkList.h"
#include "model/scripts/RunScripterList.h"
#include "model/scripts/ScriptList.h"
#include "model/tables/Table.h"
#include "model/tables/TableList.h"
#include "model/tables/TableStorage.h"
#include "model/texts/TextList.h"
#include "model/trees/SubtreeList.h"
#include "model/trees/Tree.h"
#include "model/trees/TreeList.h"
#include "security/FilePermissionList.h"
#include "security/RoleList.h"
#include "security/UserList.h"

namespace molvex {

namespace {

// 2000-01-01: the saved time of a database that was never saved.
constexpr double kNeverSaved = 36526.0;

TString Join(TStringView directory, TStringView name) { return FileToSlash(directory) + u"/" + TString(name); }

}  // namespace

TDatabase::TDatabase(double saved, int32_t offsetMonth) : FOffsetMonth(offsetMonth), FLoaded(saved), FSaved(saved) {
    FRoles = std::make_unique<TRoleList>(this, *this);
    FUsers = std::make_unique<TUserList>(this, *this);
    FDimensions = std::make_unique<TDimensionList>(this, *this);
    FTables = std::make_unique<TTableList>(this, *this);
    FDimensionUsers = FTables.get();
    FLinks = std::make_unique<TLinkList>(this, *this, *FTables);
    FCalculations = std::make_unique<TCalculationList>(this, *this, *FTables);
    FCommands = std::make_unique<TCommandList>(this, *this);
    FCommandGroups = std::make_unique<TCommandGroupList>(this, *this, *FCommands);
    FCommands->SetCommandGroups(FCommandGroups.get());
    FRunScripters = std::make_unique<TRunScripterList>();
    FScripts = std::make_unique<TScriptList>(this, *this, *FRunScripters);
    FTexts = std::make_unique<TTextList>(this, *this);
    FVariables = std::make_unique<TVariableList>(this, *this);
    FFilePermissions = std::make_unique<TFilePermissionList>(*this);
    FDimensions->CreateFixed();
}

// Users and file permissions refer to roles, so they go first; tables refer to the dimensions'
// items.
TDatabase::~TDatabase() {
    FFilePermissions.reset();
    FVariables.reset();
    FTexts.reset();
    FScripts.reset();
    FRunScripters.reset();
    FDimensionUsers = nullptr;
    // Groups refer to commands.
    FCommandGroups.reset();
    FCommands.reset();
    FCalculations.reset();
    // Links point into the tables' storages.
    FLinks.reset();
    FTables.reset();
    FDimensions.reset();
    FUsers.reset();
    FRoles.reset();
}

std::vector<std::pair<TString, TString>> TDatabase::VariableValues() const { return FVariables->Values(); }

TString TDatabase::VariableValue(TStringView name) const { return FVariables->FindValue(name); }

std::vector<TPermissionHolders*> TDatabase::PermissionHolders() {
    return {FDimensions.get(), FTables.get(), FCalculations.get(), FScripts.get(), FTexts.get()};
}

void TDatabase::SetOffsetMonth(int32_t month) {
    if (month < 1 || month > 12 || month == FOffsetMonth) return;
    FOffsetMonth = month;
    FDimensions->CreateFixedLinks();
}

TString TDatabase::SavedString() const {
    const double saved = FSaved;
    if (DateOf(saved) == kNeverSaved) return u"Unknown";
    return DateTimeToText(saved);
}

void TDatabase::SetWebDirectory(TStringView directory) {
    TString value = WebDirectoryText(directory);
    if (value != FWebDirectory) FWebDirectory = std::move(value);
}

TString TDatabase::WebDirectoryText(TStringView directory) {
    TString value = StrTrim(directory);
    if (!value.empty() && !value.ends_with(u'/')) value += u'/';
    return value;
}

TString TDatabase::DatabaseDirectory() const { return FileToSlash(FDirectory); }

void TDatabase::DeleteUserSessions(const TUserArray& users) {
    std::vector<const TCommandUser*> list(users.begin(), users.end());
    CommandHost().DeleteUserConnections(this, list);
}

// ---- Settings and show ---------------------------------------------------------------------

void TDatabase::EditSettings(bool catalog, int32_t offsetMonth, bool saveEnabled) {
    FCatalog = catalog;
    SetOffsetMonth(offsetMonth);
    FSaveEnabled = saveEnabled;
}

void TDatabase::WriteRecord(TCommandAnswer& command) {
    command.WriteString(Name());
    command.WriteString(FDirectory);
    command.WriteString(DateTimeToText(FLoaded));
    command.WriteString(SavedString());
    command.WriteBoolean(FSaveEnabled);
    command.WriteBoolean(FCatalog);
    command.WriteInteger(FOffsetMonth);
    command.WriteString(FWebDirectory);
    command.WriteInteger(static_cast<int32_t>(FDimensions->Count()));
    command.WriteInteger(static_cast<int32_t>(FTables->Count()));
    command.WriteInteger(static_cast<int32_t>(FLinks->Count()));
    command.WriteInteger(static_cast<int32_t>(FCalculations->Count()));
    command.WriteInteger(static_cast<int32_t>(FCommands->Count()));
    command.WriteInteger(static_cast<int32_t>(FCommandGroups->Count()));
    command.WriteInteger(static_cast<int32_t>(FScripts->Count()));
    command.WriteInteger(static_cast<int32_t>(FTexts->Count()));
    command.WriteInteger(static_cast<int32_t>(FUsers->UnfixedCount()));
    command.WriteInteger(static_cast<int32_t>(FUsers->UnfixedActiveCount()));
    command.WriteInteger(static_cast<int32_t>(FRoles->Count()));
    command.WriteInteger(static_cast<int32_t>(FVariables->Count()));
    command.WriteInteger(CommandHost().CountDatabaseConnections(this));
}

void TDatabase::ShowDatabase(TCommandAnswer& command) {
    command.Guarded(u"8E2B6D41-93C5-4A7F-B0D8-5C1E7A2F4B69", [&] {
        command.WriteFieldsPart();
        command.InitRecords();
        WriteRecord(command);
        command.EndRecords(1);
    });
}

// ---- Files ---------------------------------------------------------------------------------

bool TDatabase::SaveControlFile(double saved) {
    try {
        std::string text = "\xEF\xBB\xBF";
        auto line = [&](const TString& l) { text += StrToUtf8(l) + "\r\n"; };
        if (FHasName) line(u"Database=" + Name());
        line(u"Catalog=" + StrBool(FCatalog));
        line(u"OffsetMonth=" + IntToStr(FOffsetMonth));
        line(u"Saved=" + DateTimeToText(saved));
        line(u"Version=" + IntToStr(kVersion));
        line(u"WebDirectory=" + (FWebDirectory.empty() ? FRefusedWebDirectory : FWebDirectory));
        TString error;
        return WriteSyncedFile(Join(DatabaseDirectory(), kControlTempFile), text, error);
    } catch (const std::exception&) {
        return false;
    }
}

// The lists in their load and save order. Roles before users (a user names its role), both
// before the dimensions (their permissions name users and roles), file permissions last (they
// name users and roles).
std::vector<TDatabase::TListStep> TDatabase::ListSteps() {
    const bool parallel = CommandHost().Parallel();
    return {
        {[this](THttpCommand& c) { return FRoles->LoadFile(c.Output()); },
         [this](THttpCommand& c) { return FRoles->SaveFile(c.Output()); }},
        {[this](THttpCommand& c) { return FUsers->LoadFile(c.Output()); },
         [this](THttpCommand& c) { return FUsers->SaveFile(c.Output()); }},
        {[this](THttpCommand& c) { return FDimensions->LoadFile(c); },
         [this](THttpCommand& c) { return FDimensions->SaveFile(c); }},
        // Tables after the dimensions: their storages name dimensions and items.
        {[this](THttpCommand& c) { return FTables->LoadFile(c.Output()); },
         [this](THttpCommand& c) { return FTables->SaveFile(c.Output()); }},
        // Links after the tables: they name tables, their dimensions and Doubles.
        {[this](THttpCommand& c) { return FLinks->LoadFile(c.Output()); },
         [this](THttpCommand& c) { return FLinks->SaveFile(c.Output()); }},
        // Calculations after the links: their steps write into the tables.
        {[this](THttpCommand& c) { return FCalculations->LoadFile(c.Output()); },
         [this](THttpCommand& c) { return FCalculations->SaveFile(c.Output()); }},
        // Command groups after the commands: a group names its commands by number.
        {[this](THttpCommand& c) { return FCommands->LoadFile(c.Output()); },
         [this](THttpCommand& c) { return FCommands->SaveFile(c.Output()); }},
        {[this](THttpCommand& c) { return FCommandGroups->LoadFile(c.Output()); },
         [this](THttpCommand& c) { return FCommandGroups->SaveFile(c.Output()); }},
        {[this](THttpCommand& c) { return FScripts->LoadFile(c.Output()); },
         [this](THttpCommand& c) { return FScripts->SaveFile(c.Output()); }},
        {[this](THttpCommand& c) { return FTexts->LoadFile(c.Output()); },
         [this](THttpCommand& c) { return FTexts->SaveFile(c.Output()); }},
        {[this, parallel](THttpCommand& c) { return FVariables->LoadFile(c.Output(), parallel); },
         [this, parallel](THttpCommand& c) { return FVariables->SaveFile(c.Output(), parallel); }},
        {[this](THttpCommand& c) { return FFilePermissions->LoadFile(c.Output()); },
         [this](THttpCommand& c) { return FFilePermissions->SaveFile(c.Output()); }},
    };
}

bool TDatabase::LoadFile(THttpCommand& command) {
    bool loaded = false;
    command.Guarded(u"A6C2E9F1-4B73-4D58-8F0A-7E3B1C5D9A24", [&] {
        FLoaded = Clock().Now();
        const std::vector<TListStep> steps = ListSteps();
        for (const TListStep& step : steps)
            if (!step.Load(command)) return;
        loaded = true;
    });
    return loaded;
}

bool TDatabase::SaveLists(THttpCommand& command) {
    const std::vector<TListStep> steps = ListSteps();
    for (const TListStep& step : steps)
        if (!step.Save(command)) return false;
    return true;
}

void TDatabase::NotSaved(THttpCommandStrings& output) const {
    if (!output.Empty()) return;
    output.Error(u"Database not saved.");
    output.Value(u"Database", Name());
}

bool TDatabase::SaveFile(THttpCommand& command) {
    if (!FSaveEnabled) {
        command.Output().Error(u"'Save Database' for database '" + Name() + u"' is disabled.");
        return false;
    }
    // What a write left when it gave up to a stop is no state any request asked for; the saved
    // database stays as it was.
    if (WriteStopped()) {
        command.Output().Error(u"Database not saved.");
        command.Output().Value(u"Database", Name());
        command.Output().Value(u"Message", u"A write was stopped before it ended.");
        return false;
    }
    if (!FSaveLock.BeginWrite()) return false;
    bool saved = false;
    command.Guarded(u"5F8D2A6C-1E49-4B37-A0C5-9D6E3F7B2A18", [&] {
        const TString directory = DatabaseDirectory();
        TStringList failures;
        // A save that committed but did not finish is completed before anything is swept.
        if (!RecoverDatabaseDirectory(directory, failures)) {
            NotSaved(command.Output());
            for (const TString& failure : failures) command.Output().Value(u"Message", failure);
            return;
        }
        for (const TString& sub : DatabaseSubdirectories()) {
            const TString path = Join(directory, sub);
            if (!FileCreateDirectory(path, true)) {
                command.Output().Error(u"Directory not created.");
                command.Output().Value(u"Directory", path);
                return;
            }
        }
        // The commit takes the files the lists wrote, whatever else the folders hold by then.
        StartObjectFileRecording(directory);
        // The lists' files are written unsynced and made durable here, all together, before the
        // commit marker can name them.
        const bool listsSaved = SaveLists(command) && SyncRecordedObjectFiles(command.Output(), directory);
        TStringList written = StopObjectFileRecording(directory);
        if (!listsSaved) {
            NotSaved(command.Output());
            return;
        }
        const double now = Clock().Now();
        if (!SaveControlFile(now)) {
            NotSaved(command.Output());
            return;
        }
        written.push_back(kControlTempFile);
        if (!CommitDatabaseSave(directory, written, failures)) {
            NotSaved(command.Output());
            for (const TString& failure : failures) command.Output().Value(u"Message", failure);
            return;
        }
        FSaved = now;
        // File changes from now on write the file permissions as this save left them.
        FFilePermissions->SaveCommitted();
        saved = true;
    });
    FSaveLock.EndWrite();
    return saved;
}

bool TDatabase::SaveText(const TExportDatabaseOptions& options, THttpCommand& command) {
    const bool brackets = options.Brackets;
    std::optional<TTextEncoding> coding = TTextEncoding::teUtf8;
    if (options.Coding && !ParseCoding(command.Output(), *options.Coding, coding)) return false;
    const TString directory = FileToSlash(options.Directory);
    // AUTOMATIC names no coding to write with: the export writes UTF-8 then.
    const TTextEncoding encoding = coding.value_or(TTextEncoding::teUtf8);
    if (!DirectoryExists(directory)) {
        command.Output().Error(u"Directory not found.");
        command.Output().Value(u"Directory", directory);
        return false;
    }
    if (!FExportLock.BeginWrite()) return false;
    bool saved = false;
    command.Guarded(u"B1E7C4A9-5D26-4F83-9E0B-2C8A6F3D1E75", [&] {
        static const TStringList kFolders = {u"Dimensions", u"Distributions", u"Formulas", u"Subtables",
                                             u"Subtrees",   u"Tables",        u"Trees",    u"Variables"};
        // A folder that links elsewhere, into a database's own folder say, would take the texts there.
        const auto linked = [&](const TString& folder) {
            std::error_code error;
            return std::filesystem::is_symlink(std::filesystem::path(StrToUtf8(Join(directory, folder))), error);
        };
        const bool anyLinked = std::any_of(kFolders.begin(), kFolders.end(), linked);
        for (const TString& folder : kFolders) {
            if (anyLinked || !FileCreateDirectory(Join(directory, folder), false)) {
                command.Output().Error(u"Directory not created.");
                command.Output().Value(u"Directory", directory);
                return;
            }
        }
        // Every list writes its text even when one before it failed. The texts of the last export are replaced only
        // once all of them are written, and files the export did not write stay, whatever their names.
        TTextExport files(directory);
        const bool dimensionsSaved = FDimensions->SaveText(files, brackets, encoding);
        const bool tablesSaved = FTables->SaveText(files, CommandHost().Parallel(), brackets, encoding);
        const bool variablesSaved = FVariables->SaveText(files, brackets, encoding);
        if (dimensionsSaved && tablesSaved && variablesSaved && files.Commit()) {
            saved = true;
        } else if (files.Failed()) {
            command.Output().Error(u"Writing file.");
            command.Output().Value(u"File", files.FailedFile());
            command.Output().Value(u"Message", files.FailedMessage());
        } else {
            NotSaved(command.Output());
        }
    });
    FExportLock.EndWrite();
    return saved;
}

// ---- Free functions ------------------------------------------------------------------------

bool CheckOffsetMonth(THttpCommandStrings& output, int32_t month) {
    if (month >= 1 && month <= 12) return true;
    output.Error(u"Invalid database offset month.");
    output.Value(u"Offset Month", IntToStr(month));
    return false;
}

bool ParseOffsetMonth(THttpCommandStrings& output, TStringView text, int32_t& month) {
    if (!StrTryInteger(text, month)) month = -1;
    if (month >= 1 && month <= 12) return true;
    output.Error(u"Invalid database offset month.");
    output.Value(u"Offset Month", text);
    return false;
}

}  // namespace molvex

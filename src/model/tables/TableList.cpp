#include "model/tables/TableList.h"

#include <algorithm>
#include <atomic>

#include "command/CommandHost.h"
#include "command/DataCommand.h"
#include "command/UtilCheck.h"
#include "command/UtilCommandParallel.h"
#include "command/UtilObjectFile.h"
#include "foundation/FileSystem.h"
#include "foundation/UtilParallel.h"
#include "foundation/UtilParse.h"
#include "foundation/UtilString.h"
#include "model/dimensions/Dimension.h"
#include "model/dimensions/DimensionList.h"
#include "model/dimensions/ModelDatabase.h"
#include "model/tables/TableStorage.h"
#include "model/tables/query/LevelDimensions.h"
#include "model/tables/query/RecordLookup.h"
#include "model/tables/query/RecordRequest.h"
#include "security/RoleList.h"
#include "security/UserList.h"
#include "security/UtilPermission.h"

namespace molvex {

namespace {

TTableArray AsTables(const TIdentifierArray& identifiers) {
    TTableArray tables;
    tables.reserve(identifiers.size());
    for (TIdentifier* identifier : identifiers) tables.push_back(static_cast<TTable*>(identifier));
    return tables;
}

template <typename TObject>
std::vector<TObject*> AsAccounts(const TIdentifierArray& identifiers) {
    std::vector<TObject*> accounts;
    accounts.reserve(identifiers.size());
    for (TIdentifier* identifier : identifiers) accounts.push_back(static_cast<TObject*>(identifier));
    return accounts;
}

// Up unless told down: "Invalid direction." with Direction= for anything else.
bool ParseDirection(TDataCommand& command, TTableMoveDirection& direction) {
    const TString text = StrUpperTrim(command.Text(u"Direction"));
    if (text.empty() || text == u"UP") {
        direction = TTableMoveDirection::mdUp;
        return true;
    }
    if (text == u"DOWN") {
        direction = TTableMoveDirection::mdDown;
        return true;
    }
    command.Output().Error(u"Invalid direction.");
    command.Output().Value(u"Direction", TStringView(command.Text(u"Direction")));
    return false;
}

// One record of "Show Table Role Permissions" or its user form.
void WritePermission(TDataCommand& command, const TString& holder, const TTable& table, const TString& permission) {
    command.WriteString(holder);
    command.WriteString(table.Name());
    for (size_t c = 0; c < 10; ++c) command.WriteString(table.Caption(c));
    command.WriteString(permission);
}

}  // namespace

TTableList::TTableList(TIdentifier* parent, TModelDatabase& database)
    : TIdentifierList(parent, u"Table", 1024), FDatabase(database) {}

TTableList::~TTableList() = default;

// ---- Lookups and checks --------------------------------------------------------------------

bool TTableList::CheckTable(TDataCommand& command, TStringView parameter, TTable*& table) const {
    const TString value = command.Text(parameter);
    table = static_cast<TTable*>(FindNameHashIdentifier(value));
    if (table) return true;
    command.Output().Error(u"Table not found.");
    command.Output().Value(u"Table", TStringView(value));
    return false;
}

TTable* TTableList::CommandTable(TDataCommand& command, TTableAccess access) const {
    TTable* table;
    if (!CheckTable(command, u"Table", table)) return nullptr;
    switch (access) {
        case TTableAccess::taNone:
            return table;
        case TTableAccess::taRead:
            return table->CheckRead(command) ? table : nullptr;
        case TTableAccess::taWrite:
            return table->CheckWrite(command) ? table : nullptr;
        case TTableAccess::taWriteDerivation:
            return table->CheckWrite(command) && !table->CheckDerivation(command.Output()) ? table : nullptr;
    }
    return nullptr;
}

bool TTableList::ParseTables(TDataCommand& command, bool fixed, TTableArray& tables) const {
    TIdentifierArray identifiers;
    if (!ParseIdentifiers(command, fixed, identifiers)) return false;
    tables = AsTables(identifiers);
    return true;
}

bool TTableList::CheckWrite(TDataCommand& command, const TTableArray& tables) const {
    return std::all_of(tables.begin(), tables.end(), [&](const TTable* table) { return table->CheckWrite(command); });
}

bool TTableList::CheckDerivation(TDataCommand& command, const TTableArray& tables) const {
    return std::any_of(tables.begin(), tables.end(),
                       [&](const TTable* table) { return table->CheckDerivation(command.Output()); });
}

// ---- Table commands ------------------------------------------------------------------------

// The structure is built in a storage of its own first, so that a failing line leaves no table.
// The lines are taken by kind: dimensions, then Doubles, then Strings, each kind in input order.
void TTableList::CreateTable(TDataCommand& command) {
    command.Guarded(u"2B7D9E41-6A3C-4F85-B0D2-8C1E5A7F3D96", [&] {
        TTableStorage scratch(nullptr, FDatabase);
        TString name;
        TCaptionArray captions;
        if (!ParseCreate(command, name, captions)) return;
        THttpCommandStrings& output = command.Output();
        const TDimensionList& dimensions = FDatabase.Dimensions();
        const TLevelDimensions levels(scratch, dimensions);
        for (const TString& line : command.Texts(u"Dimension")) {
            TIdentifierArray identifiers;
            if (!dimensions.ParseIdentifiers(command.Output(), TStringView(line), identifiers)) return;
            for (TIdentifier* identifier : identifiers) {
                const auto& dimension = static_cast<const TDimension&>(*identifier);
                TStringView error;
                if (scratch.FindDimension(dimension.Number()) >= 0)
                    error = u"Dimension already exists.";
                else if (dimension.IsDate() && scratch.DateDimension() >= 0)
                    error = u"More than one date dimension.";
                else if (dimension.IsTime() && scratch.TimeDimension() >= 0)
                    error = u"More than one time dimension.";
                if (!error.empty()) {
                    output.Error(error);
                    output.Value(u"Dimension", TStringView(dimension.Name()));
                    return;
                }
                scratch.AddDimension(TLevelDimensions::Describe(dimension));
            }
        }
        // A field name repeated within the request is refused, unlike in "Create Table Double".
        for (const TStorageFieldKind kind : {TStorageFieldKind::fkDouble, TStorageFieldKind::fkString}) {
            for (const TString& line : command.Texts(kind == TStorageFieldKind::fkDouble ? u"Double" : u"String")) {
                TStringArray parts;
                if (!ParseSplitComma(line, parts) || parts.empty()) parts.assign(1, TString());
                for (TString& part : parts) {
                    if (CheckNameError(output, u"Field", part)) return;
                    if (levels.FindDimension(part) >= 0 || scratch.FindDouble(part) >= 0 ||
                        scratch.FindString(part) >= 0) {
                        output.Error(u"Field already exists.");
                        output.Value(u"Field", TStringView(part));
                        return;
                    }
                    if (kind == TStorageFieldKind::fkDouble)
                        scratch.AddDouble(std::move(part));
                    else
                        scratch.AddString(std::move(part));
                }
            }
        }
        auto owned = std::make_unique<TTable>(FDatabase);
        owned->SetName(name);
        owned->SetCaptions(captions);
        owned->Storage().Assign(scratch);
        auto& table = static_cast<TTable&>(InsertIdentifier(std::move(owned)));
        table.ShowTable(command);
    });
}

void TTableList::EditTable(TDataCommand& command) {
    command.Guarded(u"6F1C8A2E-4D97-4B3A-9E05-D2B7C6A1F843", [&] {
        TString name;
        TCaptionArray captions;
        TIdentifier* identifier;
        if (!ParseEdit(command, name, captions, identifier)) return;
        auto& table = static_cast<TTable&>(*identifier);
        table.SetName(name);
        table.SetCaptions(captions);
        table.ShowTable(command);
    });
}

// Links of the tables would go first; the files of deleted tables go with the next save.
void TTableList::DeleteTable(TDataCommand& command) {
    command.Guarded(u"A94E3B17-5C2D-4E68-8F1A-7B0D9C3E6A52", [&] {
        TIdentifierArray identifiers;
        if (!ParseIdentifiers(command, true, identifiers)) return;
        const int deleted = DeleteIdentifiers(identifiers);
        command.Statistic().Value(u"Records", static_cast<int32_t>(deleted));
        command.Output().Ok();
    });
}

// Every table is checked before the first is changed.
void TTableList::CleanTable(TDataCommand& command) {
    command.Guarded(u"D2F5A8C3-1B6E-4A94-8D07-E3C9B5F1A276", [&] {
        TTableArray tables;
        if (!ParseTables(command, true, tables) || !CheckWrite(command, tables) || CheckDerivation(command, tables))
            return;
        int64_t records = 0;
        for (TTable* table : tables) records += table->Clean(command);
        command.Statistic().Value(u"Records", records);
        command.Output().Ok();
    });
}

void TTableList::ClearTable(TDataCommand& command) {
    command.Guarded(u"8C3E6B1D-9A4F-4D72-B5E8-1F7A2C9D4B63", [&] {
        TTableArray tables;
        if (!ParseTables(command, true, tables) || !CheckWrite(command, tables) || CheckDerivation(command, tables))
            return;
        int64_t records = 0;
        for (TTable* table : tables) records += table->Clear(command);
        command.Statistic().Value(u"Records", records);
        command.Output().Ok();
    });
}

void TTableList::ShowTable(TDataCommand& command) {
    command.Guarded(u"4E8A1C6F-2D9B-4F37-A5C0-6B3E8D1F9A24", [&] {
        if (const TTable* table = CommandTable(command, TTableAccess::taRead)) table->ShowTable(command);
    });
}

// Every table is listed whatever the user's right; the record's Permission tells it.
void TTableList::ShowTables(TDataCommand& command) {
    command.Guarded(u"B17D4F2A-8E3C-4A65-9D1B-5C7E0A3F8B49", [&] {
        ShowListing(command, [&](TIdentifier& table) { static_cast<TTable&>(table).WriteRecord(command); });
    });
}

void TTableList::ShowTableFields(TDataCommand& command) {
    command.Guarded(u"7A2F9C4E-3B1D-4E86-A0C5-9D6B2E8F1A37", [&] {
        if (const TTable* table = CommandTable(command, TTableAccess::taRead)) table->ShowTableFields(command);
    });
}

void TTableList::ShowTableStructure(TDataCommand& command) {
    command.Guarded(u"E5C1B8D3-6F2A-4B97-8E4D-0A7C3F9B2D61", [&] {
        if (const TTable* table = CommandTable(command, TTableAccess::taRead)) table->ShowTableStructure(command);
    });
}

// The structure commands are for administrators, which their API commands require; the table's
// own rights are not looked at.
void TTableList::CreateTableDimensions(TDataCommand& command) {
    command.Guarded(u"3D9B6E2F-A1C4-4F58-B7E3-8C2D5A0F6B14", [&] {
        TTable* table;
        if (!CheckTable(command, u"Table", table) || !table->CheckEmptyAndUnlinked(command.Output())) return;
        TIdentifierArray identifiers;
        if (!FDatabase.Dimensions().ParseIdentifiers(command, false, identifiers)) return;
        TDimensionArray dimensions;
        for (TIdentifier* identifier : identifiers) dimensions.push_back(static_cast<TDimension*>(identifier));
        int32_t added;
        if (!table->CreateDimensions(dimensions, command.Output(), added)) return;
        command.Statistic().Value(u"Records", added);
        command.Output().Ok();
    });
}

void TTableList::DeleteTableDimensions(TDataCommand& command) {
    command.Guarded(u"F6A3D1B8-7C2E-4D95-9B4A-2E8F5C1D7A36", [&] {
        TTable* table;
        if (!CheckTable(command, u"Table", table) || !table->CheckEmptyAndUnlinked(command.Output())) return;
        TIdentifierArray identifiers;
        if (!FDatabase.Dimensions().ParseIdentifiers(command, false, identifiers)) return;
        TDimensionArray dimensions;
        for (TIdentifier* identifier : identifiers) dimensions.push_back(static_cast<TDimension*>(identifier));
        int32_t deleted;
        if (!table->DeleteDimensions(dimensions, command.Output(), deleted)) return;
        command.Statistic().Value(u"Records", deleted);
        command.Output().Ok();
    });
}

void TTableList::MoveTableDimension(TDataCommand& command) {
    command.Guarded(u"1C8E5A3B-D4F7-4A29-8E6C-B3F0D9A2C754", [&] {
        TTable* table;
        if (!CheckTable(command, u"Table", table) || !table->CheckEmptyAndUnlinked(command.Output())) return;
        TTableMoveDirection direction;
        TIdentifier* dimension;
        if (!ParseDirection(command, direction) || !FDatabase.Dimensions().ParseIdentifier(command, false, dimension))
            return;
        if (table->MoveDimension(direction, static_cast<TDimension&>(*dimension), command.Output()))
            command.Output().Ok();
    });
}

void TTableList::CreateTableDoubles(TDataCommand& command) {
    command.Guarded(u"9B4D2F6A-E8C1-4B73-A5D9-3F7E1C8B6A20", [&] {
        TTable* table;
        int32_t added;
        if (!CheckTable(command, u"Table", table) ||
            !table->CreateDoubles(command.Texts(u"Double"), command.Output(), added))
            return;
        command.Statistic().Value(u"Records", added);
        command.Output().Ok();
    });
}

void TTableList::CreateTableStrings(TDataCommand& command) {
    command.Guarded(u"5E2A8D4C-B6F1-4C39-9A7E-D1B5F3C8E069", [&] {
        TTable* table;
        int32_t added;
        if (!CheckTable(command, u"Table", table) ||
            !table->CreateStrings(command.Texts(u"String"), command.Output(), added))
            return;
        command.Statistic().Value(u"Records", added);
        command.Output().Ok();
    });
}

void TTableList::DeleteTableDoubles(TDataCommand& command) {
    command.Guarded(u"C7F1B3E9-2A5D-4E84-B0C6-8D4A1F7E3B52", [&] {
        TTable* table;
        int32_t deleted;
        if (!CheckTable(command, u"Table", table) ||
            !table->DeleteDoubles(command.Texts(u"Double"), command.Output(), deleted))
            return;
        command.Statistic().Value(u"Records", deleted);
        command.Output().Ok();
    });
}

void TTableList::DeleteTableStrings(TDataCommand& command) {
    command.Guarded(u"2F8C6A1D-4B3E-4D57-8A9F-E6C2B0D5A713", [&] {
        TTable* table;
        int32_t deleted;
        if (!CheckTable(command, u"Table", table) ||
            !table->DeleteStrings(command.Texts(u"String"), command.Output(), deleted))
            return;
        command.Statistic().Value(u"Records", deleted);
        command.Output().Ok();
    });
}

void TTableList::EditTableDouble(TDataCommand& command) {
    command.Guarded(u"A3E9C5B2-7D1F-4A68-9C4E-B2F8D6A0E135", [&] {
        TTable* table;
        if (!CheckTable(command, u"Table", table) ||
            !table->EditDouble(command.Text(u"Double"), command.Text(u"Name"), command.Output()))
            return;
        command.Statistic().Value(u"Records", 1);
        command.Output().Ok();
    });
}

void TTableList::EditTableString(TDataCommand& command) {
    command.Guarded(u"6D4B1F8E-C3A2-4E95-B7D1-0A5E9C2F4B87", [&] {
        TTable* table;
        if (!CheckTable(command, u"Table", table) ||
            !table->EditString(command.Text(u"String"), command.Text(u"Name"), command.Output()))
            return;
        command.Statistic().Value(u"Records", 1);
        command.Output().Ok();
    });
}

void TTableList::MoveTableDouble(TDataCommand& command) {
    command.Guarded(u"E1B7D4A9-5F3C-4B26-8D0E-C9A3F6B1D578", [&] {
        TTable* table;
        TTableMoveDirection direction;
        if (!CheckTable(command, u"Table", table) || !ParseDirection(command, direction)) return;
        if (table->MoveDouble(direction, command.Text(u"Double"), command.Output())) command.Output().Ok();
    });
}

void TTableList::MoveTableString(TDataCommand& command) {
    command.Guarded(u"4A6F2C8B-E9D3-4F71-A2B5-D8C1E7F3A069", [&] {
        TTable* table;
        TTableMoveDirection direction;
        if (!CheckTable(command, u"Table", table) || !ParseDirection(command, direction)) return;
        if (table->MoveString(direction, command.Text(u"String"), command.Output())) command.Output().Ok();
    });
}

void TTableList::UpdateRecordsCount(TDataCommand& command) {
    command.Guarded(u"B8D5E2F1-3C9A-4A46-9E7B-1F4C6D0A8E93", [&] {
        TTableArray tables;
        if (!ParseTables(command, true, tables) || !CheckWrite(command, tables)) return;
        for (TTable* table : tables) table->Storage().UpdateRecordsCount();
        command.Output().Ok();
    });
}

// ---- Records -------------------------------------------------------------------------------

void TTableList::LookupRecords(TDataCommand& command) {
    command.Guarded(u"A5D93F07-1C6B-4E28-B8A4-6F0E2C9D7B51", [&] {
        TTable* table = CommandTable(command, TTableAccess::taWrite);
        TTable* lookup = nullptr;
        if (!table || !CheckTable(command, u"LookupTable", lookup) || !lookup->CheckRead(command)) return;
        TRecordLookup(*table, *lookup).LookupRecords(TRecordRequest::Bind(command), command);
    });
}

// ---- Permissions ---------------------------------------------------------------------------

// The permission, the tables, then the roles are checked before anything is set.
void TTableList::SetTableRolePermission(TDataCommand& command) {
    command.Guarded(u"F3C8A1E6-9B4D-4D2F-A7E0-5B1D8C6F2A94", [&] {
        TPermission permission;
        TTableArray tables;
        TIdentifierArray roles;
        if (!ParsePermissionParameter(command.Output(), command.Text(u"Permission"), permission) ||
            !ParseTables(command, false, tables) || !FDatabase.Roles().ParseIdentifiers(command, true, roles))
            return;
        const TRoleArray accounts = AsAccounts<TRole>(roles);
        for (TTable* table : tables) table->RolePermissions().SetPermission(accounts, permission);
        command.Statistic().Value(u"Records", static_cast<int32_t>(tables.size()));
        command.Output().Ok();
    });
}

void TTableList::SetTableUserPermission(TDataCommand& command) {
    command.Guarded(u"0D7B3E9A-6C1F-4B85-9D2E-A4F8C5B1E736", [&] {
        TPermission permission;
        TTableArray tables;
        TIdentifierArray users;
        if (!ParsePermissionParameter(command.Output(), command.Text(u"Permission"), permission) ||
            !ParseTables(command, false, tables) || !FDatabase.Users().ParseIdentifiers(command, true, users))
            return;
        const TUserArray accounts = AsAccounts<TUser>(users);
        for (TTable* table : tables) table->UserPermissions().SetPermission(accounts, permission);
        command.Statistic().Value(u"Records", static_cast<int32_t>(tables.size()));
        command.Output().Ok();
    });
}

void TTableList::ShowTableRolePermissions(TDataCommand& command) {
    command.Guarded(u"8E2D6B4F-1A7C-4E93-B5D8-3C0F9A6E1B27", [&] {
        TIdentifierArray roles;
        if (!FDatabase.Roles().ParseIdentifiers(command, false, roles)) return;
        command.WriteFieldsPart();
        command.InitRecords();
        for (const TIdentifier* identifier : roles) {
            const auto* role = static_cast<const TRole*>(identifier);
            for (size_t i = 0; i < Count(); ++i)
                WritePermission(command, role->Name(), Table(i),
                                Table(i).RolePermissions().PermissionReadWriteName(role));
        }
        command.EndRecords(static_cast<int32_t>(roles.size() * Count()));
    });
}

// A user's own entries, not merged with the role's.
void TTableList::ShowTableUserPermissions(TDataCommand& command) {
    command.Guarded(u"C5A9F3D1-7E2B-4C68-8A4F-D6B0E3C9A152", [&] {
        TIdentifierArray users;
        if (!FDatabase.Users().ParseIdentifiers(command, false, users)) return;
        command.WriteFieldsPart();
        command.InitRecords();
        for (const TIdentifier* identifier : users) {
            const auto& user = static_cast<const TUser&>(*identifier);
            for (size_t i = 0; i < Count(); ++i)
                WritePermission(command, user.Name(), Table(i),
                                Table(i).UserPermissions().PermissionReadWriteName(user));
        }
        command.EndRecords(static_cast<int32_t>(users.size() * Count()));
    });
}

// ---- Files ---------------------------------------------------------------------------------

bool TTableList::LoadFile(TDataCommand& command) {
    const TString path = ListFileName(FDatabase.DatabaseDirectory() + u"/Tables", u"tdat");
    if (!FileSystem().FileExists(path)) return true;
    const bool read =
        LoadObjectFile(command.Output(), path, nullptr, [&](TFileReader& reader, int32_t, const TString& section) {
            if (section != u"Tables") return !reader.Failed();
            int32_t count = 0;
            if (!reader.ReadInteger(count) || count < 0) return false;
            Init(static_cast<size_t>(count));
            int32_t last = 999;
            for (int32_t i = 0; i < count; ++i) {
                int32_t number = 0;
                TString name;
                if (!reader.ReadInteger(number) || !reader.ReadString(name)) return false;
                // Numbers ascend and names are unique: a list that breaks either is damaged.
                if (number <= last || FindNameHashIdentifier(name)) {
                    reader.Fail(u"Invalid property value");
                    return false;
                }
                last = number;
                auto table = std::make_unique<TTable>(FDatabase);
                table->SetNumber(number);
                table->SetName(name);
                SetIdentifier(std::move(table), static_cast<size_t>(i));
            }
            SortNames();
            return true;
        });
    if (!read) return false;
    return ForEachIndex(command, Count(), CommandHost().Parallel(),
                        [&](size_t index, TDataCommand& report) { return Table(index).LoadFile(report); });
}

bool TTableList::SaveFile(TDataCommand& command) {
    const TString folder = FDatabase.DatabaseDirectory() + u"/Tables";
    if (!SaveListFile(command.Output(), ListFileName(folder, u"temp"), u"Tables")) return false;
    return ForEachIndex(command, Count(), CommandHost().Parallel(),
                        [&](size_t index, TDataCommand& report) { return Table(index).SaveFile(report); });
}

// Every table is written whatever failed before it.
bool TTableList::SaveText(TTextExport& files, bool parallel, bool brackets, TTextEncoding coding) {
    std::atomic<bool> saved{true};
    const auto save = [&](size_t index) {
        if (!Table(index).SaveText(files, brackets, coding)) saved = false;
    };
    if (parallel && Count() > 1)
        ForEachPart(Count(), save);
    else
        for (size_t i = 0; i < Count(); ++i) save(i);
    return saved;
}

int64_t TTableList::RecordsCount() const {
    int64_t records = 0;
    for (size_t i = 0; i < Count(); ++i) records += Table(i).Storage().Count();
    return records;
}

// ---- TDimensionUsers -----------------------------------------------------------------------

std::vector<TDimensionTable*> TTableList::Tables() {
    std::vector<TDimensionTable*> tables;
    tables.reserve(Count());
    for (size_t i = 0; i < Count(); ++i) tables.push_back(&Table(i));
    return tables;
}

bool TTableList::ParseTables(const TStringList& names, THttpCommandStrings& output,
                             std::vector<TDimensionTable*>& tables) {
    tables.clear();
    bool any = false;
    for (const TString& list : names) {
        TStringArray parts;
        if (!ParseSplitComma(list, parts)) continue;
        for (const TString& part : parts) {
            any = true;
            auto* table = static_cast<TTable*>(FindNameHashIdentifier(part));
            if (!table) {
                output.Error(u"Not found.");
                output.Value(u"Table", TStringView(part));
                return false;
            }
            if (std::find(tables.begin(), tables.end(), table) == tables.end()) tables.push_back(table);
        }
    }
    if (!any) tables = Tables();
    return true;
}

void TTableList::DeleteDimension(TDimension& dimension) {
    TIdentifierArray holding;
    for (size_t i = Count(); i-- > 0;)
        if (Table(i).HoldsDimension(dimension)) holding.push_back(&Table(i));
    for (TIdentifier* table : holding) DeleteIdentifier(table);
}

void TTableList::DeleteItems(TDimension& dimension) {
    for (size_t i = Count(); i-- > 0;)
        if (Table(i).HoldsDimension(dimension)) Table(i).Clear();
}

void TTableList::DeleteItems(TDimension& dimension, const TIdentifierArray& items) {
    TItemArray deleted;
    deleted.reserve(items.size());
    for (TIdentifier* item : items) deleted.push_back(static_cast<TItem*>(item));
    for (size_t i = Count(); i-- > 0;)
        if (Table(i).HoldsDimension(dimension)) Table(i).Storage().DeleteItems(dimension, deleted);
}

// ---- Users and roles -----------------------------------------------------------------------

void TTableList::CopyUser(TUser& user, TUser& copy) {
    for (size_t i = 0; i < Count(); ++i) Table(i).UserPermissions().CopyUser(user, copy);
}

void TTableList::DeleteUser(const TUserArray& users) {
    for (size_t i = 0; i < Count(); ++i) Table(i).UserPermissions().DeleteUser(users);
}

void TTableList::CopyRole(TRole& role, TRole& copy) {
    for (size_t i = 0; i < Count(); ++i) Table(i).RolePermissions().CopyRole(role, copy);
}

void TTableList::DeleteRole(const TRoleArray& roles) {
    for (size_t i = 0; i < Count(); ++i) Table(i).RolePermissions().DeleteRole(roles);
}

void TTableList::DeleteAdminUser(TUser& user) { DeleteUser(TUserArray{&user}); }

void TTableList::DeleteAdminRole(TRole& role) { DeleteRole(TRoleArray{&role}); }

}  // namespace molvex

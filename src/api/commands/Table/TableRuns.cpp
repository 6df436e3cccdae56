/*
 * Carries out the commands on tables, their structure, visual script and permissions. The public
 * runs mostly choose a guard id and a TTable member, and shared helpers do the rest. Inside
 * command.Guarded a helper resolves the tables, makes the checks that apply, parses the other
 * lines and only then changes anything. A failed check returns at once, so later steps may rely on
 * the earlier ones. Changes end with "OK" or with the table shown, while queries write their own
 * records.
 */
#include "api/commands/Table/TableRuns.h"

#include <algorithm>
#include <memory>

#include "api/commands/Table/TableOperation.h"
#include "command/DataCommand.h"
#include "command/UtilCheck.h"
#include "database/Database.h"
#include "foundation/UtilParse.h"
#include "foundation/UtilString.h"
#include "model/dimensions/Dimension.h"
#include "model/dimensions/DimensionList.h"
#include "model/tables/TableList.h"
#include "model/tables/TableStorage.h"
#include "model/tables/query/LevelDimensions.h"
#include "model/tables/query/RecordLookup.h"
#include "model/tables/query/RecordRequest.h"
#include "security/RoleList.h"
#include "security/UserList.h"
#include "security/UtilPermission.h"

namespace molvex {

namespace {

// Turns parsed identifiers into pointers of their real type, in the same order. The cast is not
// checked at run time, so the identifiers must come from a list that holds TObject. The pointers
// are copied and own nothing.
template <typename TObject>
std::vector<TObject*> AsObjects(const TIdentifierArray& identifiers) {
    std::vector<TObject*> objects;
    objects.reserve(identifiers.size());
    for (TIdentifier* identifier : identifiers) objects.push_back(static_cast<TObject*>(identifier));
    return objects;
}

// The tables of every Table line (comma lists), sorted by number, each once: "Not found." (and with
// fixed "Fixed.") with Table=.
bool ParseTables(const TTableList& list, TDataCommand& command, bool fixed, TTableArray& tables) {
    TIdentifierArray identifiers;
    // On failure the caller's array keeps its former content, so it must not be used after a false
    // result.
    if (!list.ParseIdentifiers(command, fixed, identifiers)) return false;
    tables = AsObjects<TTable>(identifiers);
    return true;
}

// Stops at the first table that refuses, so later tables are not asked. An empty array passes.
bool CheckWrite(TDataCommand& command, const TTableArray& tables) {
    return std::all_of(tables.begin(), tables.end(), [&](const TTable* table) { return table->CheckWrite(command); });
}

// True, with "Derivation is active." and Table=, at the first table a derivation link feeds.
bool CheckDerivation(THttpCommandStrings& output, const TTableArray& tables) {
    // True means blocked, the opposite sense of CheckWrite, so callers test it without a negation.
    // An empty array gives false.
    return std::any_of(tables.begin(), tables.end(),
                       [&](const TTable* table) { return table->CheckDerivation(output); });
}

// Up unless told down: "Invalid direction." with Direction= for anything else.
bool ParseDirection(TDataCommand& command, TTableMoveDirection& direction) {
    // Trimming and upper case make " down " count as DOWN, and a text of blanks alone count as Up.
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
    // The text is read again so that the answer shows it as given: "left" comes back as "left" and
    // not as "LEFT".
    command.Output().Value(u"Direction", TStringView(command.Text(u"Direction")));
    return false;
}

// Clean Table and Clear Table: every table is checked before the first is changed.
void EmptyTables(TDatabase& database, TDataCommand& command, TStringView id,
                 int64_t (TTable::*empty)(const TUser* user)) {
    command.Guarded(id, [&] {
        TTableArray tables;
        // The order matters: the rights are asked only for tables that were all found, and the
        // derivation links only once every table may be written. One refusal among several tables
        // leaves all of them unchanged.
        if (!ParseTables(database.Tables(), command, true, tables) || !CheckWrite(command, tables) ||
            CheckDerivation(command.Output(), tables))
            return;
        // Sums what the calls return over all tables: results of 120 and 30 give Records=150. The
        // 64-bit total matches the return type of the operations.
        int64_t records = 0;
        for (TTable* table : tables) records += (table->*empty)(CommandUser(command));
        command.Statistic().Value(u"Records", records);
        command.Output().Ok();
    });
}

// The structure commands are for administrators, which their API commands require; the table's own
// rights are not looked at. Each ends with the count of what changed as Records and "OK".
void ChangeDimensions(TDatabase& database, TDataCommand& command, TStringView id,
                      bool (TTable::*change)(const TDimensionArray&, THttpCommandStrings&, int32_t&)) {
    command.Guarded(id, [&] {
        TTable* table;
        // A change of dimensions needs a table that is empty and unlinked. This is tested before
        // the Dimension lines are parsed, so a request with both problems is answered with the
        // table's error.
        if (!CheckTable(database.Tables(), command, u"Table", table) || !table->CheckEmptyAndUnlinked(command.Output()))
            return;
        TIdentifierArray identifiers;
        if (!database.Dimensions().ParseIdentifiers(command, false, identifiers)) return;
        int32_t changed;
        // The count has no value until the operation succeeds, so it is read only after a true
        // result. The cast to TDimension holds because the identifiers come from the database's
        // dimension list.
        if (!(table->*change)(AsObjects<TDimension>(identifiers), command.Output(), changed)) return;
        command.Statistic().Value(u"Records", changed);
        command.Output().Ok();
    });
}

// The field lines of kind (Double or String), all of them.
void ChangeFields(TDatabase& database, TDataCommand& command, TStringView id, const char16_t* kind,
                  bool (TTable::*change)(const TStringList&, THttpCommandStrings&, int32_t&)) {
    command.Guarded(id, [&] {
        TTable* table;
        int32_t changed;
        // The operation stands after the || because the table pointer is null when the lookup
        // fails. Unlike ChangeDimensions, this helper makes no test for an empty or unlinked
        // table, and it passes the names on as text.
        if (!CheckTable(database.Tables(), command, u"Table", table) ||
            !(table->*change)(command.Texts(kind), command.Output(), changed))
            return;
        command.Statistic().Value(u"Records", changed);
        command.Output().Ok();
    });
}

// The field of kind (Double or String) renamed to Name.
void EditField(TDatabase& database, TDataCommand& command, TStringView id, const char16_t* kind,
               bool (TTable::*edit)(TStringView, TStringView, THttpCommandStrings&)) {
    command.Guarded(id, [&] {
        TTable* table;
        if (!CheckTable(database.Tables(), command, u"Table", table) ||
            !(table->*edit)(command.Text(kind), command.Text(u"Name"), command.Output()))
            return;
        // One request renames one field, so the count is fixed at 1.
        command.Statistic().Value(u"Records", 1);
        command.Output().Ok();
    });
}

void MoveField(TDatabase& database, TDataCommand& command, TStringView id, const char16_t* kind,
               bool (TTable::*move)(TTableMoveDirection, TStringView, THttpCommandStrings&)) {
    command.Guarded(id, [&] {
        TTable* table;
        TTableMoveDirection direction;
        // The table is looked up before the direction is parsed, so an unknown table is reported
        // first. The direction is set only when ParseDirection returns true.
        if (!CheckTable(database.Tables(), command, u"Table", table) || !ParseDirection(command, direction)) return;
        // A move reports no Records, unlike the other field changes.
        if ((table->*move)(direction, command.Text(kind), command.Output())) command.Output().Ok();
    });
}

// Show Table, Show Table Fields and Show Table Structure: the answer of one table read.
void ShowOneTable(TDatabase& database, TDataCommand& command, TStringView id,
                  void (TTable::*show)(TCommandAnswer&) const) {
    command.Guarded(id, [&] {
        // Nothing is written here on null, because CommandTable has already given the refusal. No
        // "OK" follows the call either: the member writes the whole answer.
        if (const TTable* table = CommandTable(database.Tables(), command, TTableAccess::taRead))
            (table->*show)(command);
    });
}

// The permission, the tables, then the accounts (roles or users) are checked before anything is set.
template <typename TAccount, typename TPermissions>
void SetTablePermission(TDatabase& database, TDataCommand& command, TStringView id, const TIdentifierList& accountList,
                        TPermissions& (TTable::*permissions)() const) {
    command.Guarded(id, [&] {
        TPermission permission;
        TTableArray tables;
        TIdentifierArray accounts;
        if (!ParsePermissionParameter(command.Output(), command.Text(u"Permission"), permission) ||
            !ParseTables(database.Tables(), command, false, tables) ||
            !accountList.ParseIdentifiers(command, true, accounts))
            return;
        // Converted once before the loop, since every table gets the same accounts and the same
        // permission.
        const std::vector<TAccount*> objects = AsObjects<TAccount>(accounts);
        for (TTable* table : tables) (table->*permissions)().SetPermission(objects, permission);
        // Counts the tables and not the single entries: 2 roles set on 3 tables give Records=3.
        command.Statistic().Value(u"Records", static_cast<int32_t>(tables.size()));
        command.Output().Ok();
    });
}

// One record per account (role or user) and table: the account, the table, its captions and the
// account's own entry.
template <typename TAccount, typename TName>
void ShowTablePermissions(TDatabase& database, TDataCommand& command, TStringView id,
                          const TIdentifierList& accountList, TName permissionName) {
    command.Guarded(id, [&] {
        const TTableList& tables = database.Tables();
        TIdentifierArray accounts;
        if (!accountList.ParseIdentifiers(command, false, accounts)) return;
        // The record part is opened only after the accounts are parsed, so an unknown account is
        // answered with an error and not inside a started listing.
        command.WriteFieldsPart();
        command.InitRecords();
        for (const TIdentifier* identifier : accounts) {
            const auto& account = static_cast<const TAccount&>(*identifier);
            // The tables form the inner loop, so all rows of one account stand together.
            for (size_t i = 0; i < tables.Count(); ++i) {
                const TTable& table = tables.Table(i);
                // A row has 13 values: account, table, ten captions and the permission. They are
                // written by position, so their order has to agree with the fields the command
                // declares.
                command.WriteString(account.Name());
                command.WriteString(table.Name());
                for (size_t c = 0; c < 10; ++c) command.WriteString(table.Caption(c));
                // The callback hides that roles and users are passed to their permission lists in
                // different ways.
                command.WriteString(permissionName(table, account));
            }
        }
        // Each account is paired with each table, so 2 accounts and 3 tables announce 6 records.
        // The number must stay equal to the rows written by the loops; a filter added there would
        // need a count of its own.
        command.EndRecords(static_cast<int32_t>(accounts.size() * tables.Count()));
    });
}

void MoveTableDimension(TDatabase& database, TDataCommand& command) {
    command.Guarded(u"1C8E5A3B-D4F7-4A29-8E6C-B3F0D9A2C754", [&] {
        TTable* table;
        // The same condition as in ChangeDimensions: the order of the dimensions may change only
        // while the table is empty and unlinked.
        if (!CheckTable(database.Tables(), command, u"Table", table) || !table->CheckEmptyAndUnlinked(command.Output()))
            return;
        TTableMoveDirection direction;
        TIdentifier* dimension;
        if (!ParseDirection(command, direction) || !database.Dimensions().ParseIdentifier(command, false, dimension))
            return;
        // The cast relies on the identifier having been parsed from the database's dimension list.
        if (table->MoveDimension(direction, static_cast<TDimension&>(*dimension), command.Output()))
            command.Output().Ok();
    });
}

}  // namespace

// The structure is built in a storage of its own first, so that a failing line leaves no table.
// The lines are taken by kind: dimensions, then Doubles, then Strings, each kind in input order.
void RunCreateTable(TDatabase& database, TDataCommand& command) {
    command.Guarded(u"2B7D9E41-6A3C-4F85-B0D2-8C1E5A7F3D96", [&] {
        TTableList& tables = database.Tables();
        TTableStorage scratch(nullptr, tables.Database());
        TString name;
        TCaptionArray captions;
        // Name and captions are checked before any structure line, so their errors come first.
        if (!tables.ParseCreate(command, name, captions)) return;
        THttpCommandStrings& output = command.Output();
        const TDimensionList& dimensions = database.Dimensions();
        const TLevelDimensions levels(scratch, dimensions);
        // A line can name several dimensions, and all lines fill the same scratch storage. The
        // checks below therefore see the dimensions added by earlier lines as well as those from
        // the same line.
        for (const TString& line : command.Texts(u"Dimension")) {
            TIdentifierArray identifiers;
            if (!dimensions.ParseIdentifiers(command.Output(), TStringView(line), identifiers)) return;
            for (TIdentifier* identifier : identifiers) {
                const auto& dimension = static_cast<const TDimension&>(*identifier);
                TStringView error;
                // Repeats are found by the dimension's number. The date and time tests allow one
                // of each: with one date dimension already in the scratch storage, a second is
                // refused, while a first time dimension still passes.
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
                // A line that cannot be split, or yields no parts, becomes one empty name. It thus
                // goes through the name check below instead of being skipped.
                if (!ParseSplitComma(line, parts) || parts.empty()) parts.assign(1, TString());
                for (TString& part : parts) {
                    if (CheckNameError(output, u"Field", part)) return;
                    // A name must be free among the dimensions, Doubles and Strings alike. Because
                    // the Doubles are added first, "Amount" given as both Double and String fails
                    // at the String line, and no table is inserted.
                    if (levels.FindDimension(part) >= 0 || scratch.FindDouble(part) >= 0 ||
                        scratch.FindString(part) >= 0) {
                        output.Error(u"Field already exists.");
                        output.Value(u"Field", TStringView(part));
                        return;
                    }
                    // The name is moved into the storage, so part must not be read after this
                    // point; the checks and error texts above still need it.
                    if (kind == TStorageFieldKind::fkDouble)
                        scratch.AddDouble(std::move(part));
                    else
                        scratch.AddString(std::move(part));
                }
            }
        }
        // The request has passed all its checks here. The table gets its name, captions and
        // structure before the list receives it, so it is never in the list half built.
        auto owned = std::make_unique<TTable>(tables.Database());
        owned->SetName(name);
        owned->SetCaptions(captions);
        owned->Storage().Assign(scratch);
        // Ownership goes to the list and the local pointer is empty afterwards, so the work
        // continues on the returned reference.
        auto& table = static_cast<TTable&>(tables.InsertIdentifier(std::move(owned)));
        table.ShowTable(command);
    });
}

void RunEditTable(TDatabase& database, TDataCommand& command) {
    command.Guarded(u"6F1C8A2E-4D97-4B3A-9E05-D2B7C6A1F843", [&] {
        TString name;
        TCaptionArray captions;
        TIdentifier* identifier;
        // Name and captions are applied only after ParseEdit has accepted the whole request, so a
        // refused edit leaves the table as it was.
        if (!database.Tables().ParseEdit(command, name, captions, identifier)) return;
        auto& table = static_cast<TTable&>(*identifier);
        table.SetName(name);
        table.SetCaptions(captions);
        // The answer is the edited table itself, which is why no "OK" is written.
        table.ShowTable(command);
    });
}

// Links of the tables would go first; the files of deleted tables go with the next save.
void RunDeleteTable(TDatabase& database, TDataCommand& command) {
    command.Guarded(u"A94E3B17-5C2D-4E68-8F1A-7B0D9C3E6A52", [&] {
        TIdentifierArray identifiers;
        if (!database.Tables().ParseIdentifiers(command, true, identifiers)) return;
        // Reports the number the list returns, not the number of names parsed.
        const int deleted = database.Tables().DeleteIdentifiers(identifiers);
        command.Statistic().Value(u"Records", static_cast<int32_t>(deleted));
        command.Output().Ok();
    });
}

// Differs from RunClearTable only in the guard id and the member called; both share the checks and
// the count of EmptyTables.
void RunCleanTable(TDatabase& database, TDataCommand& command) {
    EmptyTables(database, command, u"D2F5A8C3-1B6E-4A94-8D07-E3C9B5F1A276", &TTable::Clean);
}

void RunClearTable(TDatabase& database, TDataCommand& command) {
    EmptyTables(database, command, u"8C3E6B1D-9A4F-4D72-B5E8-1F7A2C9D4B63", &TTable::Clear);
}

void RunShowTable(TDatabase& database, TDataCommand& command) {
    ShowOneTable(database, command, u"4E8A1C6F-2D9B-4F37-A5C0-6B3E8D1F9A24", &TTable::ShowTable);
}

// Every table is listed whatever the user's right; the record's Permission tells it.
void RunShowTables(TDatabase& database, TDataCommand& command) {
    command.Guarded(u"B17D4F2A-8E3C-4A65-9D1B-5C7E0A3F8B49", [&] {
        database.Tables().ShowListing(command,
                                      [&](TIdentifier& table) { static_cast<TTable&>(table).WriteRecord(command); });
    });
}

void RunShowTableFields(TDatabase& database, TDataCommand& command) {
    ShowOneTable(database, command, u"7A2F9C4E-3B1D-4E86-A0C5-9D6B2E8F1A37", &TTable::ShowTableFields);
}

void RunShowTableStructure(TDatabase& database, TDataCommand& command) {
    ShowOneTable(database, command, u"E5C1B8D3-6F2A-4B97-8E4D-0A7C3F9B2D61", &TTable::ShowTableStructure);
}

// The script is built from the request's own lines; no right on the table is checked, the command
// being the administrator's.
void RunSetTableVisual(TDatabase& database, TDataCommand& command) {
    command.Guarded(u"443C32C5-11D4-4B8E-B02D-076B1EDCFDD0", [&] {
        TTable* table = CommandTable(database.Tables(), command, TTableAccess::taNone);
        if (!table) return;
        // The script gets a list of its own, so SetTableVisual works on this local object.
        TStringList lines = command.Input().Lines();
        // "OK" is written only when the script is accepted.
        if (table->SetTableVisual(lines, command.Output(), &command)) command.Output().Ok();
    });
}

void RunShowTableVisual(TDatabase& database, TDataCommand& command) {
    ShowOneTable(database, command, u"DB6FCAC3-7108-474A-A5F7-3D9D47AC3171", &TTable::ShowTableVisual);
}

// Maps a field kind and a command to the helper that does the work. Doubles and Strings differ
// only in the data of TFieldRuns and share their helpers. Dimensions take a separate path, because
// their operations need TDimension objects and not names, and because the helpers for them require
// an empty, unlinked table.
void RunTableField(TDatabase& database, TDataCommand& command, TStorageFieldKind kind,
                   TTableFieldCommand fieldCommand) {
    // Per kind: the parameter, the table's operations and the guards of Create, Delete, Edit and Move.
    struct TFieldRuns {
        const char16_t* Parameter;
        bool (TTable::*Create)(const TStringList&, THttpCommandStrings&, int32_t&);
        bool (TTable::*Delete)(const TStringList&, THttpCommandStrings&, int32_t&);
        bool (TTable::*Edit)(TStringView, TStringView, THttpCommandStrings&);
        bool (TTable::*Move)(TTableMoveDirection, TStringView, THttpCommandStrings&);
        // Indexed by the value of TTableFieldCommand, so the ids must stay in the order Create,
        // Delete, Edit, Move, and the enumerators must run from 0 to 3 in that same order.
        const char16_t* Guards[4];
    };
    // The tables are constant and static, so a call builds nothing and just refers to one of them.
    static constexpr TFieldRuns kDoubles{
        u"Double",
        &TTable::CreateDoubles,
        &TTable::DeleteDoubles,
        &TTable::EditDouble,
        &TTable::MoveDouble,
        {u"9B4D2F6A-E8C1-4B73-A5D9-3F7E1C8B6A20", u"C7F1B3E9-2A5D-4E84-B0C6-8D4A1F7E3B52",
         u"A3E9C5B2-7D1F-4A68-9C4E-B2F8D6A0E135", u"E1B7D4A9-5F3C-4B26-8D0E-C9A3F6B1D578"}};
    static constexpr TFieldRuns kStrings{
        u"String",
        &TTable::CreateStrings,
        &TTable::DeleteStrings,
        &TTable::EditString,
        &TTable::MoveString,
        {u"5E2A8D4C-B6F1-4C39-9A7E-D1B5F3C8E069", u"2F8C6A1D-4B3E-4D57-8A9F-E6C2B0D5A713",
         u"6D4B1F8E-C3A2-4E95-B7D1-0A5E9C2F4B87", u"4A6F2C8B-E9D3-4F71-A2B5-D8C1E7F3A069"}};
    if (kind == TStorageFieldKind::fkDimension) {
        switch (fieldCommand) {
            case TTableFieldCommand::fcCreate:
                return ChangeDimensions(database, command, u"3D9B6E2F-A1C4-4F58-B7E3-8C2D5A0F6B14",
                                        &TTable::CreateDimensions);
            case TTableFieldCommand::fcDelete:
                return ChangeDimensions(database, command, u"F6A3D1B8-7C2E-4D95-9B4A-2E8F5C1D7A36",
                                        &TTable::DeleteDimensions);
            case TTableFieldCommand::fcMove:
                return MoveTableDimension(database, command);
            // No command renames a table's dimension.
            case TTableFieldCommand::fcEdit:
                return;
        }
    }
    // Dimensions have returned above, so a kind other than Double means String here.
    const TFieldRuns& runs = kind == TStorageFieldKind::fkDouble ? kDoubles : kStrings;
    // With Edit as the third command the index is 2, the third id of the chosen kind. A new
    // command would need an id here as well as a case below.
    const char16_t* guard = runs.Guards[static_cast<size_t>(fieldCommand)];
    switch (fieldCommand) {
        case TTableFieldCommand::fcCreate:
            return ChangeFields(database, command, guard, runs.Parameter, runs.Create);
        case TTableFieldCommand::fcDelete:
            return ChangeFields(database, command, guard, runs.Parameter, runs.Delete);
        case TTableFieldCommand::fcEdit:
            return EditField(database, command, guard, runs.Parameter, runs.Edit);
        case TTableFieldCommand::fcMove:
            return MoveField(database, command, guard, runs.Parameter, runs.Move);
    }
}

void RunUpdateRecordsCount(TDatabase& database, TDataCommand& command) {
    command.Guarded(u"B8D5E2F1-3C9A-4A46-9E7B-1F4C6D0A8E93", [&] {
        TTableArray tables;
        // All tables must be writable before the first count is updated. A derivation link does
        // not stop this command, unlike Clean and Clear.
        if (!ParseTables(database.Tables(), command, true, tables) || !CheckWrite(command, tables)) return;
        for (TTable* table : tables) table->Storage().UpdateRecordsCount();
        command.Output().Ok();
    });
}

void RunLookupRecords(TDatabase& database, TDataCommand& command) {
    command.Guarded(u"A5D93F07-1C6B-4E28-B8A4-6F0E2C9D7B51", [&] {
        TTable* table = CommandTable(database.Tables(), command, TTableAccess::taWrite);
        TTable* lookup = nullptr;
        // The two tables need different access: write on the one that is filled, read on the one
        // that is looked up. The null test comes first, so a refused target is not followed by a
        // second error about LookupTable.
        if (!table || !CheckTable(database.Tables(), command, u"LookupTable", lookup) || !lookup->CheckRead(command))
            return;
        // The request is bound only after both tables are accepted.
        TRecordLookup(*table, *lookup).LookupRecords(TRecordRequest::Bind(command), command);
    });
}

// The template argument must match the list passed: AsObjects casts the parsed accounts to TRole
// without a check. The same holds for TUser in the user variant.
void RunSetTableRolePermission(TDatabase& database, TDataCommand& command) {
    SetTablePermission<TRole>(database, command, u"F3C8A1E6-9B4D-4D2F-A7E0-5B1D8C6F2A94", database.Roles(),
                              &TTable::RolePermissions);
}

void RunSetTableUserPermission(TDatabase& database, TDataCommand& command) {
    SetTablePermission<TUser>(database, command, u"0D7B3E9A-6C1F-4B85-9D2E-A4F8C5B1E736", database.Users(),
                              &TTable::UserPermissions);
}

void RunShowTableRolePermissions(TDatabase& database, TDataCommand& command) {
    ShowTablePermissions<TRole>(
        database, command, u"8E2D6B4F-1A7C-4E93-B5D8-3C0F9A6E1B27", database.Roles(),
        [](const TTable& table, const TRole& role) { return table.RolePermissions().PermissionReadWriteName(&role); });
}

// A user's own entries, not merged with the role's.
void RunShowTableUserPermissions(TDatabase& database, TDataCommand& command) {
    ShowTablePermissions<TUser>(
        database, command, u"C5A9F3D1-7E2B-4C68-8A4F-D6B0E3C9A152", database.Users(),
        [](const TTable& table, const TUser& user) { return table.UserPermissions().PermissionReadWriteName(user); });
}

}  // namespace molvex

/*
 * Keeps the tables of one database and carries database-wide events to each of them. Loading and
 * saving run in two steps: the list file with numbers and names first, then each table's own file.
 * When a dimension, item, tree, user or role changes or goes, the methods here walk the tables and
 * pass the change to the storage, subtables or permission lists that refer to it. The order within
 * a deletion matters: links first, then records, then subtables, because each of them may still
 * refer to the items.
 */
#include "model/tables/TableList.h"

#include <algorithm>
#include <atomic>

#include "command/CommandHost.h"
#include "command/UtilCheck.h"
#include "command/UtilObjectFile.h"
#include "foundation/FileSystem.h"
#include "foundation/UtilParallel.h"
#include "foundation/UtilParse.h"
#include "foundation/UtilString.h"
#include "model/dimensions/Dimension.h"
#include "model/dimensions/DimensionList.h"
#include "model/dimensions/ModelDatabase.h"
#include "model/links/LinkList.h"
#include "model/subtables/SubtableList.h"
#include "model/tables/TableStorage.h"
#include "model/tables/query/LevelDimensions.h"
#include "security/RoleList.h"
#include "security/UserList.h"
#include "security/UtilPermission.h"

namespace molvex {

TTableList::TTableList(TIdentifier* parent, TModelDatabase& database)
    : TIdentifierList(parent, u"Table", 1024), FDatabase(database) {}

TTableList::~TTableList() = default;

// ---- Files ---------------------------------------------------------------------------------

bool TTableList::LoadFile(THttpCommandStrings& output) {
    // A missing list file counts as a database without tables, so loading succeeds and leaves the
    // list as it is.
    const TString path = ListFileName(FDatabase.DatabaseDirectory() + u"/Tables", u"tdat");
    if (!FileSystem().FileExists(path)) return true;
    const bool read = LoadObjectFile(output, path, nullptr, [&](TFileReader& reader, int32_t, const TString& section) {
        if (section != u"Tables") return !reader.Failed();
        int32_t count = 0;
        if (!reader.ReadInteger(count) || count < 0) return false;
        Init(static_cast<size_t>(count));
        // The first number must exceed 999, so 1000 is the lowest accepted. The numbers 1000, 1003
        // pass, while 1003, 1003 or 1003, 1001 fail at the second entry.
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
        // Runs once all entries are placed, since they arrive in number order and not in name
        // order.
        SortNames();
        return true;
    });
    if (!read) return false;
    // The tables' own files are read only after the whole list is in place: each call finds its
    // table by index, and the table needs its number for its file path.
    return ForEachIndex(output, Count(), CommandHost().Parallel(),
                        [&](size_t index, THttpCommandStrings& report) { return Table(index).LoadFile(report); });
}

bool TTableList::SaveFile(THttpCommandStrings& output) {
    const TString folder = FDatabase.DatabaseDirectory() + u"/Tables";
    // The list goes to a temp file first; if that fails, no table file is written.
    if (!SaveListFile(output, ListFileName(folder, u"temp"), u"Tables")) return false;
    return ForEachIndex(output, Count(), CommandHost().Parallel(),
                        [&](size_t index, THttpCommandStrings& report) { return Table(index).SaveFile(report); });
}

// Every table is written whatever failed before it.
bool TTableList::SaveText(TTextExport& files, bool parallel, bool brackets, TTextEncoding coding) {
    // Atomic because several tables may report a failure at the same time. It only ever changes
    // from true to false, so the order in which the tables finish does not matter.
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
    // On success the result holds each table once, in the order of first mention: the lists "A,B"
    // and "B,C" give A, B, C. On an unknown name it returns false, and the tables found up to then
    // stay in the vector.
    tables.clear();
    bool any = false;
    for (const TString& list : names) {
        TStringArray parts;
        // A list that does not split adds nothing and raises no error here.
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
    // When no list yielded a single name, the request stands for all tables.
    if (!any) tables = Tables();
    return true;
}

void TTableList::DeleteDimension(TDimension& dimension) {
    // The tables are collected before the first one is deleted, since a deletion changes the count
    // and the indexes the loop relies on. The whole table goes, not just its dimension.
    TIdentifierArray holding;
    for (size_t i = Count(); i-- > 0;)
        if (Table(i).HoldsDimension(dimension)) holding.push_back(&Table(i));
    for (TIdentifier* table : holding) DeleteIdentifier(table);
}

// Links fixed on a deleted item go before the records do, so no link is left holding the item. The
// subtables let go of the items before they are freed: their source items of the dimension go and
// their filters are rebuilt. A subtable holds a date (time) item also when its table is keyed by
// another date (time) dimension, so the subtables are asked by what they accept.
void TTableList::DeleteItems(TDimension& dimension) {
    // The condition tests before it decrements, so three tables are visited as 2, 1, 0 and an
    // empty list skips the body without wrapping the unsigned index.
    for (size_t i = Count(); i-- > 0;)
        if (TLinkList* links = Table(i).Storage().LinkList()) {
            // The call names the dimension and no table, so it is made once, on the first link
            // list found.
            links->DeleteItems(dimension);
            break;
        }
    for (size_t i = Count(); i-- > 0;)
        if (Table(i).HoldsDimension(dimension)) Table(i).Clear();
    for (size_t i = Count(); i-- > 0;) {
        TSubtableList& subtables = Table(i).Subtables();
        // Clear empties the tables keyed by the dimension completely, as each of their records has
        // one of its items in its key.
        if (subtables.Count() > 0 && subtables.HoldsDimension(dimension)) subtables.DeleteAllItems(dimension);
    }
}

void TTableList::DeleteItems(TDimension& dimension, const TIdentifierArray& items) {
    TItemArray deleted;
    // Every identifier passed must be a TItem, as the cast does not check it. The second vector
    // holds the same pointers as const, the element type the link list is called with.
    deleted.reserve(items.size());
    for (TIdentifier* item : items) deleted.push_back(static_cast<TItem*>(item));
    const std::vector<const TItem*> fixed(deleted.begin(), deleted.end());
    for (size_t i = Count(); i-- > 0;)
        if (TLinkList* links = Table(i).Storage().LinkList()) {
            links->DeleteItems(dimension, fixed);
            break;
        }
    for (size_t i = Count(); i-- > 0;) {
        // Unlike the overload for a whole dimension, this removes only the records of the given
        // items, and each table's subtables follow directly after its storage.
        if (Table(i).HoldsDimension(dimension)) Table(i).Storage().DeleteItems(dimension, deleted);
        TSubtableList& subtables = Table(i).Subtables();
        if (subtables.Count() > 0 && subtables.HoldsDimension(dimension)) subtables.DeleteItems(deleted);
    }
}

void TTableList::DeleteTrees(const std::vector<TTree*>& trees) {
    for (size_t i = Count(); i-- > 0;) Table(i).Subtables().DeleteTree(trees);
}

void TTableList::ChangeTree(TTree& tree) {
    for (size_t i = Count(); i-- > 0;) Table(i).Subtables().ChangeTree(tree);
}

void TTableList::ChangeTreeSum(TTree& tree, TStringView oldName, TStringView newName) {
    for (size_t i = 0; i < Count(); ++i) Table(i).Subtables().ChangeTreeSum(tree, oldName, newName);
}

void TTableList::ChangeTreeList(TTree& tree) {
    for (size_t i = 0; i < Count(); ++i) Table(i).Subtables().ChangeTreeList(tree);
}

// ---- Users and roles -----------------------------------------------------------------------

void TTableList::CopyUser(TUser& user, TUser& copy) {
    // Every table has its own permission lists, so a change to a user or role has to reach all of
    // them.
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

// Goes through the same path as any other user, as a list of one.
void TTableList::DeleteAdminUser(TUser& user) { DeleteUser(TUserArray{&user}); }

void TTableList::DeleteAdminRole(TRole& role) { DeleteRole(TRoleArray{&role}); }

}  // namespace molvex

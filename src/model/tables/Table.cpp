/*
 * Implements a table as the owner of its storage, subtables, table calculations and two permission
 * lists, and puts the checks and answers of the commands in front of them. A structure edit looks
 * up and checks its whole request before it calls the storage, so a refusal writes one error and
 * leaves the table as it was. Edits of dimensions also need an empty, unlinked table, while fields
 * can change in a filled one. The edits do not test rights themselves: CheckRead, CheckWrite and
 * CheckDerivation are separate calls. Record counts and removals made for a user pass through
 * TPermittedLevels, which limits them to records whose item is permitted on every level.
 */
#include "model/tables/Table.h"

#include <algorithm>

#include "command/DataCommand.h"
#include "command/UtilCheck.h"
#include "command/UtilObjectFile.h"
#include "foundation/FileSystem.h"
#include "foundation/UtilParse.h"
#include "foundation/UtilString.h"
#include "model/dimensions/Dimension.h"
#include "model/dimensions/DimensionList.h"
#include "model/dimensions/ItemList.h"
#include "model/dimensions/ModelDatabase.h"
#include "model/links/Link.h"
#include "model/subtables/SubtableList.h"
#include "model/tablecalculations/TablecalculationList.h"
#include "model/tables/TableStorage.h"
#include "model/tables/TableVisual.h"
#include "model/tables/query/LevelDimensions.h"
#include "security/User.h"
#include "security/UtilPermission.h"

namespace molvex {

namespace {

// The role's entry and the user's entry (Write for a system administrator); without a user of the
// database (an internal load) neither.
void Permissions(const TTable& table, const TUser* user, TPermission& rolePermission, TPermission& userPermission) {
    // Both results are set before the early return, because callers pass uninitialised variables
    // and read them even when there is no user.
    rolePermission = userPermission = TPermission::pmNone;
    if (!user) return;
    rolePermission = table.RolePermissions().ReadWritePermission(user->Role());
    userPermission = table.UserPermissions().ReadWritePermission(*user);
}

// The result is false in every case, so a check can write its error and leave in one return
// statement.
bool Refuse(THttpCommandStrings& output, TStringView error, TStringView name, TStringView value) {
    output.Error(error);
    output.Value(name, value);
    return false;
}

// The items the user may see, level by level. Restricted only when the dimension of some
// level restricts the user, so that a user without restrictions costs nothing per record.
class TPermittedLevels {
public:
    // Builds one entry per level, in level order, so that Admits can index by level. The entry is
    // null where the level has no dimension, and may be null where the dimension sets no limit. A
    // list marked All is kept too but does not count as a restriction.
    TPermittedLevels(TStorage& storage, const TDimensionList& dimensions, const TUser* user) {
        const TLevelDimensions levels(storage, dimensions);
        FLevels.reserve(static_cast<size_t>(storage.DimensionsCount()));
        for (int32_t level = 0; level < storage.DimensionsCount(); ++level) {
            const TDimension* dimension = levels.Dimension(level);
            TPermittedItemsPtr permitted = dimension ? dimension->Items().PermittedItems(user) : nullptr;
            if (permitted && !permitted->All) FRestricted = true;
            FLevels.push_back(std::move(permitted));
        }
    }

    bool Restricted() const { return FRestricted; }
    bool Admits(int32_t level, int32_t item) const {
        const TPermittedItemsPtr& permitted = FLevels[static_cast<size_t>(level)];
        // A null entry means no limit on that level, so every item passes; only a list that exists
        // is asked.
        return !permitted || permitted->Contains(item);
    }

private:
    std::vector<TPermittedItemsPtr> FLevels;
    bool FRestricted = false;
};

const char16_t* FieldLabel(TStorageFieldKind kind) {
    return kind == TStorageFieldKind::fkDouble ? u"Double" : u"String";
}

// Every entry of comma lists, in order; a list with nothing in it stands for one blank name, which
// the name check refuses.
TStringList SplitNames(const TStringList& lists) {
    TStringList names;
    for (const TString& list : lists) {
        TStringArray parts;
        // A list that cannot be parsed is treated like an empty one: whatever parts were read are
        // dropped and a single blank name takes its place. The lists "A,B" and "" therefore give
        // three names: A, B and a blank.
        if (!ParseSplitComma(list, parts) || parts.empty()) {
            names.emplace_back();
            continue;
        }
        for (TString& part : parts) names.push_back(std::move(part));
    }
    return names;
}

}  // namespace

// The parts receive a reference or pointer to this table while it is still being built, so their
// constructors must not rely on parts created further down.
TTable::TTable(TModelDatabase& database) : FDatabase(database) {
    FRolePermissions = std::make_unique<TRolePermissionList>(*this, database);
    FStorage = std::make_unique<TTableStorage>(this, database);
    FSubtables = std::make_unique<TSubtableList>(*this);
    FTablecalculations = std::make_unique<TTablecalculationList>(*this);
    FUserPermissions = std::make_unique<TUserPermissionList>(*this, database);
}

// The explicit resets fix the order of destruction whatever the order of the members in the class.
// The storage goes last, so the calculations, subtables and permission lists are destroyed while
// it still exists.
TTable::~TTable() {
    FTablecalculations.reset();
    FSubtables.reset();
    FRolePermissions.reset();
    FUserPermissions.reset();
    FStorage.reset();
}

int32_t TTable::SubtablesCount() const { return static_cast<int32_t>(FSubtables->Count()); }

int32_t TTable::TablecalculationsCount() const { return static_cast<int32_t>(FTablecalculations->Count()); }

// ---- Rights --------------------------------------------------------------------------------

TString TTable::PermissionString(const TUser* account) const {
    TPermission role, user;
    Permissions(*this, account, role, user);
    return ReadWritePermissionName(role, user);
}

// Reading a table reads its keys, so the read right on every dimension is needed too; a write
// right on a dimension never is.
bool TTable::CheckAccess(THttpCommand& command, bool write) const {
    TPermission role, user;
    // The table's own right is tested first, so a user lacking it gets the table's error even when
    // a dimension would refuse as well. The write flag changes only this first test; the loop over
    // the dimensions asks for the read right in both cases.
    Permissions(*this, CommandUser(command), role, user);
    if (write ? !HasWritePermission(role, user) : !HasReadPermission(role, user))
        return Refuse(command.Output(), write ? u"No write permission." : u"No read permission.", u"Table", Name());
    const TLevelDimensions dimensions(*FStorage, FDatabase.Dimensions());
    for (int32_t level = 0; level < FStorage->DimensionsCount(); ++level)
        if (const TDimension* dimension = dimensions.Dimension(level);
            dimension && !dimension->CheckRead(command.Output(), command.User().get()))
            return false;
    return true;
}

bool TTable::CheckRead(THttpCommand& command) const { return CheckAccess(command, false); }

bool TTable::CheckWrite(THttpCommand& command) const { return CheckAccess(command, true); }

// The result runs opposite to the other checks: true means that a derivation is active and the
// error has been written, so the caller must stop on true.
bool TTable::CheckDerivation(THttpCommandStrings& output) const {
    if (!FStorage->CheckDestinationDerivation()) return false;
    Refuse(output, u"Derivation is active.", u"Table", Name());
    return true;
}

// ---- Structure edits -----------------------------------------------------------------------

bool TTable::CheckEmptyAndUnlinked(THttpCommandStrings& output) const {
    // The dimensions are the levels of the record tree, so adding, deleting or moving one would
    // change the key of every existing record. Links in either direction block the edit as well,
    // even when the table is empty.
    if (FStorage->Count() != 0) {
        output.Error(u"Table not empty.");
        return false;
    }
    if (FStorage->SourceLinksCount() != 0 || FStorage->DestinationLinksCount() != 0) {
        output.Error(u"Link is active.");
        return false;
    }
    return true;
}

bool TTable::CreateDimensions(const TDimensionArray& dimensions, THttpCommandStrings& output, int32_t& added) {
    added = 0;
    if (!CheckEmptyAndUnlinked(output)) return false;
    // The two flags start from the dimensions already in the table and are carried along the
    // request. Two date dimensions in one request are therefore refused at the second one, even if
    // the table had none before.
    bool date = FStorage->DateDimension() >= 0;
    bool time = FStorage->TimeDimension() >= 0;
    for (const TDimension* dimension : dimensions) {
        if (HoldsDimension(*dimension))
            return Refuse(output, u"Dimension already exists.", u"Dimension", dimension->Name());
        if (dimension->IsDate() && date)
            return Refuse(output, u"More than one date dimension.", u"Dimension", dimension->Name());
        if (dimension->IsTime() && time)
            return Refuse(output, u"More than one time dimension.", u"Dimension", dimension->Name());
        date = date || dimension->IsDate();
        time = time || dimension->IsTime();
    }
    // Adding starts only after the loop above has accepted the whole request; merging the two
    // loops would leave the first dimensions in the table when a later one is refused.
    for (const TDimension* dimension : dimensions) FStorage->AddDimension(TLevelDimensions::Describe(*dimension));
    added = static_cast<int32_t>(dimensions.size());
    return true;
}

bool TTable::CreateDoubles(const TStringList& lists, THttpCommandStrings& output, int32_t& added) {
    return CreateFields(TStorageFieldKind::fkDouble, lists, output, added);
}

bool TTable::CreateStrings(const TStringList& lists, THttpCommandStrings& output, int32_t& added) {
    return CreateFields(TStorageFieldKind::fkString, lists, output, added);
}

// Dimensions, Doubles and Strings of a table share one set of names.
bool TTable::FieldNameTaken(TStringView name, TStorageFieldKind kind, int32_t except) const {
    // The parameter except is an index among the fields of the given kind, or -1 for a new field.
    // When Double 2 is renamed and the new name is found as Double 2 again, the name is free;
    // found as Double 0, as a String or as a dimension, it is taken. An index of the other kind is
    // never compared with except, since the two kinds are numbered separately.
    const TLevelDimensions dimensions(*FStorage, FDatabase.Dimensions());
    if (dimensions.FindDimension(name) >= 0) return true;
    const int32_t doubleIndex = FStorage->FindDouble(name);
    const int32_t stringIndex = FStorage->FindString(name);
    if (kind == TStorageFieldKind::fkDouble) return stringIndex >= 0 || (doubleIndex >= 0 && doubleIndex != except);
    return doubleIndex >= 0 || (stringIndex >= 0 && stringIndex != except);
}

bool TTable::CreateFields(TStorageFieldKind kind, const TStringList& lists, THttpCommandStrings& output,
                          int32_t& added) {
    // The count is reset first, so a caller reads 0 after a refusal. Names are gathered in a local
    // list and reach the storage in one call at the end, which keeps a request with a bad last
    // name from creating the earlier ones.
    added = 0;
    const TStringView label = FieldLabel(kind);
    TStringList names;
    for (const TString& name : SplitNames(lists)) {
        if (CheckNameError(output, label, name)) return false;
        if (FieldNameTaken(name, kind, -1)) return Refuse(output, u"Field already exists.", label, name);
        // A name repeated within the request is no error but counts once: "A,B,A" creates two
        // fields and added becomes 2. The test against the storage above cannot see such repeats,
        // as nothing has been created yet.
        if (std::none_of(names.begin(), names.end(), [&](const TString& n) { return StrSame(n, name); }))
            names.push_back(name);
    }
    if (kind == TStorageFieldKind::fkDouble)
        FStorage->CreateDoubles(names);
    else
        FStorage->CreateStrings(names);
    added = static_cast<int32_t>(names.size());
    return true;
}

bool TTable::DeleteDimensions(const TDimensionArray& dimensions, THttpCommandStrings& output, int32_t& deleted) {
    deleted = 0;
    if (!CheckEmptyAndUnlinked(output)) return false;
    for (const TDimension* dimension : dimensions)
        if (!HoldsDimension(*dimension))
            return Refuse(output, u"Dimension not in table.", u"Dimension", dimension->Name());
    // The table must keep at least one level: with three dimensions, naming three is refused and
    // naming two leaves one.
    if (static_cast<int32_t>(dimensions.size()) == FStorage->DimensionsCount()) {
        output.Error(u"One dimension must exists.");
        return false;
    }
    FStorage->DeleteDimensions(dimensions);
    // The subtables are told only after the storage has dropped the levels. They take an array of
    // pointers to const, a different vector type, so the list is copied for them.
    FSubtables->DeleteDimensions(std::vector<const TDimension*>(dimensions.begin(), dimensions.end()));
    deleted = static_cast<int32_t>(dimensions.size());
    return true;
}

bool TTable::DeleteDoubles(const TStringList& lists, THttpCommandStrings& output, int32_t& deleted) {
    return DeleteFields(TStorageFieldKind::fkDouble, lists, output, deleted);
}

bool TTable::DeleteStrings(const TStringList& lists, THttpCommandStrings& output, int32_t& deleted) {
    return DeleteFields(TStorageFieldKind::fkString, lists, output, deleted);
}

bool TTable::DeleteFields(TStorageFieldKind kind, const TStringList& lists, THttpCommandStrings& output,
                          int32_t& deleted) {
    deleted = 0;
    const TStringView label = FieldLabel(kind);
    // All names are turned into indexes before anything is deleted, because removing a field could
    // shift the indexes of those behind it.
    std::vector<int32_t> indexes;
    for (const TString& name : SplitNames(lists)) {
        const int32_t index =
            kind == TStorageFieldKind::fkDouble ? FStorage->FindDouble(name) : FStorage->FindString(name);
        if (index < 0) return Refuse(output, u"Field not found.", label, name);
        indexes.push_back(index);
    }
    // Sorting brings equal indexes together, which unique needs in order to drop them. With A at 0
    // and B at 1, the request "B,A,B" gives 1,0,1, then 0,0+1 sorted as 0,1,1, and finally 0,1, so
    // deleted is 2.
    std::sort(indexes.begin(), indexes.end());
    indexes.erase(std::unique(indexes.begin(), indexes.end()), indexes.end());
    if (kind == TStorageFieldKind::fkDouble)
        FStorage->DeleteDoubles(indexes);
    else
        FStorage->DeleteStrings(indexes);
    deleted = static_cast<int32_t>(indexes.size());
    return true;
}

bool TTable::EditDouble(TStringView name, TStringView newName, THttpCommandStrings& output) {
    return EditField(TStorageFieldKind::fkDouble, name, newName, output);
}

bool TTable::EditString(TStringView name, TStringView newName, THttpCommandStrings& output) {
    return EditField(TStorageFieldKind::fkString, name, newName, output);
}

// A field may take its own name in another case.
bool TTable::EditField(TStorageFieldKind kind, TStringView name, TStringView newName, THttpCommandStrings& output) {
    const TStringView label = FieldLabel(kind);
    const int32_t index = kind == TStorageFieldKind::fkDouble ? FStorage->FindDouble(name) : FStorage->FindString(name);
    if (index < 0) return Refuse(output, u"Field not found.", label, name);
    if (CheckNameError(output, label, newName)) return false;
    // Passing the field's own index lets it keep its name in another spelling, while a clash with
    // a different field or a dimension is still refused.
    if (FieldNameTaken(newName, kind, index)) return Refuse(output, u"Field already exists.", label, newName);
    if (kind == TStorageFieldKind::fkDouble)
        FStorage->EditDouble(index, TString(newName));
    else
        FStorage->EditString(index, TString(newName));
    return true;
}

bool TTable::MoveDimension(TTableMoveDirection direction, const TDimension& dimension, THttpCommandStrings& output) {
    // Moving a dimension reorders the levels of the record tree and so needs the empty table;
    // MoveField has no such check, since a field is not part of the key.
    if (!CheckEmptyAndUnlinked(output)) return false;
    const int32_t level = FStorage->FindDimension(dimension.Number());
    if (level < 0) return Refuse(output, u"Dimension not in table.", u"Dimension", dimension.Name());
    FStorage->MoveDimension(direction == TTableMoveDirection::mdUp, level);
    return true;
}

bool TTable::MoveDouble(TTableMoveDirection direction, TStringView name, THttpCommandStrings& output) {
    return MoveField(TStorageFieldKind::fkDouble, direction, name, output);
}

bool TTable::MoveString(TTableMoveDirection direction, TStringView name, THttpCommandStrings& output) {
    return MoveField(TStorageFieldKind::fkString, direction, name, output);
}

bool TTable::MoveField(TStorageFieldKind kind, TTableMoveDirection direction, TStringView name,
                       THttpCommandStrings& output) {
    const bool up = direction == TTableMoveDirection::mdUp;
    if (kind == TStorageFieldKind::fkDouble) {
        const int32_t index = FStorage->FindDouble(name);
        if (index < 0) return Refuse(output, u"Field not found.", u"Double", name);
        FStorage->MoveDouble(up, index);
    } else {
        const int32_t index = FStorage->FindString(name);
        if (index < 0) return Refuse(output, u"Field not found.", u"String", name);
        FStorage->MoveString(up, index);
    }
    return true;
}

// The two overloads without a user work on the whole table and apply no item permissions; the
// overloads with a user fall back to them when nothing restricts that user.
int64_t TTable::Clean() { return FStorage->Clean(); }

int64_t TTable::Clear() { return FStorage->Clear(); }

int64_t TTable::Clean(const TUser* user) {
    const TPermittedLevels permitted(*FStorage, FDatabase.Dimensions(), user);
    if (!permitted.Restricted()) return Clean();
    // A record goes only if it passes both tests: its item is permitted on each level, and the
    // storage calls the record empty. Empty records outside the user's items stay in the table.
    return FStorage->SaveAndDeleteRecords([&](int32_t level, int32_t item) { return permitted.Admits(level, item); },
                                          [&](const int32_t*, uint32_t record) { return FStorage->IsEmpty(record); },
                                          nullptr);
}

// Only part of the records go: the source links learn of each as of any removal, not of a cleared table.
int64_t TTable::Clear(const TUser* user) {
    const TPermittedLevels permitted(*FStorage, FDatabase.Dimensions(), user);
    if (!permitted.Restricted()) return Clear();
    // The record test accepts everything, so the level test alone decides what goes. After a
    // restricted user's clear the table may still hold records that this user cannot see.
    return FStorage->SaveAndDeleteRecords([&](int32_t level, int32_t item) { return permitted.Admits(level, item); },
                                          [](const int32_t*, uint32_t) { return true; }, nullptr);
}

int64_t TTable::PermittedRecords(const TUser* user) const {
    const TPermittedLevels permitted(*FStorage, FDatabase.Dimensions(), user);
    // Without restrictions the count comes straight from the storage; a restricted user costs a
    // walk over the records, on each call.
    if (!permitted.Restricted()) return FStorage->Count();
    int64_t records = 0;
    FStorage->Walk([&](int32_t level, int32_t item) { return permitted.Admits(level, item); },
                   [&](const int32_t*, uint32_t) { ++records; });
    return records;
}

// ---- Answers -------------------------------------------------------------------------------

void TTable::WriteRecord(TCommandAnswer& answer) const {
    answer.WriteString(Name());
    for (size_t i = 0; i < 10; ++i) answer.WriteString(Caption(i));
    // The count is the one this user may see, so two users can get different numbers for the same
    // table. The next but one value multiplies it by the number of fields: 200 records with 3
    // Doubles and 2 Strings give 1000. The product is 64-bit because records is.
    const int64_t records = PermittedRecords(CommandUser(answer));
    answer.WriteInt64(records);
    answer.WriteInt64(records * (FStorage->DoublesCount() + FStorage->StringsCount()));
    answer.WriteInteger(SubtablesCount());
    answer.WriteInteger(TablecalculationsCount());
    answer.WriteBoolean(FStorage->HasVisual());
    answer.WriteBoolean(FStorage->CheckDestinationDerivation());
    answer.WriteInteger(FStorage->SourceLinksCount());
    answer.WriteInteger(FStorage->DestinationLinksCount());
    answer.WriteString(PermissionString(CommandUser(answer)));
}

void TTable::ShowTable(TCommandAnswer& answer) const {
    answer.WriteFieldsPart();
    answer.InitRecords();
    WriteRecord(answer);
    answer.EndRecords(1);
}

bool TTable::SetTableVisual(TStringList& lines, THttpCommandStrings& output, TDataCommand* command) {
    // The lines are parsed into a new object, and the storage receives it only after both the
    // parse and the check of the records succeed. On failure the new object is discarded and the
    // previous visual stays in force.
    auto visual = std::make_unique<TTableStorageVisual>(*FStorage);
    visual->Visual().SetCommand(command);
    const bool parsed = visual->Parse(lines, output);
    // The command is lent for the parse only. It is taken back before the result is looked at, so
    // a visual that the storage keeps does not point to a request that has ended.
    visual->Visual().SetCommand(nullptr);
    if (!parsed || !visual->CheckRecords(output)) return false;
    FStorage->SetVisual(std::move(visual));
    return true;
}

void TTable::ShowTableVisual(TCommandAnswer& answer) const {
    TVisualPairs pairs;
    // The storage hands out the base type, so the cast also covers a missing visual: a null
    // pointer casts to null, the pairs stay empty and the answer has no records.
    if (const auto* visual = dynamic_cast<const TTableStorageVisual*>(FStorage->Visual()))
        visual->Visual().ShowVisual(pairs);
    answer.WriteFieldsPart();
    answer.InitRecords();
    for (const auto& [name, value] : pairs) {
        answer.WriteString(name);
        answer.WriteString(value);
    }
    answer.EndRecords(static_cast<int32_t>(pairs.size()));
}

void TTable::ShowTableFields(TCommandAnswer& answer) const {
    const TLevelDimensions dimensions(*FStorage, FDatabase.Dimensions());
    answer.WriteFieldsPart();
    answer.InitRecords();
    int32_t records = 0;
    for (int32_t level = 0; level < FStorage->DimensionsCount(); ++level) {
        // A level whose dimension cannot be resolved still gets its row, with blank names and
        // false, so the rows continue to match the levels.
        const TDimension* dimension = dimensions.Dimension(level);
        answer.WriteString(u"Dimension");
        answer.WriteString(dimension ? dimension->Name() : TString());
        answer.WriteString(dimension ? dimension->OriginalName() : TString());
        answer.WriteString(dimension ? dimension->GroupName() : TString());
        answer.WriteBoolean(dimension && dimension->IsFixed());
        // Dimensions, Doubles and Strings share one row layout of seven values. The last two,
        // whether the visual computes the field and which link feeds it, apply to fields only, so
        // a dimension fills them with false and a blank; fields in turn leave the dimension
        // columns blank.
        answer.WriteBoolean(false);
        answer.WriteString(u"");
        ++records;
    }
    const TTableVisual* visual = FStorage->Visual();
    // The links that feed Doubles of this table, by field name.
    TLinkInfoArray links;
    FStorage->LoadDestinationLinkInfos(links);
    // The first link with a matching field name wins, and an empty view stands for a field that no
    // link feeds.
    const auto feeder = [&](TStringView field) -> TStringView {
        for (const TLinkInfo& info : links)
            if (StrSame(info.Field, field)) return info.Link->Name();
        return TStringView();
    };
    const auto writeFields = [&](TStringView kindName, TStorageFieldKind kind, const TFieldArray& fields) {
        for (size_t index = 0; index < fields.size(); ++index) {
            answer.WriteString(kindName);
            answer.WriteString(fields[index].Name);
            answer.WriteString(u"");
            answer.WriteString(u"");
            answer.WriteBoolean(false);
            answer.WriteBoolean(visual && visual->ComputesField(kind, static_cast<int32_t>(index)));
            answer.WriteString(kind == TStorageFieldKind::fkDouble ? feeder(fields[index].Name) : TStringView());
            ++records;
        }
    };
    writeFields(u"Double", TStorageFieldKind::fkDouble, FStorage->Doubles());
    writeFields(u"String", TStorageFieldKind::fkString, FStorage->Strings());
    answer.EndRecords(records);
}

// The nodes of each level of the record tree and how many children a node of the level above has
// on average.
void TTable::ShowTableStructure(TCommandAnswer& answer) const {
    const TLevelDimensions dimensions(*FStorage, FDatabase.Dimensions());
    // The storage is put in order before any level size is read, so the numbers describe the
    // ordered tree.
    FStorage->Order();
    answer.WriteFieldsPart();
    answer.InitRecords();
    int64_t all = 0;
    double weighted = 0;
    int64_t above = 0;
    for (int32_t level = 0; level < FStorage->DimensionsCount(); ++level) {
        const TDimension* dimension = dimensions.Dimension(level);
        const auto nodes = static_cast<int64_t>(FStorage->LevelSize(level));
        // The first level has no level above, so its average is its own node count. Sizes of 4, 12
        // and 60 give averages of 4, 3 and 5. An empty level above gives 0 instead of a division
        // by zero.
        const double average = level == 0   ? static_cast<double>(nodes)
                               : above == 0 ? 0.0
                                            : static_cast<double>(nodes) / static_cast<double>(above);
        answer.WriteString(dimension ? dimension->Name() : TString());
        answer.WriteInt64(nodes);
        answer.WriteDouble(average);
        all += nodes;
        weighted += static_cast<double>(nodes) * average;
        above = nodes;
    }
    answer.WriteString(u"[Sum]");
    answer.WriteInt64(all);
    // The sum row weights each average by the nodes of its level: for 4, 12 and 60 nodes that is
    // (16 + 36 + 300) / 76, about 4.63. An empty table answers 0. This row is the one added to the
    // dimension count below.
    answer.WriteDouble(all == 0 ? 0.0 : weighted / static_cast<double>(all));
    answer.EndRecords(FStorage->DimensionsCount() + 1);
}

// ---- Files ---------------------------------------------------------------------------------

TString TTable::FilePath(TStringView ext) const {
    // The name is built from the table's number, not its caption, so renaming a table does not
    // change its path.
    return ObjectFileName(FDatabase.DatabaseDirectory() + u"/Tables", Number(), ext);
}

bool TTable::SaveFile(THttpCommandStrings& output) {
    const bool saved = SaveCaptionedFile(output, FilePath(u"temp"), *this, [&](TFileWriter& writer) {
        FRolePermissions->SaveSection(writer);
        FUserPermissions->SaveSection(writer);
    });
    // The parts are saved in turn and the first failure ends the chain, so the parts behind it are
    // not written in that call.
    return saved && FStorage->SaveFile(output, Number()) && FSubtables->SaveFile(output) &&
           FTablecalculations->SaveFile(output);
}

// Without its own file the table was never saved, and a storage file of its number belongs to
// another, deleted table.
bool TTable::LoadFile(THttpCommandStrings& output) {
    const TString path = FilePath(u"tdat");
    // A missing file counts as success and leaves the table's parts as the constructor made them.
    if (!FileSystem().FileExists(path)) return true;
    const bool loaded =
        LoadCaptionedFile(output, path, *this, [&](TFileReader& reader, int32_t, const TString& section) {
            if (section == kRolePermissionsSection) {
                return FRolePermissions->LoadSection(reader, ParseReadWritePermission);
            } else if (section == kUserPermissionsSection || section == kOldUserPermissionsSection) {
                // Two section names lead to the same list, so files carrying either one load their
                // user permissions.
                return FUserPermissions->LoadSection(reader, ParseReadWritePermission);
            }
            // Sections of later versions are skipped as their name alone.
            return !reader.Failed();
        });
    // The subtables after the storage: what they hold is checked against its dimensions.
    return loaded && FStorage->LoadFile(output, Number()) && FSubtables->LoadFile(output) &&
           FTablecalculations->LoadFile(output);
}

// A failed file does not keep the others from being written.
bool TTable::SaveText(TTextExport& files, bool brackets, TTextEncoding coding) const {
    // The flag remembers a failure while the loop goes on, so the result is true only if the
    // storage and every subtable were written.
    bool saved = FStorage->SaveText(files, Number(), Name(), brackets, coding);
    for (size_t index = 0; index < FSubtables->Count(); ++index)
        if (!FSubtables->At(index).SaveText(files, Number(), Name(), brackets, coding)) saved = false;
    return saved;
}

// ---- TDimensionTable -----------------------------------------------------------------------

bool TTable::HoldsDimension(const TDimension& dimension) const {
    // A dimension is recognised by its number, so the answer does not depend on its current name.
    return FStorage->FindDimension(dimension.Number()) >= 0;
}

void TTable::UnusedItems(const TDimension& dimension, TItemArray& items) const {
    FStorage->UnusedItems(dimension, items);
}

}  // namespace molvex

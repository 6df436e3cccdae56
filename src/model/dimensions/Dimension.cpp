/*
 * Owns a dimension's items and the trees, formulas and distributions built over them, along with
 * the role and user permissions when it belongs to a database. It checks rights, removes items,
 * writes the dimension's record and saves and loads its files. The items come first when the parts
 * are made and loaded, and go last when they are destroyed, because the other parts depend on
 * them. A dimension without a database has no permission lists and no file path, so saving and
 * loading need a database.
 */
#include "model/dimensions/Dimension.h"

#include "command/DataCommand.h"
#include "command/UtilObjectFile.h"
#include "foundation/FileSystem.h"
#include "foundation/UtilDate.h"
#include "foundation/UtilFile.h"
#include "foundation/UtilString.h"
#include "model/dimensions/DimensionList.h"
#include "model/dimensions/DimensionUsers.h"
#include "model/dimensions/ItemList.h"
#include "model/dimensions/ModelDatabase.h"
#include "model/formulas/DistributionList.h"
#include "model/formulas/FormulaList.h"
#include "model/trees/TreeList.h"
#include "security/UtilPermission.h"

namespace molvex {

namespace {

// Compares the numeric values with both ends included, so the result depends on the order in which
// the kinds are declared.
bool KindBetween(TDimensionKind kind, TDimensionKind first, TDimensionKind last) {
    return static_cast<int>(kind) >= static_cast<int>(first) && static_cast<int>(kind) <= static_cast<int>(last);
}

// The role's entry and the user's entry (Write for an administrator); a command without a user of
// the database (an internal load) has neither.
void Permissions(const TDimension& dimension, const TCommandUser* caller, TPermission& rolePermission,
                 TPermission& userPermission) {
    // Both are set before any return, so the callers can leave their variables uninitialised.
    rolePermission = userPermission = TPermission::pmNone;
    const TUser* user = dynamic_cast<const TUser*>(caller);
    // Testing the role list is enough, since the constructor makes both permission lists or
    // neither.
    if (!user || !dimension.RolePermissions()) return;
    rolePermission = dimension.RolePermissions()->ReadWritePermission(user->Role());
    userPermission = dimension.UserPermissions()->ReadWritePermission(*user);
}

// Returns false so that a check can end in "|| Refuse(...)": the error is written only when the
// permission is lacking, and the false becomes the result of the check.
bool Refuse(THttpCommandStrings& output, TStringView error, const TString& name) {
    output.Error(error);
    output.Value(u"Dimension", TStringView(name));
    return false;
}

}  // namespace

TDimension::TDimension(TModelDatabase* database, TDimensionKind kind, int32_t hashSize)
    : FDatabase(database), FKind(kind) {
    using K = TDimensionKind;
    FItems = std::make_unique<TItemList>(this, hashSize);
    FTrees = std::make_unique<TTreeList>(*this);
    FFormulas = std::make_unique<TFormulaList>(*this);
    FDistributions = std::make_unique<TDistributionList>(*this);
    // Without a database both lists stay null, which Permissions tests for.
    if (database) {
        FRolePermissions = std::make_unique<TRolePermissionList>(*this, *database, this);
        FUserPermissions = std::make_unique<TUserPermissionList>(*this, *database, this);
    }
    // The flags are worked out once from the kind and build on each other. dkDayOfWeek, for
    // example, sets FIsDateNumber and through it FIsDate, FIsDateTime and FIsDateTimeNumber. A
    // kind added inside one of these ranges takes on the flags of that range.
    FIsDateMain = KindBetween(kind, K::dkDay, K::dkOffsetYear);
    FIsDateNumber = KindBetween(kind, K::dkDayOfWeek, K::dkHalfYearOfYear);
    FIsDate = FIsDateMain || FIsDateNumber;
    FIsTimeMain = KindBetween(kind, K::dkSecond, K::dkHalfDay);
    FIsTimeNumber = KindBetween(kind, K::dkSecondOfMinute, K::dkMinuteOfHour);
    FIsTime = FIsTimeMain || FIsTimeNumber;
    FIsDateTime = FIsDate || FIsTime;
    FIsDateTimeMain = FIsDateMain || FIsTimeMain;
    FIsDateTimeNumber = FIsDateNumber || FIsTimeNumber;
}

// Permissions first, the items last: the structures over the items go before the items.
TDimension::~TDimension() {
    // The explicit resets keep this order independent of the order in which the fields are
    // declared, which would otherwise decide it.
    FRolePermissions.reset();
    FUserPermissions.reset();
    FTrees.reset();
    FFormulas.reset();
    FDistributions.reset();
    FItems.reset();
}

// Null for a dimension without a database, so callers must test the result.
TDimensionList* TDimension::Dimensions() const { return FDatabase ? &FDatabase->Dimensions() : nullptr; }

int32_t TDimension::LastItemNumber() const {
    // Reads the last item of the list, which has the highest number only while the list is in
    // number order. Items 0, 1 and 5 give 5; an empty list gives -1, which also avoids the index
    // Count() - 1 wrapping round.
    return FItems->Count() == 0 ? -1 : (*FItems)[FItems->Count() - 1].Number();
}

// Write permission on the dimension covers every item, so the roles' and users' restrictions go.
void TDimension::DeleteItemRolePermissions(const TRoleArray& roles) { FItems->RolePermissions().Delete(roles); }

void TDimension::DeleteItemUserPermissions(const TUserArray& users) { FItems->UserPermissions().Delete(users); }

// ---- Rights -------------------------------------------------------------------------------

TString TDimension::PermissionString(const TCommandUser* caller) const {
    TPermission role, user;
    Permissions(*this, caller, role, user);
    return ReadWritePermissionName(role, user);
}

bool TDimension::CheckRead(THttpCommandStrings& output, const TCommandUser* caller) const {
    TPermission role, user;
    Permissions(*this, caller, role, user);
    return HasReadPermission(role, user) || Refuse(output, u"No read permission.", Name());
}

bool TDimension::CheckWrite(THttpCommandStrings& output, const TCommandUser* caller) const {
    TPermission role, user;
    Permissions(*this, caller, role, user);
    return HasWritePermission(role, user) || Refuse(output, u"No write permission.", Name());
}

// ---- Clean and clear -----------------------------------------------------------------------

int32_t TDimension::Clean(const TString& contains, const TString& skip) {
    // Works in three steps: gather the items that pass the name filters, let the tables strike out
    // those they use, and delete what is left. The result is the number of items deleted.
    TItemArray candidates;
    candidates.reserve(FItems->Count());
    for (size_t i = 0; i < FItems->Count(); ++i) {
        TItem& item = FItems->Item(i);
        // An empty filter is not applied. With contains "2023" and skip "Total", the item Sales
        // 2023 becomes a candidate, while Total 2023 and Sales 2022 do not.
        if (!contains.empty() && StrFindText(contains, item.Name()) == 0) continue;
        if (!skip.empty() && StrFindText(skip, item.Name()) > 0) continue;
        candidates.push_back(&item);
    }
    // Fixed tables hold no user data, so their records keep no item alive.
    if (TDimensionUsers* users = FDatabase ? FDatabase->DimensionUsers() : nullptr) {
        // The same candidates go through one table after another and only shrink, so an item is
        // left at the end only if none of the tables asked uses it. Without a database no table is
        // asked and the name filters alone decide.
        for (TDimensionTable* table : users->Tables()) {
            // With no candidates left the remaining tables need not be searched.
            if (candidates.empty()) break;
            if (table->IsFixedTable() || !table->HoldsDimension(*this)) continue;
            table->UnusedItems(*this, candidates);
        }
    }
    if (candidates.empty()) return 0;
    // All go in one call. Afterwards only the size of candidates is read, as its pointers may no
    // longer be valid.
    FItems->DeleteItems(TIdentifierArray(candidates.begin(), candidates.end()));
    return static_cast<int32_t>(candidates.size());
}

int32_t TDimension::Clear() {
    // Taken before the items go. Unlike Clean, this asks no table whether an item is still in use.
    const auto count = static_cast<int32_t>(FItems->Count());
    FItems->DeleteItems();
    return count;
}

// ---- Show ----------------------------------------------------------------------------------

void TDimension::ShowDimension(TCommandAnswer& answer) const {
    answer.Guarded(u"385AACE9-0765-4C5B-A711-75C66EB9946B", [&] {
        answer.WriteFieldsPart();
        answer.InitRecords();
        WriteRecord(answer);
        answer.EndRecords(1);
    });
}

void TDimension::WriteRecord(TCommandAnswer& answer) const {
    answer.WriteString(Name());
    answer.WriteString(FOriginalName);
    answer.WriteString(GroupName());
    for (size_t i = 0; i < 10; ++i) answer.WriteString(Caption(i));
    for (size_t i = 0; i < 10; ++i) answer.WriteString(CaptionText(i));
    answer.WriteString(BracketList(StandardAttributes));
    // Counts the items the asking user may see, while the three counts after it are full ones.
    // Together with the permission in the last field this means that two users can get different
    // records for the same dimension.
    answer.WriteInteger(static_cast<int32_t>(FItems->PermittedCount(answer.User().get())));
    answer.WriteInteger(static_cast<int32_t>(FTrees->Count()));
    answer.WriteInteger(static_cast<int32_t>(FFormulas->Count()));
    answer.WriteInteger(static_cast<int32_t>(FDistributions->Count()));
    answer.WriteBoolean(IsFixed());
    answer.WriteString(PermissionString(answer.User().get()));
}

// ---- Files ---------------------------------------------------------------------------------

bool TDimension::SaveFile(THttpCommandStrings& output) {
    // Each section starts with its name, by which LoadFile chooses how to read on. Two standard
    // attributes are stored as the section name, the number 2 and the two names. What is written
    // here must be read there in the same order.
    const bool saved = SaveCaptionedFile(output, FilePath(u"temp"), *this, [&](TFileWriter& writer) {
        writer.WriteString(u"CaptionTexts");
        for (size_t i = 0; i < 10; ++i) writer.WriteString(CaptionText(i));
        writer.WriteString(u"StandardAttributes");
        writer.WriteInteger(static_cast<int32_t>(StandardAttributes.size()));
        for (const TString& name : StandardAttributes) writer.WriteString(name);
        FRolePermissions->SaveSection(writer);
        FUserPermissions->SaveSection(writer);
    });
    // The chain stops at the first part that fails, so the later parts are then not written.
    return saved && FItems->SaveFile(output) && FTrees->SaveFile(output) && FFormulas->SaveFile(output) &&
           FDistributions->SaveFile(output);
}

TString TDimension::FilePath(TStringView ext) const {
    // Built from the number, so renaming the dimension does not change its file name.
    return ObjectFileName(Database()->DatabaseDirectory() + u"/Dimensions", Number(), ext);
}

bool TDimension::LoadFile(THttpCommandStrings& output) {
    const TString path = FilePath(u"tdat");
    // Without its own file the dimension was never saved, and files of its items or trees that
    // lie about belong to another, deleted dimension of the same number.
    if (!FileSystem().FileExists(path)) return true;
    const bool loaded =
        LoadCaptionedFile(output, path, *this, [&](TFileReader& reader, int32_t, const TString& section) {
            if (section == u"CaptionTexts") {
                TCaptionTextArray texts;
                // Reads as many texts as the array holds. This must equal the ten that SaveFile
                // writes, or the next section name would be read from the wrong place.
                for (TString& text : texts) reader.ReadString(text);
                SetCaptionTexts(texts);
            } else if (section == u"StandardAttributes") {
                int32_t count = 0;
                if (!reader.ReadInteger(count) || count < 0) return false;
                TStringList names;
                // The reader fills each new string in place. The loop also ends at the first
                // failed read, so a count far beyond the file's content does not go on adding
                // empty names.
                for (int32_t i = 0; i < count && !reader.Failed(); ++i) reader.ReadString(names.emplace_back());
                StandardAttributes = std::move(names);
            } else if (section == kRolePermissionsSection) {
                // The permission sections report their own success, so their result is returned
                // directly. The user permissions are accepted under two section names and read
                // alike.
                return FRolePermissions->LoadSection(reader, ParseReadWritePermission);
            } else if (section == kUserPermissionsSection || section == kOldUserPermissionsSection) {
                return FUserPermissions->LoadSection(reader, ParseReadWritePermission);
            }
            // Sections of later versions are skipped as their name alone.
            return !reader.Failed();
        });
    // Items load before the trees built over them. If either fails, neither the permission check
    // nor the formulas and distributions follow.
    if (!loaded || !FItems->LoadFile(output) || !FTrees->LoadFile(output)) return false;
    // The item permissions name tree sums, which exist only now.
    FItems->CheckPermissionSources();
    return FFormulas->LoadFile(output) && FDistributions->LoadFile(output);
}

TString TDimension::GroupName() const {
    switch (FGroup) {
        case TDimensionGroup::dgDefault:
            return u"Default";
        case TDimensionGroup::dgDate:
            return u"Date";
        case TDimensionGroup::dgTime:
            return u"Time";
        case TDimensionGroup::dgCustom:
            return u"Custom";
        case TDimensionGroup::dgNone:
            break;
    }
    // Reached for dgNone and for a value without a case, so such a dimension shows an empty group
    // name.
    return TString();
}

// Names compare trimmed and ignoring case, so one name may take several standard attributes.
bool TDimension::DeleteStandardAttributes(const TStringList& names) {
    // No names means all attributes. The result tells whether anything changed, so it is false
    // when there was nothing to delete.
    if (names.empty()) {
        if (StandardAttributes.empty()) return false;
        StandardAttributes.clear();
        return true;
    }
    bool deleted = false;
    // Every name is tried, even after one has matched. With the attributes Code, code and Size,
    // the name CODE removes two and leaves Size.
    for (const TString& name : names)
        deleted |= std::erase_if(StandardAttributes, [&](const TString& s) { return StrSame(s, name); }) > 0;
    return deleted;
}

}  // namespace molvex

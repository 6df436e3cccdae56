#pragma once

#include <array>
#include <cstdint>
#include <memory>
#include <optional>

#include "command/IdentifierList.h"
#include "foundation/TypeEncoding.h"
#include "foundation/UtilParse.h"
#include "model/dimensions/Dimension.h"
#include "model/dimensions/Item.h"
#include "model/dimensions/TypeDimension.h"
#include "model/trees/TypeTree.h"
#include "security/SecurityDatabase.h"

namespace molvex {

class TCommandAnswer;
class TCommandUser;
class TDataCommand;
class THttpCommand;
class TDimensionTable;
struct TDimensionExportOptions;
struct TDimensionImportOptions;
class TFixedCalendar;
struct TItemPermissionOptions;
class THttpCommandStrings;
class TModelDatabase;
class TTextExport;
class TTree;

// The dimensions a command works on: the lines of its Dimension parameter, each a comma list.
struct TDimensionsOptions {
    TStringList Dimensions{};
};

// What "Clean Dimension" deletes of the unused items of its dimensions: those whose names contain
// Contains and do not contain Skip; an empty text does not limit.
struct TCleanDimensionOptions {
    TStringList Dimensions{};
    TString Contains{};
    TString Skip{};
};

// "Set Dimension Role Permission" and its user form: Permission (None, Read or Write) for the roles
// or users of their lines on the dimensions of the Dimension lines.
struct TDimensionPermissionOptions {
    TString Permission{};
    TStringList Dimensions{};
    TStringList Accounts{};
};

// The shows of the permissions of roles or users: the accounts of their lines, and the dimension
// whose item permissions "Show Item Role Permissions" and its user form show.
struct TShowPermissionsOptions {
    TString Dimension{};
    TStringList Accounts{};
};

// "Create Dimensions": its entry lists, each [name].[caption1]...[caption10], and whether an
// existing dimension takes the captions of its entry.
struct TCreateDimensionsOptions {
    TStringList Dimensions{};
    bool Edit = true;
};

// The dimension that "Show Dimension" shows (its Dimension parameter).
struct TShowDimensionOptions {
    TString Dimension{};
};

// "Show Dimension Tables": the dimensions of the Dimension lines (every dimension without a Dimension
// parameter; none with only blank ones) and the tables looked in.
struct TDimensionTablesOptions {
    std::optional<TStringList> Dimensions{};
    TTablesOptions Tables{};
};

// The group that "Show Dimensions" lists.
struct TShowDimensionsOptions {
    TDimensionGroupFilter Group = TDimensionGroupFilter::gfAll;
};

// The dimensions of one database, through which every dimension and item command reaches its
// object: it finds the dimension a command names, keeps fixed dimensions from changes to their
// items and checks the user's right, then works on its dimensions itself or leaves the work to the
// dimension's own lists. Its key word is "Dimension".
class TDimensionList : public TTypedIdentifierList<TDimension>, public TPermissionHolders {
public:
    TDimensionList(TIdentifier* parent, TModelDatabase& database);
    ~TDimensionList() override;

    TModelDatabase* Database() const { return &FDatabase; }
    TDimension& Dimension(size_t index) const { return At(index); }
    // The fixed dimension of a calendar kind; nullptr for dkDefault.
    TDimension* FixedDimension(TDimensionKind kind) const { return FFixed[static_cast<size_t>(kind)]; }
    TDimension* DayDimension() const { return FixedDimension(TDimensionKind::dkDay); }
    TDimension* WeekDimension() const { return FixedDimension(TDimensionKind::dkWeek); }
    TDimension* MonthDimension() const { return FixedDimension(TDimensionKind::dkMonth); }
    TDimension* QuarterDimension() const { return FixedDimension(TDimensionKind::dkQuarter); }
    TDimension* HalfYearDimension() const { return FixedDimension(TDimensionKind::dkHalfYear); }
    TDimension* YearDimension() const { return FixedDimension(TDimensionKind::dkYear); }
    TDimension* OffsetYearDimension() const { return FixedDimension(TDimensionKind::dkOffsetYear); }
    TDimension* SecondDimension() const { return FixedDimension(TDimensionKind::dkSecond); }
    TDimension* MinuteDimension() const { return FixedDimension(TDimensionKind::dkMinute); }
    TDimension* HourDimension() const { return FixedDimension(TDimensionKind::dkHour); }
    TDimension* HalfDayDimension() const { return FixedDimension(TDimensionKind::dkHalfDay); }
    // The calendar the fixed dimensions were built from.
    const TFixedCalendar& Calendar() const { return *FCalendar; }

    // Creates the 21 fixed dimensions with their items and links (once, before loading).
    void CreateFixed();
    // Builds the calendar's links for the database's offset month.
    void CreateFixedLinks();

    // The dimension a command on one dimension works on, named by its Dimension parameter, with
    // the access the command needs; otherwise nullptr, the first refusal written: "Not found.",
    // "Fixed." (where the command changes the items), "No read permission." or "No write
    // permission.", "Invalid conversion." (for conversions), each with Dimension=.
    TDimension* CommandDimension(TDataCommand& command, TDimensionAccess access) const;
    // The dimension of that name: "Dimension not found." with Dimension=; neither fixedness nor
    // rights are looked at.
    bool CheckDimension(THttpCommandStrings& output, TStringView name, TDimension*& dimension) const;
    bool CheckWrite(THttpCommandStrings& output, const TCommandUser* user, const TDimensionArray& dimensions) const;

    // The dimension commands. Those given only output lines write their error there and leave the
    // answer to their caller: the items deleted (cleaned, cleared), the dimensions deleted.
    std::optional<int64_t> CleanDimension(const TCleanDimensionOptions& options, THttpCommandStrings& output,
                                          const TCommandUser* caller);
    std::optional<int64_t> ClearDimension(const TDimensionsOptions& options, THttpCommandStrings& output,
                                          const TCommandUser* caller);
    TDimension* CreateDimension(TDataCommand& command);
    // The entries that were new, through created; false after the first bad entry.
    bool CreateDimensions(const TCreateDimensionsOptions& options, THttpCommandStrings& output, int32_t& created);
    std::optional<int32_t> DeleteDimension(const TDimensionsOptions& options, THttpCommandStrings& output);
    void EditDimension(TDataCommand& command);
    void ShowDimension(const TShowDimensionOptions& options, TCommandAnswer& answer);
    void ShowDimensions(const TShowDimensionsOptions& options, TDataCommand& command);
    void ShowDimensionTables(const TDimensionTablesOptions& options, TCommandAnswer& answer);
    // The text export and import of a dimension's items, fixed dimensions too: the export with the
    // read right, the import with the write right, which its API command needs beside the import
    // right.
    void ExportDimension(const TDimensionExportOptions& options, TDataCommand& command);
    void ImportDimension(const TDimensionImportOptions& options, TDataCommand& command);
    // The tables named in names (each a comma list) in name order, all tables without any
    // ("Not found." with Table=); without the database's tables every table named is not found.
    bool ParseTables(const TStringList& names, THttpCommandStrings& output,
                     std::vector<TDimensionTable*>& tables) const;

    // References to items, formulas and tree objects of any dimension, for the commands of other
    // subsystems: parts separated by points outside square brackets ([Dimension].[Item]), entries
    // of a list by commas. Each takes a text (a list is split first), the entries of a split list,
    // or one entry's parts; the list forms append to the array and never add what it holds already
    // (the caller's entries included), and an entry without parts adds nothing. The first failure
    // answers false with its error; what earlier entries added stays, and items created stay.
    // Items: [dimension].[item]. With adjust the name is cleaned first; with create a missing item
    // of a user dimension is made when the user may write the dimension.
    bool ParseItem(THttpCommandStrings& output, const TCommandUser* user, TStringView text, bool adjust, bool create,
                   TItem*& item);
    bool ParseItem(THttpCommandStrings& output, const TCommandUser* user, const TStringArray& parts, bool adjust,
                   bool create, TItem*& item);
    bool ParseItems(THttpCommandStrings& output, const TCommandUser* user, TStringView text, bool adjust, bool create,
                    TItemArray& items);
    bool ParseItems(THttpCommandStrings& output, const TCommandUser* user, const TStringArrayArray& entries,
                    bool adjust, bool create, TItemArray& items);
    bool ParseItems(THttpCommandStrings& output, const TCommandUser* user, const TStringArray& parts, bool adjust,
                    bool create, TItemArray& items);
    // [dimension].[first item].[last item]: the items whose names lie between, in name order.
    bool ParseItemRange(THttpCommandStrings& output, const TStringArray& parts, TItemArray& items) const;
    // [dimension].[formula], through the dimension's formula list.
    bool ParseFormula(THttpCommandStrings& output, TStringView text, TIdentifier*& formula) const;
    bool ParseFormula(THttpCommandStrings& output, const TStringArray& parts, TIdentifier*& formula) const;
    // [dimension].[tree] (the top) or [dimension].[tree].[sum]; the tree may be "<Default>", the sum
    // "<Top>" or "Top".
    bool ParseTreeSum(THttpCommandStrings& output, TStringView text, TTreeSum*& sum) const;
    bool ParseTreeSum(THttpCommandStrings& output, const TStringArray& parts, TTreeSum*& sum) const;
    bool ParseTreeSums(THttpCommandStrings& output, TStringView text, TTreeSumArray& sums) const;
    bool ParseTreeSums(THttpCommandStrings& output, const TStringArrayArray& entries, TTreeSumArray& sums) const;
    bool ParseTreeSums(THttpCommandStrings& output, const TStringArray& parts, TTreeSumArray& sums) const;
    // As tree sums, the last part naming a sum or else an item of the tree (its first placement);
    // with factors, every sum and tree item of that name.
    bool ParseTreeObjects(THttpCommandStrings& output, TStringView text, bool factors, TTreeObjectArray& objects) const;
    bool ParseTreeObjects(THttpCommandStrings& output, const TStringArrayArray& entries, bool factors,
                          TTreeObjectArray& objects) const;
    bool ParseTreeObjects(THttpCommandStrings& output, const TStringArray& parts, bool factors,
                          TTreeObjectArray& objects) const;
    // The items of one tree object: a tree item's item, or every item below a sum; without
    // nullFactor, nothing of factor 0. Repeats are not looked for.
    bool ParseTreeItems(THttpCommandStrings& output, const TStringArray& parts, bool nullFactor,
                        TItemArray& items) const;
    // [dimension].[new item] (every item of the dimension to it) or [dimension].[old item].[new item].
    bool ParseChanges(THttpCommandStrings& output, TStringView text, TChangeArray& changes) const;
    bool ParseChanges(THttpCommandStrings& output, const TStringArrayArray& entries, TChangeArray& changes) const;
    bool ParseChanges(THttpCommandStrings& output, const TStringArray& parts, TChangeArray& changes) const;

    // Dimensions/List.tdat, then every dimension's files, in parallel when the server says so.
    bool LoadFile(THttpCommand& command);
    bool SaveFile(THttpCommand& command);
    bool SaveText(TTextExport& files, bool brackets, TTextEncoding coding);

    // The permission commands, for administrators: the right of roles (users) on whole dimensions,
    // and their restrictions to some items of one dimension. The setters take the database's write
    // lock, the listings its read lock.
    // Permission (None, Read or Write) for the roles of the Role lines on the dimensions of the
    // Dimension lines (fixed ones too); fixed roles (users) are refused. The dimensions set.
    std::optional<int32_t> SetDimensionRolePermission(const TDimensionPermissionOptions& options,
                                                      THttpCommandStrings& output);
    std::optional<int32_t> SetDimensionUserPermission(const TDimensionPermissionOptions& options,
                                                      THttpCommandStrings& output);
    // Per role (user) and dimension in number order: the right and the number of sources of the
    // restriction.
    void ShowDimensionRolePermissions(const TShowPermissionsOptions& options, TCommandAnswer& answer);
    void ShowDimensionUserPermissions(const TShowPermissionsOptions& options, TCommandAnswer& answer);
    // The restriction of the roles (users) on one dimension that is not fixed, from the Tree and
    // Item lines; the item list reads them.
    bool SetItemRolePermission(const TItemPermissionOptions& options, THttpCommandStrings& output);
    bool SetItemUserPermission(const TItemPermissionOptions& options, THttpCommandStrings& output);
    // The sources of the restrictions of the roles (users) on the dimension (a fixed one too).
    void ShowItemRolePermissions(const TShowPermissionsOptions& options, TCommandAnswer& answer);
    void ShowItemUserPermissions(const TShowPermissionsOptions& options, TCommandAnswer& answer);

    // Users and roles copied or deleted follow through the dimensions' permission lists and their
    // item permissions.
    void CopyUser(TUser& user, TUser& copy) override;
    void DeleteUser(const TUserArray& users) override;
    void CopyRole(TRole& role, TRole& copy) override;
    void DeleteRole(const TRoleArray& roles) override;
    void DeleteAdminUser(TUser& user) override;
    void DeleteAdminRole(TRole& role) override;

protected:
    // An edit without STANDARDATTRIBUTE keeps the dimension's standard attributes.
    TStringList CurrentStandardAttributes(const TIdentifier& identifier) const override;

private:
    // The dimension a reference names by its first part: "Not found." with Dimension=.
    TDimension* ReferenceDimension(THttpCommandStrings& output, const TString& name) const;
    // The tree of a reference's second part and the sum of its third.
    bool ReferenceTree(THttpCommandStrings& output, const TStringArray& parts, TDimension*& dimension,
                       TTree*& tree) const;
    // The dimension of an item permission command ("Fixed." where refused), and its roles or users.
    TItemList* ItemPermissionDimension(THttpCommandStrings& output, TStringView name, bool fixed) const;
    bool ParseRoles(THttpCommandStrings& output, const TStringList& values, bool fixed, TRoleArray& roles) const;
    bool ParseUsers(THttpCommandStrings& output, const TStringList& values, bool fixed, TUserArray& users) const;

    TModelDatabase& FDatabase;
    std::array<TDimension*, kDimensionKindCount> FFixed{};
    std::shared_ptr<const TFixedCalendar> FCalendar;
};

}  // namespace molvex

#pragma once

#include <cstdint>
#include <functional>
#include <memory>
#include <mutex>
#include <optional>
#include <unordered_map>
#include <vector>

#include "command/IdentifierList.h"
#include "foundation/TypeAttribute.h"
#include "foundation/TypeEncoding.h"
#include "model/dimensions/Item.h"
#include "model/dimensions/ItemRolePermissionList.h"
#include "model/dimensions/ItemUserPermissionList.h"
#include "model/dimensions/TypeDimension.h"
#include "model/dimensions/TypeItemPermission.h"
#include "model/trees/TypeTree.h"

namespace molvex {

class TCommandAnswer;
class TCommandUser;
class TDataCommand;
class TModelDatabase;
class TFileReader;
class TDimension;
class THttpCommand;
class THttpCommandStrings;
class TTextExport;
class TTree;

// "Create Items": its entry lists, each [name].[caption1]...[caption10] and then [attribute].[value]
// pairs; whether reserved characters are replaced (Adjust), and whether an existing item takes the
// captions and attributes of its entry (Edit).
struct TCreateItemsOptions {
    TStringList Items{};
    bool Adjust = true;
    bool Edit = true;
};

// The attribute names of the attribute commands: Attribute values, each a comma list. For "Delete
// Dimension Attribute" the dimension's standard attributes of those names go too with
// DeleteStandard; "Show Item Attributes" answers at most MaxRecords records (0: no limit).
struct TDeleteDimensionAttributeOptions {
    TStringList Attributes{};
    bool DeleteStandard = false;
};

struct TShowItemAttributesOptions {
    TStringList Attributes{};
    int32_t MaxRecords = 500000;
};

// The items that "Delete Item", "Delete Item Attribute" and "Set Item Attribute" change (their Item
// lines, each a comma list; fixed items are refused) and the Attribute lines of the attribute
// commands: names to delete, or [attribute].[value] pairs to set.
struct TItemChangeOptions {
    TStringList Items{};
    TStringList Attributes{};
};

// The item that "Show Item" and "Show Conversion Items" answer (their Item parameter).
struct TShowItemOptions {
    TString Item{};
};

// The calendar units by which "Show Offset Item" moves its item (Item) and "Show Current Item"
// today's item.
struct TItemOffsetOptions {
    TString Item{};
    int32_t Offset = 0;
};

// The item of "Show Conversion Item" and the dimension it is converted to.
struct TConversionItemOptions {
    TString Item{};
    TString Conversion{};
};

// "Show Item Tables" and "Show Item Trees": the items of their Item lines (each a comma list; every
// item without any) and the holders looked in: the tables as "Show Dimension Tables" takes them, or
// the trees of the Tree lines ("<Default>" taken; every tree of the dimension without a Tree
// parameter), named in brackets or not, the items no tree holds listed or not.
struct TItemTablesOptions {
    TStringList Items{};
    TTablesOptions Tables{};
};

struct TItemTreesOptions {
    TStringList Items{};
    std::optional<TStringList> Trees{};
    bool Brackets = false;
    bool Nulls = true;
};

// "Set Item Role Permission" and its user form: the dimension (its Dimension parameter), the roles
// or users of their lines, and the sources of the restriction: the Tree lines (comma lists of
// [tree] or [tree].[sum]) and the Item lines (comma lists of items).
struct TItemPermissionOptions {
    TString Dimension{};
    TStringList Accounts{};
    TStringList Trees{};
    TStringList Items{};
};

// The items of one dimension, numbered and named, where the item commands run and where deleting
// items is handed on to everything that refers to them. Its key word is "Item". It also holds the
// restrictions of roles and users to some of its items, answers which items a user may see, and
// keeps the restrictions current with the trees they are built from.
class TItemList : public TTypedIdentifierList<TItem> {
public:
    TItemList(TDimension* dimension, int32_t hashSize);
    ~TItemList() override;

    TDimension* Dimension() const { return FDimension; }
    TModelDatabase* Database() const;
    TItem& Item(size_t index) const { return At(index); }

    // By number; numbers given densely from the first item are found without a search.
    bool FindItem(int32_t number, TItem*& item) const;
    TItem* FindItem(int32_t number) const;
    bool FindItem(TStringView name, TItem*& item) const;
    TItem* FindItem(TStringView name) const;

    // Deletes every item, or the given ones, after the links, tables, trees, formulas and
    // distributions let go of them; the number deleted.
    int32_t DeleteItems();
    int32_t DeleteItems(const TIdentifierArray& items);

    // Selections for other subsystems.
    // The items with that attribute (name and value trimmed, case ignored), in number order.
    bool AttributeItems(const TAttribute& attribute, TItemArray& items) const;
    void NumberRangeDateTimeItems(TItem* startItem, TItem* endItem, TItemArray& items) const;
    void NameRangeItems(const TString& startName, const TString& endName, TItemArray& items) const;

    // The item commands. Those given only output lines write their error there and leave the
    // answer to their caller: the items created, or the items that lost an attribute.
    TItem* CreateItem(TDataCommand& command);
    bool CreateItems(const TCreateItemsOptions& options, THttpCommandStrings& output, int32_t& created);
    int32_t DeleteDimensionAttribute(const TDeleteDimensionAttributeOptions& options);
    // The changes of items: the number of items changed, nothing after the error written.
    std::optional<int32_t> DeleteItem(const TItemChangeOptions& options, THttpCommandStrings& output);
    std::optional<int32_t> DeleteItemAttribute(const TItemChangeOptions& options, THttpCommandStrings& output);
    void EditItem(TDataCommand& command);
    std::optional<int32_t> SetItemAttribute(const TItemChangeOptions& options, THttpCommandStrings& output);

    // The item answers.
    void ShowConversionItem(const TConversionItemOptions& options, TCommandAnswer& answer);
    void ShowConversionItems(const TShowItemOptions& options, TCommandAnswer& answer);
    // Today's item of a date dimension, moved by the offset; no record for other dimensions or a
    // day outside the calendar.
    void ShowCurrentItem(const TItemOffsetOptions& options, TCommandAnswer& answer);
    void ShowItem(const TShowItemOptions& options, TCommandAnswer& answer);
    void ShowItemAttributes(const TShowItemAttributesOptions& options, TCommandAnswer& answer);
    void ShowItems(TDataCommand& command);
    void ShowItemTables(const TItemTablesOptions& options, TCommandAnswer& answer);
    void ShowItemTrees(const TItemTreesOptions& options, TCommandAnswer& answer);
    void ShowOffsetItem(const TItemOffsetOptions& options, TCommandAnswer& answer);

    // Items/<dimension number>.tdat and its text copy.
    bool LoadFile(THttpCommandStrings& output);
    bool SaveFile(THttpCommandStrings& output);
    // Dimensions/<number>#<name>.txt of the export.
    bool SaveText(TTextExport& files, int32_t dimensionNumber, const TString& dimensionName, bool brackets,
                  TTextEncoding coding);

    // A new item with the lowest free number, handed to the trees that take new items. The name is
    // the caller's to check.
    TItem& NewItem(const TString& name);
    // The same for an item made apart (by an import, with its texts). With loading the name index
    // waits for CheckLoading, so many items go in at the cost of one sort.
    TItem& InsertNewItem(std::unique_ptr<TItem> item, bool loading);

    // ---- Item permissions ----
    // Without an entry for the user and for the user's role every item may be seen; with either,
    // exactly the items of either entry's List. A system administrator (Sys, an admin by its own
    // flag or its role) sees every item, and so does a command without a user of the database
    // (the system's own calls).
    const TItemRolePermissionList& RolePermissions() const { return FRolePermissions; }
    TItemRolePermissionList& RolePermissions() { return FRolePermissions; }
    const TItemUserPermissionList& UserPermissions() const { return FUserPermissions; }
    TItemUserPermissionList& UserPermissions() { return FUserPermissions; }
    // The user's entry and the entry of the user's role; nullptr where there is none.
    void FindPermission(const TUser* user, const TItemUserPermission*& userPermission,
                        const TItemRolePermission*& rolePermission) const;
    // The check of one item; the command's form writes "No permission." with Dimension= and Item=.
    bool CheckPermission(THttpCommand& command, const TItem& item) const;
    bool CheckPermission(const TUser* user, const TItem& item) const;
    // The rule itself, for a caller that looked the entries up once.
    static bool CheckPermission(const TUser* user, const TItemUserPermission* userPermission,
                                const TItemRolePermission* rolePermission, const TItem* item);
    // The items the user may see in number order, each with factor 1; sum is their count.
    void LoadItemFactor(const TUser* user, TItemFactorArray& items, double& sum) const;
    // The items the user may see as sorted item numbers, for filters over many items. The set is
    // kept for the pair of entries it was made from until PermissionVersion changes, which every
    // change of an entry does: the setters, copies and deletions of roles and users, the trees'
    // notifications, deleted items and a load. A change of the user's role or admin flag needs no
    // count, since the entries are looked up again at each call.
    TPermittedItemsPtr PermittedItems(const TUser* user) const;
    TPermittedItemsPtr PermittedItems(const THttpCommand& command) const;
    // How many items the caller may see: Count() without a restriction.
    size_t PermittedCount(const TCommandUser* caller) const;
    uint64_t PermissionVersion() const { return FRolePermissions.Version() + FUserPermissions.Version(); }

    // "Set Item Role Permission" and its user form: the sources of the Tree and Item lines replace
    // the restriction of every role (user) given; without either the restrictions go. False with
    // the error of the first bad source, nothing changed then.
    bool SetItemRolePermission(const TItemPermissionOptions& options, THttpCommandStrings& output,
                               const TRoleArray& roles);
    bool SetItemUserPermission(const TItemPermissionOptions& options, THttpCommandStrings& output,
                               const TUserArray& users);
    // The sources of the restrictions of the roles (users) given.
    void ShowItemRolePermissions(TCommandAnswer& answer, const TRoleArray& roles) const;
    void ShowItemUserPermissions(TCommandAnswer& answer, const TUserArray& users) const;

    // What the trees tell: a changed shape or sums (ChangeTree), a renamed sum, changed tree items
    // (ChangeTreeList), trees deleted or cleared. The restrictions built on them follow.
    void ChangeTree(const TTree& tree);
    void ChangeTreeSum(const TTree& tree, TStringView oldName, TStringView newName);
    void ChangeTreeList(const TTree& tree);
    void DeleteTree(const std::vector<TTree*>& trees);
    // After the dimension's trees were loaded: the source sums that name no tree or sum go.
    void CheckPermissionSources();

private:
    // The items of the Item values, or every item, less those the caller may not see; false with
    // "No items." when the dimension has none.
    bool ReadItemSelection(THttpCommand& command, const TStringList& items, TIdentifierArray& selection);
    // A record per selected item with the names of the holders (tables or trees) that use it, in
    // holder order and comma-separated; one that none uses only with nulls. strikeUsed(h, items)
    // leaves in items those the holder h does not use.
    void WriteItemHolders(TCommandAnswer& answer, const TIdentifierArray& selection, const TStringList& names,
                          bool nulls, const std::function<void(size_t, TItemArray&)>& strikeUsed);
    TString FilePath(TStringView ext) const;
    bool LoadItems(TFileReader& reader);
    bool LoadFixedItems(TFileReader& reader);
    // The source sums of the Tree parameters ("Invalid tree.", "Sum not found." with Tree= and
    // Sum=, and the tree resolver's errors).
    bool ParseSourceSums(THttpCommandStrings& output, const TStringList& trees, TSourceTreeSumArray& sums) const;
    // True when the command's user may see the item; otherwise "No permission." with Item=.
    bool CheckVisible(THttpCommand& command, const TItem& item) const;
    // The records of the sources of the holders' entries in the list; admins have none.
    template <typename TTraits>
    void ShowSources(TCommandAnswer& answer, const TItemPermissionList<TTraits>& list,
                     const typename TItemPermissionList<TTraits>::TObjectArray& holders) const;
    void WriteSourceRecords(TCommandAnswer& answer, const TString& holder, const TItemPermission& permission,
                            int32_t& records) const;

    TDimension* FDimension;
    TItemRolePermissionList FRolePermissions;
    TItemUserPermissionList FUserPermissions;
    // The permitted sets made so far, for the PermissionVersion they were made at. Readers of a
    // database share its read lock, so the sets have a lock of their own.
    struct TPermittedSet {
        const TItemUserPermission* User;
        const TItemRolePermission* Role;
        TPermittedItemsPtr Items;
    };
    mutable std::mutex FPermittedMutex;
    mutable uint64_t FPermittedVersion = 0;
    mutable std::vector<TPermittedSet> FPermittedSets;
    // For each attribute name asked for, its items by value: a filter on an attribute of a large
    // dimension would otherwise compare every item on every request. Keyed by the names and values
    // upper-cased; kept for the list's Generation, which every change of an item's attributes or of
    // the items themselves moves. Readers share the database's read lock, hence the lock.
    using TAttributeValueIndex = std::unordered_map<TString, TItemArray>;
    mutable std::mutex FAttributeMutex;
    mutable uint64_t FAttributeGeneration = 0;
    mutable std::unordered_map<TString, TAttributeValueIndex> FAttributeIndex;
};

}  // namespace molvex

#pragma once

#include <cstdint>

#include "command/IdentifierList.h"
#include "foundation/TypeAttribute.h"
#include "foundation/TypeEncoding.h"
#include "model/dimensions/Item.h"
#include "model/dimensions/TypeDimension.h"

namespace molvex {

class TDataCommand;
class TModelDatabase;
class TFileReader;
class TDimension;
class THttpCommandStrings;
class TTextExport;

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

struct TDeleteItemAttributeOptions {
    TStringList Attributes{};
};

struct TShowItemAttributesOptions {
    TStringList Attributes{};
    int32_t MaxRecords = 500000;
};

// The calendar units by which "Show Offset Item" and "Show Current Item" move their item.
struct TItemOffsetOptions {
    int32_t Offset = 0;
};

// The dimension that "Show Conversion Item" converts its item to.
struct TConversionItemOptions {
    TString Conversion{};
};

// How "Show Item Trees" names the trees that hold each item: in brackets or not, and whether the
// items no tree holds are listed.
struct TItemTreesOptions {
    bool Brackets = false;
    bool Nulls = true;
};

// The items of one dimension, numbered and named, where the item commands run and where deleting
// items is handed on to everything that refers to them. Its key word is "Item".
class TItemList : public TIdentifierList {
public:
    TItemList(TDimension* dimension, int32_t hashSize);
    ~TItemList() override;

    TDimension* Dimension() const;
    TModelDatabase* Database() const;
    TItem& Item(size_t index) const { return static_cast<TItem&>((*this)[index]); }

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
    bool AttributeItems(const TAttribute& attribute, TItemArray& items) const;
    void NumberRangeDateTimeItems(TItem* startItem, TItem* endItem, TItemArray& items) const;
    void NameRangeItems(const TString& startName, const TString& endName, TItemArray& items) const;

    // The item commands. Those given only output lines write their error there and leave the
    // answer to their caller: the items created, or the items that lost an attribute.
    TItem* CreateItem(TDataCommand& command);
    bool CreateItems(const TCreateItemsOptions& options, THttpCommandStrings& output, int32_t& created);
    int32_t DeleteDimensionAttribute(const TDeleteDimensionAttributeOptions& options);
    void DeleteItem(TDataCommand& command);
    void DeleteItemAttribute(const TDeleteItemAttributeOptions& options, TDataCommand& command);
    void EditItem(TDataCommand& command);
    void SetItemAttribute(TDataCommand& command);

    // The item answers.
    void ShowConversionItem(const TConversionItemOptions& options, TDataCommand& command);
    void ShowConversionItems(TDataCommand& command);
    // Today's item of a date dimension, moved by the offset; no record for other dimensions or a
    // day outside the calendar.
    void ShowCurrentItem(const TItemOffsetOptions& options, TDataCommand& command);
    void ShowItem(TDataCommand& command);
    void ShowItemAttributes(const TShowItemAttributesOptions& options, TDataCommand& command);
    void ShowItems(TDataCommand& command);
    void ShowItemTables(const TTablesOptions& options, TDataCommand& command);
    // The trees of the Tree parameters ("<Default>" taken), all trees of the dimension without one.
    void ShowItemTrees(const TItemTreesOptions& options, TDataCommand& command);
    void ShowOffsetItem(const TItemOffsetOptions& options, TDataCommand& command);

    // Items/<dimension number>.tdat and its text copy.
    bool LoadFile(TDataCommand& command);
    bool SaveFile(TDataCommand& command);
    // Dimensions/<number>#<name>.txt of the export.
    bool SaveText(TTextExport& files, int32_t dimensionNumber, const TString& dimensionName, bool brackets,
                  TTextEncoding coding);

    // A new item with the lowest free number, handed to the trees that take new items. The name is
    // the caller's to check.
    TItem& NewItem(const TString& name);

private:
    TString FilePath(TStringView ext) const;
    bool LoadItems(TFileReader& reader);
    bool LoadFixedItems(TFileReader& reader);
};

}  // namespace molvex

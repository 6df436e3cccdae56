#pragma once

#include <cstdint>

#include "command/IdentifierList.h"
#include "foundation/TypeAttribute.h"
#include "foundation/TypeEncoding.h"
#include "model/dimensions/Item.h"

namespace molvex {

class TDataCommand;
class TModelDatabase;
class TFileReader;
class TDimension;
class TTextExport;

// The items of one dimension, numbered and named, where the item commands run and where deleting
// items is handed on to everything that refers to them. Its key word is "Item".
class TItemList : public TIdentifierList {
public:
    TItemList(TDimension* dimension, int32_t hashSize);
    ~TItemList() override;

    TDimension* Dimension() const;
    TModelDatabase* Database() const;
    TItem& Item(size_t index) const { return static_cast<TItem&>((*this)[index]); }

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

    // The item commands.
    TItem* CreateItem(TDataCommand& command);
    void CreateItems(TDataCommand& command);
    void DeleteDimensionAttribute(TDataCommand& command);
    void DeleteItem(TDataCommand& command);
    void DeleteItemAttribute(TDataCommand& command);
    void EditItem(TDataCommand& command);
    void SetItemAttribute(TDataCommand& command);

    // The item answers.
    void ShowConversionItem(TDataCommand& command);
    void ShowConversionItems(TDataCommand& command);
    void ShowItem(TDataCommand& command);
    void ShowItemAttributes(TDataCommand& command);
    void ShowItems(TDataCommand& command);
    void ShowItemTables(TDataCommand& command);
    void ShowOffsetItem(TDataCommand& command);

    // Items/<dimension number>.tdat and its text copy.
    bool LoadFile(TDataCommand& command);
    bool SaveFile(TDataCommand& command);
    // Dimensions/<number>#<name>.txt of the export.
    bool SaveText(TTextExport& files, int32_t dimensionNumber, const TString& dimensionName, bool brackets,
                  TTextEncoding coding);

private:
    // A new item with the lowest free number, handed to the trees that take new items.
    TItem& NewItem(const TString& name);
    TString FilePath(TStringView ext) const;
    bool LoadItems(TFileReader& reader);
    bool LoadFixedItems(TFileReader& reader);
};

}  // namespace molvex

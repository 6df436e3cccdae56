#pragma once

#include <cstdint>

#include "foundation/TypeEncoding.h"
#include "model/dimensions/DimensionObjectList.h"

namespace molvex {

class TDataCommand;
class TDimension;
class TItem;
class TTextExport;

// The trees of one dimension, numbered and named, through which new items reach the trees that
// take them and deleted items leave every tree. Its key word is "Tree". No tree can be made yet:
// the list stays empty, so its files, its text and its item operations have nothing to do.
class TTreeList : public TDimensionObjectList {
public:
    explicit TTreeList(TDimension& dimension);
    ~TTreeList() override;

    // Every item, or the given ones, leave the trees that are not fixed.
    void DeleteItems();
    void DeleteItems(const TIdentifierArray& items);
    // A new item of the dimension, for the trees that take new items under their top sum.
    void AddNewItem(TItem& item);

    // The list's files beside the dimension's own, and the trees' texts of the export.
    bool LoadFile(TDataCommand& command);
    bool SaveFile(TDataCommand& command);
    bool SaveText(TTextExport& files, int32_t dimensionNumber, const TString& dimensionName, bool brackets,
                  TTextEncoding coding);
};

}  // namespace molvex

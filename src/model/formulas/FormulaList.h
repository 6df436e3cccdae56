#pragma once

#include <cstdint>

#include "foundation/TypeEncoding.h"
#include "model/dimensions/DimensionObjectList.h"

namespace molvex {

class TDataCommand;
class TDimension;
class TTextExport;

// The formulas of one dimension, numbered and named, from which deleted items leave every formula
// that is not fixed. Its key word is "Formula". No formula can be made yet: the list stays empty,
// so its files, its text and its item operations have nothing to do.
class TFormulaList : public TDimensionObjectList {
public:
    explicit TFormulaList(TDimension& dimension);
    ~TFormulaList() override;

    // Every item, or the given ones, leave every formula that is not fixed.
    void DeleteItems();
    void DeleteItems(const TIdentifierArray& items);

    // The list's files beside the dimension's own, and the formulas' texts of the export.
    bool LoadFile(TDataCommand& command);
    bool SaveFile(TDataCommand& command);
    bool SaveText(TTextExport& files, int32_t dimensionNumber, const TString& dimensionName, bool brackets,
                  TTextEncoding coding);
};

}  // namespace molvex

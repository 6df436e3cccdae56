#pragma once

#include <cstdint>
#include <memory>
#include <utility>
#include <vector>

#include "command/IdentifierTexts.h"
#include "foundation/TypeString.h"
#include "model/dimensions/ItemChanges.h"
#include "model/dimensions/TextRowImport.h"
#include "model/dimensions/TypeSelection.h"

namespace molvex {

class TDataCommand;
class TSubtree;
class TTreeSum;

// "Import Subtree": see the options of the selection imports.
using TSubtreeImportOptions = TSelectionImportOptions;

// "Set Subtree Items": the subtree by its name, whether it is made when missing, the options of the
// rows, and the Sum and Item values in the order they were given, each a name, Caption1 to
// Caption10 and (for items) an attribute text, separated by the field separator outside square
// brackets.
struct TSetSubtreeItemsOptions {
    TString Subtree{};
    bool Adjust = true;
    bool Create = false;
    bool EditItems = false;
    bool EditSums = false;
    char16_t FieldSeparator = u'\t';
    bool IgnoreErrors = false;
    std::vector<TSelectionEntry> Entries{};
};

// Fills a subtree from delimited rows, one entry per row: the dimension item or the tree's sum a
// row names, in the order of the rows. The rows are read into a subtree of their own, which gives
// the subtree its entries only when all of them went through (with IgnoreErrors, those that did);
// the captions and attributes the rows give the items and sums change at the same moment. A failed
// import leaves subtree, items and sums exactly as they were.
class TSubtreeImport : public TDimensionRowImport {
public:
    TSubtreeImport(TSubtree& subtree, TSubtreeImportOptions options);
    ~TSubtreeImport() override;

private:
    void Start() override;
    bool ImportLine(TDataCommand& command, TStringView line) override;
    void Commit() override;
    bool TakeItem(TDataCommand& command, TStringView line, const TString& name);
    bool TakeSum(TDataCommand& command, TStringView line, const TString& name);
    // A name or caption of a row: unbracketed, and cleaned with Adjust.
    TString NameField(int32_t column) const;
    // The captions of the columns given, refused without a line number.
    bool ReadCaptions(THttpCommandStrings& output, TItemCaptions& captions) const;

    TSubtree& FSubtree;
    const TSubtreeImportOptions FOptions;
    size_t FColumns = 0;
    // The sums whose captions the rows changed, each with its texts of before, put back unless the
    // import went through.
    std::vector<std::pair<TTreeSum*, TIdentifierTextsRef>> FSavedSums;
    bool FCommitted = false;
    std::unique_ptr<TSubtree> FBuild;
    TStringList FFields;
};

}  // namespace molvex

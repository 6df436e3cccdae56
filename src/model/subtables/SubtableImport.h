#pragma once

#include <array>
#include <cstdint>
#include <memory>
#include <optional>
#include <utility>
#include <vector>

#include "command/IdentifierTexts.h"
#include "foundation/TypeString.h"
#include "model/dimensions/TextRowImport.h"
#include "model/dimensions/TypeSelection.h"
#include "model/subtables/Subtable.h"

namespace molvex {

class TDataCommand;
class TDimension;
class THttpCommandStrings;
class TIdentifier;

// "Import Subtable": see the options of the selection imports.
using TSubtableImportOptions = TSelectionImportOptions;

// "Set Subtable Items": the subtable by its name, whether it is made when missing, the options of
// the rows, and the Item and Sum values in the order they were given, each a reference, Caption1 to
// Caption10 and an attribute text, separated by the field separator outside square brackets. The
// separator comes as the client wrote it (a tab when not given): it is read only once the subtable
// is known.
struct TSetSubtableItemsOptions {
    TString Subtable{};
    bool Create = false;
    bool EditItems = false;
    bool EditSums = false;
    std::optional<TString> FieldSeparator{};
    bool IgnoreErrors = false;
    std::vector<TSelectionEntry> Entries{};
};

// Fills a subtable's source from delimited rows, each naming an item ([Dimension].[Item]) or a
// tree sum ([Dimension].[Tree].[Sum], or [Dimension].[Tree] for the top) of a dimension the table
// holds. The source the rows build takes the subtable's place, and its filters are rebuilt, only
// when the reading went through (with IgnoreErrors, the rows that did); the captions and
// attributes the rows give items and sums with EditItems and EditSums go back to what they were
// when it did not. Lives for one command, under the database's write lock.
class TSubtableImport : public TTextRowImport {
public:
    TSubtableImport(TSubtable& subtable, TSubtableImportOptions options);
    ~TSubtableImport() override;

private:
    void Start() override;
    bool ImportLine(TDataCommand& command, TStringView line) override;
    void Commit() override;
    bool TakeItem(TDataCommand& command, TStringView line, TStringView reference);
    bool TakeSum(TDataCommand& command, TStringView reference);
    // A date (time) item needs some date (time) dimension in the table, any other one the
    // dimension itself; "Dimension not in table." otherwise.
    bool CheckDimension(THttpCommandStrings& output, const TDimension& dimension) const;
    // The captions of the columns given: unbracketed, cleaned with Adjust, refused with Caption=.
    bool ReadCaptions(THttpCommandStrings& output, std::array<bool, 10>& given, TCaptionArray& captions) const;

    TSubtable& FSubtable;
    const TSubtableImportOptions FOptions;
    bool FHasDate = false;
    bool FHasTime = false;
    size_t FColumns = 0;
    TStringList FFields;
    // The source the rows build, outside the table's list until it takes the subtable's place.
    std::unique_ptr<TSubtable> FBuild;
    // Its source items in line order, sorted once when the rows went through.
    std::vector<TItem*> FSourceItems;
};

}  // namespace molvex

#pragma once

#include <cstdint>
#include <memory>

#include "foundation/TypeString.h"
#include "model/dimensions/ItemChanges.h"
#include "model/dimensions/TextRowImport.h"
#include "model/formulas/TypeRowImport.h"

namespace molvex {

class TDataCommand;
class TDistribution;

// "Import Distribution": the rows of items and factors; DateOffset moves the items of a date
// dimension.
struct TDistributionImportOptions : TFactorRowImportOptions {
    int32_t DateOffset = 0;
};

// "Set Distribution Items": the distribution by its name, whether it is made when missing, and
// the Item values in the order given, each an item, its factor, Caption1 to Caption10 and an
// attribute text, separated by the field separator outside square brackets.
struct TSetDistributionItemsOptions {
    TString Distribution{};
    bool Create = false;
    int32_t DateOffset = 0;
    bool EditItems = false;
    char16_t FieldSeparator = u'\t';
    TStringList Items{};
};

// Fills a distribution from delimited rows, one entry per row, in the order of the rows. The rows
// are read into a distribution of their own, which replaces the distribution's entries only when
// all of them went through (with IgnoreErrors, those that did); the items the rows create or
// change in the dimension follow at the same moment. A failed import, or a file that cannot be
// read, leaves distribution and dimension exactly as they were. Rows held in memory answer
// Records and Errors also when one of them ended the reading.
class TDistributionImport : public TDimensionRowImport {
public:
    TDistributionImport(TDistribution& distribution, TDistributionImportOptions options);
    ~TDistributionImport() override;

    // The rows and the import options of "Set Distribution Items": each Item value as a row of the
    // item, factor, Caption1 to Caption10 and attribute, read without headers, quotes, adjusting or
    // new items.
    static TStringList SetDistributionItemsLines(const TSetDistributionItemsOptions& options);
    static TDistributionImportOptions SetDistributionItemsImport(const TSetDistributionItemsOptions& options);

private:
    void Start() override;
    bool ImportLine(TDataCommand& command, TStringView line) override;
    void Commit() override;
    void ListFailed(TDataCommand& command) override;
    // A name or caption of a row: unbracketed, and cleaned with Adjust.
    TString NameField(int32_t column) const;
    bool ReadFactor(TStringView text, double& factor) const;

    TDistribution& FDistribution;
    const TDistributionImportOptions FOptions;
    size_t FColumns = 0;
    std::unique_ptr<TDistribution> FBuild;
    TStringList FFields;
};

}  // namespace molvex

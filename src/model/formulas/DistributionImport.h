#pragma once

#include <array>
#include <cstdint>
#include <memory>
#include <optional>

#include "foundation/TypeEncoding.h"
#include "foundation/TypeString.h"
#include "model/dimensions/ItemChanges.h"
#include "model/dimensions/TextRowImport.h"

namespace molvex {

class TDataCommand;
class TDistribution;

// "Import Distribution": the file, the columns of a row's values (0-based, -1 for none) and how the
// rows are read. Contains and Skip come as the client wrote them, HTML character references
// undecoded. No coding: the file's byte order mark decides. No thousands separator: the
// character 0.
struct TDistributionImportOptions {
    TString File{};
    bool Adjust = true;
    int32_t Attribute = -1;
    std::array<int32_t, 10> Captions{-1, -1, -1, -1, -1, -1, -1, -1, -1, -1};
    std::optional<TTextEncoding> Coding{};
    TString Contains{};
    bool CreateItems = false;
    int32_t DateOffset = 0;
    char16_t DecimalSeparator = u'.';
    bool EditItems = false;
    int32_t Factor = -1;
    char16_t FieldSeparator = u'\t';
    int32_t Headers = 0;
    bool IgnoreErrors = false;
    int32_t Item = -1;
    int32_t MaxRecords = 0;
    bool Quoted = false;
    TString Skip{};
    char16_t ThousandSeparator = 0;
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

#pragma once

#include <array>
#include <cstdint>
#include <memory>
#include <optional>
#include <utility>
#include <vector>

#include "command/IdentifierTexts.h"
#include "foundation/TypeEncoding.h"
#include "foundation/TypeString.h"
#include "model/dimensions/ItemChanges.h"
#include "model/dimensions/TextRowImport.h"
#include "model/trees/TypeSubtree.h"

namespace molvex {

class TDataCommand;
class TSubtree;
class TTreeSum;

// "Import Subtree": the file, the columns of a row's values (0-based, -1 for none) and how the rows
// are read. Kind may instead be kColumnItem or kColumnSum (UtilImportExport.h): every row an item
// row or a sum row. Contains and Skip come as the client wrote them, HTML character references
// undecoded. No coding: the file's byte order mark decides.
struct TSubtreeImportOptions {
    TString File{};
    bool Adjust = true;
    int32_t Attribute = -1;
    std::array<int32_t, 10> Captions{-1, -1, -1, -1, -1, -1, -1, -1, -1, -1};
    std::optional<TTextEncoding> Coding{};
    TString Contains{};
    bool EditItems = false;
    bool EditSums = false;
    char16_t FieldSeparator = u'\t';
    int32_t Headers = 0;
    bool IgnoreErrors = false;
    int32_t Item = -1;
    TString ItemText = u"Item";
    int32_t Kind = -1;
    int32_t MaxRecords = 0;
    bool Quoted = false;
    TString Skip{};
    TString SumText = u"Sum";
};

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
    std::vector<std::pair<TSubtreeKind, TString>> Entries{};
};

// Fills a subtree from delimited rows, one entry per row: the dimension item or the tree's sum a
// row names, in the order of the rows. The rows are read into a subtree of their own, which gives
// the subtree its entries only when all of them went through (with IgnoreErrors, those that did);
// the captions and attributes the rows give the items and sums change at the same moment. A failed
// import leaves subtree, items and sums exactly as they were.
class TSubtreeImport : public TTextRowImport {
public:
    TSubtreeImport(TSubtree& subtree, TSubtreeImportOptions options);
    ~TSubtreeImport() override;

    // The rows and the import options of "Set Subtree Items": each Sum and Item value, in the order
    // given, as a row of the kind, the name, Caption1 to Caption10 and the attribute, read without
    // headers or quotes.
    static TStringList SetSubtreeItemsLines(const TSetSubtreeItemsOptions& options);
    static TSubtreeImportOptions SetSubtreeItemsImport(const TSetSubtreeItemsOptions& options);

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

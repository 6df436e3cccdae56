#pragma once

#include <array>
#include <cstdint>
#include <optional>
#include <vector>

#include "foundation/TypeEncoding.h"
#include "foundation/TypeParse.h"
#include "foundation/TypeString.h"
#include "model/dimensions/ItemChanges.h"

namespace molvex {

class TDataCommand;
class THttpCommand;
class THttpCommandStrings;
class TDimension;
class TItem;

// How an import reads its rows, from its options: the file and its coding, the words of the item
// and sum kinds (which the file must not use otherwise), the rows passed over or taken, and the
// column whose item names a batch of rows looks up ahead (-1: none).
struct TTextRows {
    TString File{};
    std::optional<TTextEncoding> Coding{};
    TString ItemText = u"Item";
    TString SumText = u"Sum";
    TString Contains{};
    TString Skip{};
    int32_t Headers = 0;
    int32_t MaxRecords = 0;
    bool IgnoreErrors = false;
    char16_t FieldSeparator = u'\t';
    bool Quoted = false;
    int32_t PrefetchItem = -1;

    // The fields of that name of an import's options; an import without kind words keeps "Item"
    // and "Sum".
    template <typename TOptions>
    static TTextRows Of(const TOptions& options, int32_t prefetchItem = -1) {
        TTextRows rows{.File = options.File,
                       .Coding = options.Coding,
                       .Contains = options.Contains,
                       .Skip = options.Skip,
                       .Headers = options.Headers,
                       .MaxRecords = options.MaxRecords,
                       .IgnoreErrors = options.IgnoreErrors,
                       .FieldSeparator = options.FieldSeparator,
                       .Quoted = options.Quoted,
                       .PrefetchItem = prefetchItem};
        if constexpr (requires { options.ItemText; }) {
            rows.ItemText = options.ItemText;
            rows.SumText = options.SumText;
        }
        return rows;
    }
};

// The base of the imports that fill one object from delimited rows (a tree, subtree, formula or
// distribution of a dimension, a subtable's source): it reads the rows of a file or of a list,
// passes over those that Contains and Skip leave out, hands each other one to the import, and at
// the end lets the import put what the rows built in the object's place. The answer is "OK" with
// the statistics Records (the rows taken) and Errors (the rows refused), or the error that ended
// the reading; an import that ended changes nothing. Lives for one command.
class TTextRowImport {
public:
    virtual ~TTextRowImport();
    TTextRowImport(const TTextRowImport&) = delete;
    TTextRowImport& operator=(const TTextRowImport&) = delete;

    // Imports the file of the options; true when the object took the rows.
    bool ImportFile(TDataCommand& command);
    // The same over rows held in memory, each string one line, numbered from 1.
    bool ImportList(TDataCommand& command, const TStringList& lines);

protected:
    explicit TTextRowImport(TTextRows rows);

    // Before the first row: the import starts what the rows build.
    virtual void Start() = 0;
    // One row that Contains and Skip let through; false refuses it, its error written.
    virtual bool ImportLine(TDataCommand& command, TStringView line) = 0;
    // After the last row: what the rows built takes the object's place.
    virtual void Commit() = 0;
    // The list's rows ended early; the statistics the import still answers.
    virtual void ListFailed(TDataCommand&) {}
    // A batch of rows whose names in the column PrefetchItem are looked up next.
    virtual void PrefetchRows(const TStringList&, size_t) {}

    // A refusal of the row: the error, its value line and the lines that show the row.
    bool RowFailed(THttpCommandStrings& output, TStringView line, TStringView error, TStringView name,
                   TStringView value) const;
    // Whether the row may make its item in the dimension: a fixed dimension refuses the row.
    bool CanCreateItem(THttpCommandStrings& output, TStringView line, const TDimension& dimension,
                       TStringView name) const;

    const TTextRows FRows;
    // The longest item or sum name the server allows, read once for all rows.
    const int32_t FMaxNameLength;
    int64_t FLineCount = 0;
    int64_t FRecords = 0;
    int64_t FErrors = 0;

private:
    template <typename F>
    bool ImportRows(TDataCommand& command, F&& readLine);
    bool Finish(THttpCommand& command);
};

// The base of the imports that fill one object of a dimension: the items the rows create or
// change there wait apart and follow at Commit.
class TDimensionRowImport : public TTextRowImport {
protected:
    TDimensionRowImport(TDimension& dimension, TTextRows rows);

    void PrefetchRows(const TStringList& lines, size_t count) override;

    TItemChanges FItems;
};

// How the rows of a tree or formula import give their items and sums: the columns of the captions
// and the attributes (-1 for none), whether names are cleaned, whether a row may make an item or
// change one, and how a factor is written.
struct TItemRowTexts {
    std::array<int32_t, 10> Captions{};
    int32_t Attribute = -1;
    bool Adjust = true;
    bool CreateItems = false;
    bool EditItems = false;
    char16_t DecimalSeparator = u'.';
    char16_t ThousandSeparator = 0;

    template <typename TOptions>
    static TItemRowTexts Of(const TOptions& options) {
        return {.Captions = options.Captions,
                .Attribute = options.Attribute,
                .Adjust = options.Adjust,
                .CreateItems = options.CreateItems,
                .EditItems = options.EditItems,
                .DecimalSeparator = options.DecimalSeparator,
                .ThousandSeparator = options.ThousandSeparator};
    }
};

// The base of the imports whose rows each name an item or a sum by its name, with captions and
// attributes, and may make the items they name or change them (trees and formulas).
class TItemRowImport : public TDimensionRowImport {
protected:
    TItemRowImport(TDimension& dimension, TTextRows rows, TItemRowTexts texts);

    // A name or caption of a row: unbracketed, and cleaned with Adjust.
    TStringView NameField(int32_t column, TString& buffer) const;
    // An empty factor is 0; thousands separators go, and a trailing minus sign stands for a
    // leading one.
    bool ReadFactor(TStringView text, double& factor) const;
    // The item a row names: found (its captions and attributes changed with EditItems), or made
    // with CreateItems, which *created then tells; nullptr refuses the row, its error written.
    TItem* RowItem(THttpCommand& command, TStringView line, TStringView name, bool* created = nullptr);
    // The name of a sum row and the captions of the columns given, each refused without a line
    // number.
    bool ReadSumTexts(THttpCommandStrings& output, TStringView name, TCaptionArray& captions) const;

    // The fields of the row being read: views into it or into FFieldBuffers.
    std::vector<TStringView> FFields;
    TStringList FFieldBuffers;
    TString FNameBuffer;

private:
    // The captions of the columns given (refused without a line number) and, with its column, the
    // attributes (refused with the row).
    bool ReadTexts(THttpCommand& command, TStringView line, TItemCaptions& captions, TAttributeArray& attributes);

    TDimension& FDimension;
    const TItemRowTexts FTexts;
};

}  // namespace molvex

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
#include "model/subtables/Subtable.h"

namespace molvex {

class TDataCommand;
class TDimension;
class THttpCommandStrings;
class TIdentifier;

// "Import Subtable": the file, the columns of a row's values (0-based, -1 for none) and how the rows
// are read. Contains and Skip come as the client wrote them, HTML character references undecoded.
// Adjust is off unless asked for; without a coding the file's byte order mark decides.
struct TSubtableImportOptions {
    TString File{};
    bool Adjust = false;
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
    // true for a Sum value.
    std::vector<std::pair<bool, TString>> Entries{};
};

// Fills a subtable's source from delimited rows, each naming an item ([Dimension].[Item]) or a
// tree sum ([Dimension].[Tree].[Sum], or [Dimension].[Tree] for the top) of a dimension the table
// holds. The source the rows build takes the subtable's place, and its filters are rebuilt, only
// when the reading went through (with IgnoreErrors, the rows that did); the captions and
// attributes the rows give items and sums with EditItems and EditSums go back to what they were
// when it did not. Lives for one command, under the database's write lock.
class TSubtableImport {
public:
    TSubtableImport(TSubtable& subtable, TSubtableImportOptions options);
    ~TSubtableImport();
    TSubtableImport(const TSubtableImport&) = delete;
    TSubtableImport& operator=(const TSubtableImport&) = delete;

    // The file of the options, resolved in the database's file area; true when the subtable took
    // the rows. The answer is "OK" with Records and Errors, or the error that ended the reading.
    bool ImportFile(TDataCommand& command);
    // The same over rows held in memory, one string a line.
    bool ImportList(TDataCommand& command, const TStringList& lines);

    // The rows and the import options of "Set Subtable Items": each Item and Sum value, in the
    // order given, as a row of the kind, the reference, Caption1 to Caption10 and the attribute.
    static TStringList SetSubtableItemsLines(const TSetSubtableItemsOptions& options, char16_t separator);
    static TSubtableImportOptions SetSubtableItemsImport(const TSetSubtableItemsOptions& options);

private:
    template <typename F>
    bool ImportRows(TDataCommand& command, F&& readLine);
    bool ImportLine(TDataCommand& command, TStringView line);
    bool TakeItem(TDataCommand& command, TStringView line, TStringView reference);
    bool TakeSum(TDataCommand& command, TStringView reference);
    // A date (time) item needs some date (time) dimension in the table, any other one the
    // dimension itself; "Dimension not in table." otherwise.
    bool CheckDimension(THttpCommandStrings& output, const TDimension& dimension) const;
    // The captions of the columns given: unbracketed, cleaned with Adjust, refused with Caption=.
    bool ReadCaptions(THttpCommandStrings& output, std::array<bool, 10>& given, TCaptionArray& captions) const;
    void Finish(TDataCommand& command);

    TSubtable& FSubtable;
    const TSubtableImportOptions FOptions;
    bool FHasDate = false;
    bool FHasTime = false;
    size_t FColumns = 0;
    TStringList FFields;
    // The source the rows build, outside the table's list until it takes the subtable's place.
    std::unique_ptr<TSubtable> FBuild;
    // Its source items in line order, sorted once when the rows went through.
    std::vector<TItem*> FItems;
    int64_t FLineCount = 0;
    int64_t FRecords = 0;
    int64_t FErrors = 0;
};

}  // namespace molvex

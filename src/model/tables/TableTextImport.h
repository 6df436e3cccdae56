#pragma once

#include <cstdint>
#include <memory>
#include <optional>
#include <vector>

#include "command/Replace.h"
#include "foundation/TypeEncoding.h"
#include "foundation/TypeString.h"
#include "model/tables/ContainsList.h"
#include "storage/RecordCache.h"
#include "storage/TypeStorage.h"

namespace molvex {

class TCommandAnswer;
class TDimension;
class TItem;
class TTable;
class TTextFileParts;
class THttpCommandStrings;

// The parameters of "Import Table", each line bound by the command in the order of the request's
// lines, as the import reads them.
enum class TTableImportParameter : uint8_t {
    ipFile,
    ipAdd,
    ipAdjust,
    ipClear,
    ipCoding,
    ipContains,
    ipContainsItem,
    ipContainsItemFile,
    ipCreateItems,
    ipDateOffset,
    ipDayFormat,
    ipDateFormat,
    ipDecimalSeparator,
    ipDimension,
    ipEmptyItem,
    ipFieldSeparator,
    ipField,
    ipHeaders,
    ipIgnoreErrors,
    ipMaxRecords,
    ipQuoted,
    ipReplaceItem,
    ipReplace,
    ipReplaceItemFile,
    ipReplaceFile,
    ipRound,
    ipSecondFormat,
    ipTimeFormat,
    ipSkip,
    ipSkipItem,
    ipSkipItemFile,
    ipThousandSeparator
};
// Their names, in the order of the members.
inline constexpr TStringView kTableImportParameterNames[] = {u"File",
                                                             u"Add",
                                                             u"Adjust",
                                                             u"Clear",
                                                             u"Coding",
                                                             u"Contains",
                                                             u"ContainsItem",
                                                             u"ContainsItemFile",
                                                             u"CreateItems",
                                                             u"DateOffset",
                                                             u"DayFormat",
                                                             u"DateFormat",
                                                             u"DecimalSeparator",
                                                             u"Dimension",
                                                             u"EmptyItem",
                                                             u"FieldSeparator",
                                                             u"Field",
                                                             u"Headers",
                                                             u"IgnoreErrors",
                                                             u"MaxRecords",
                                                             u"Quoted",
                                                             u"ReplaceItem",
                                                             u"Replace",
                                                             u"ReplaceItemFile",
                                                             u"ReplaceFile",
                                                             u"Round",
                                                             u"SecondFormat",
                                                             u"TimeFormat",
                                                             u"Skip",
                                                             u"SkipItem",
                                                             u"SkipItemFile",
                                                             u"ThousandSeparator"};

struct TTableImportLine {
    TTableImportParameter Parameter;
    TString Value;
};

// The request of "Import Table": FILE, and every line of the parameters in the request's order (a
// later option replaces an earlier one; lists and columns add up, and the first bad line is the
// answer).
struct TTableImportOptions {
    TString File;
    std::vector<TTableImportLine> Lines;
};

// "Import Table": reads delimited text files of the database's file area into a table's records,
// one record a line. Per dimension of the table a column (or a serial number, a new id or a fixed
// text) gives the item, per chosen field the value; contains and skip lists and replacements act
// on the dimensions' column texts. Options and lists are read once in the order of the request's
// lines and hold for every file; the counters are each file's own. Lives for one command under the
// database's write lock; nothing written is rolled back when a later line or file fails.
class TTableTextImport {
public:
    explicit TTableTextImport(TTable& table);
    ~TTableTextImport();

    // The command's operation. The table's access (the write right, no derivation feeding it) is
    // the caller's to check before.
    void ImportTable(const TTableImportOptions& options, TCommandAnswer& answer);

private:
    // Where a dimension's item or a field's value comes from: a column (0-based) or one of the
    // column codes of the words; -1 unassigned.
    struct TColumn {
        int32_t Column = -1;
        TString Fixed;
        int32_t Index = 0;
    };
    struct TLevel {
        TDimension* Dimension = nullptr;
        TColumn Source;
        std::unique_ptr<TContainsList> Contains;
        std::unique_ptr<TContainsList> Skip;
        TReplace Replace;
        bool Day = false;
        bool Second = false;
        bool MainDate = false;
        // Checked once, at the first item the import creates in the dimension.
        std::optional<bool> MayCreate;
        // The column text of the last line read and its item, -1 when none stands.
        TString LastText;
        int32_t LastItem = -1;
    };

    bool ReadParameters(const TTableImportOptions& options, TCommandAnswer& answer);
    bool AddDimension(THttpCommandStrings& output, TStringView value);
    bool AddField(THttpCommandStrings& output, TStringView value);
    // A refused DIMENSION or FIELD line: the error, the file and the dimension or field (what); false.
    bool ColumnRefused(THttpCommandStrings& output, TStringView error, TStringView what, TStringView name) const;
    // CONTAINSITEM, CONTAINSITEMFILE, SKIPITEM or SKIPITEMFILE.
    bool AddItemList(TCommandAnswer& answer, TStringView value, TTableImportParameter parameter);
    bool AddReplace(TCommandAnswer& answer, TStringView value, bool file);
    int32_t FindLevel(TStringView name) const;
    bool ImportFile(TCommandAnswer& answer, const TString& path, const TString& name, bool first);
    bool ImportLine(TCommandAnswer& answer, TStringView line);
    bool ReadItem(TCommandAnswer& answer, TStringView line, size_t level, bool& dropped);
    bool ReadNumber(TCommandAnswer& answer, TStringView line, TStringView text, double& value);
    // The number of a field as the import reads it, into number (the text read, for the error).
    bool ParseNumber(TStringView text, TString& number, double& value) const;
    bool LineFailed(THttpCommandStrings& output, TStringView line);

    // Large files: parts of the file are read, decoded and split into lines, their items looked up
    // and their numbers read on the shared pool, and the records written in line order on the
    // calling thread while the next parts are settled. A line settled apart is written as it is;
    // a line whose only want is an item not found has its other items kept and that item read at
    // its turn; every other line (a bad number, a refusal) goes to ImportLine at its turn, so
    // answers and errors stay those of the line-by-line import.
    struct TPart;
    struct TSettleContext;
    bool CanSettleApart() const;
    bool ImportParts(TCommandAnswer& answer, const TTextFileParts& file, bool& readFailed);
    void SettleLines(const TSettleContext& context, TPart& part) const;
    bool ApplyLines(TCommandAnswer& answer, TPart& part, bool& stop);
    bool ApplyPending(TCommandAnswer& answer, TStringView line, const int32_t* items);

    TTable& FTable;
    TString FFile;
    TString FFileName;
    bool FAdd = false;
    bool FAdjust = false;
    bool FClear = false;
    std::optional<TTextEncoding> FCoding;
    TString FContains;
    bool FCreateItems = false;
    int32_t FDateOffset = 0;
    TString FDayFormat;
    char16_t FDecimalSeparator = u'.';
    TString FEmptyItem;
    char16_t FFieldSeparator = u'\t';
    int32_t FHeaders = 0;
    bool FIgnoreErrors = false;
    int64_t FMaxRecords = 0;
    bool FQuoted = false;
    int32_t FRound = -1;
    // The longest line read, in characters.
    size_t FMaxLineLength = 0;
    TString FSecondFormat;
    TString FSkip;
    char16_t FThousandSeparator = 0;
    std::vector<TLevel> FLevels;
    std::vector<TColumn> FDoubles;
    std::vector<TColumn> FStrings;
    size_t FColumns = 0;

    // The file being read and its counters.
    TString FPath;
    int64_t FLineCount = 0;
    double FDoubleSum = 0;
    int64_t FNewRecords = 0;
    int64_t FRecords = 0;
    int64_t FErrors = 0;
    TRecordCache FRecordCache;
    std::vector<int32_t> FSetItems;
    TStorageDoubleArray FSetDoubles;
    TStorageStringArray FSetStrings;
    std::vector<TStringView> FFields;
    TStringList FBuffers;
    TString FText;
    TString FNumber;
    const class TUser* FUser = nullptr;
};

}  // namespace molvex

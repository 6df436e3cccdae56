#pragma once

#include <cstdint>
#include <functional>
#include <optional>
#include <vector>

#include "foundation/TypeString.h"
#include "model/dimensions/Item.h"
#include "storage/TypeStorage.h"

namespace molvex {

class TDataCommand;
class THttpCommandStrings;
class TRecordSelection;
class TSubtable;
class TTable;
class TTablecalculation;
class TUser;

// The record parameters that a record command applies in the order of its lines: the order decides
// which error comes first and the order of the answer's columns.
enum class TRecordOption : uint8_t {
    roAverage,
    roCalcDouble,
    roCalcString,
    roChange,
    roCopy,
    roCount,
    roCountItems,
    roDimension,
    roDimensionAttribute,
    roDimensionString,
    roDistribution,
    roFactor,
    roField,
    roFilter,
    roFilterAttribute,
    roFilterField,
    roFilterRange,
    roFilterTree,
    roFilterTreeFactor,
    roGroupAverage,
    roGroupCount,
    roGroupCountItems,
    roGroupMax,
    roGroupMin,
    roGroupSum,
    roItem,
    roLookupFilter,
    roLookupFilterAttribute,
    roLookupFilterField,
    roLookupFilterRange,
    roLookupFilterTree,
    roLookupSubtable,
    roMax,
    roMin,
    roPercent,
    roSort,
    roSubtable,
    roSum,
    roTablecalculation,
    roTarget,
    roTotalDimension,
    roValue
};

// What a column parameter of a consolidation or listing adds to the answer's columns.
enum class TSelectParameterKind : uint8_t {
    spNone,
    spDimension,
    spTotalDimension,
    spField,
    spGroup,
    spCalcDouble,
    spCalcString
};

// One parameter line: its option and value and, for a column, the select it makes with its
// aggregation kind (a field read as stored, TValueCalc::vcSet, for FIELD).
struct TRecordParameter {
    TRecordOption Option = TRecordOption::roFilter;
    TString Text;
    TSelectParameterKind Select = TSelectParameterKind::spNone;
    TValueCalc ValueCalc = TValueCalc::vcSum;
};
using TRecordParameterArray = std::vector<TRecordParameter>;

// The flags an item option hands to the items filter: the shift of main-date items, whether tree
// sums of factor 0 keep their items, and whether date items are noted as filter dates.
struct TRecordItemFlags {
    int32_t DateOffset = 0;
    bool NullFactor = true;
    bool FromFilter = false;
};

// The parameters a record command reads once, whatever their place among the lines: each not given
// is its declared default, and without one the default written here. A switch is on for "TRUE"
// and off for "FALSE" (the command core makes these of every Boolean word); any other text leaves
// the default.
struct TRecordSwitches {
    // The answer.
    bool AddName = true;
    bool NameWhenEmpty = true;
    bool Nulls = true;
    bool Parallel = true;
    int64_t MaxRecords = 500000;
    int64_t StartRecord = 0;
    TString Find;
    // Items and filters: tree sums keep their items of factor 0 (NULLFACTOR); names are cleaned
    // (ADJUST); missing items are made (CREATEITEMS); group items join the filters
    // (GROUPSTOFILTERS); date items move by DATEOFFSET units of their dimension.
    bool NullFactor = true;
    bool Adjust = true;
    bool CreateItems = false;
    bool GroupsToFilters = false;
    int32_t DateOffset = 0;
    // The writes: values add to the stored ones (ADD); Create Records only counts (CHECK); the
    // spreading writes make the records of the filters' item product (CREATE) and want a filter of
    // every dimension (NEEDALLDIMENSIONS).
    bool Add = false;
    bool Check = false;
    bool Create = false;
    bool NeedAllDimensions = true;
    // The consolidations along a tree or formula and the table tree.
    TString Tree;
    TString Subtree;
    TString Format;
    TStringList TreeItems;
    std::optional<TString> Formula;
    int32_t Level = 0;
    bool SumsOnly = false;
    bool Invisibles = false;
    bool ItemFactor = false;
    bool SubtreeExpand = false;
    // The totals' layout words as given (empty: the default) and TOTALONLY.
    TString GrandtotalPosition;
    TString TotalPosition;
    TString TotalTextFormat;
    bool TotalOnly = false;
    // Lookup Records' date rule, as given.
    std::optional<TString> DateCalc;
    // The one dimension Show Dimension Records lists: its first DIMENSION line.
    TString Dimension;
};

// A record command's request, bound once from the command's checked lines: its record parameters
// in line order, its RECORD lines (Set Records) and its switches, typed, with the user it runs for.
// The operations work on this alone; none reads the command's lines again. What every record
// command shares is applied in one place (Apply): the filters, SUBTABLE and TABLECALCULATION.
class TRecordRequest {
public:
    TRecordParameterArray Parameters;
    // The RECORD values as views of the command's input lines: a request may carry a million.
    std::vector<TStringView> Records;
    TRecordSwitches Switches;
    // The caller, whose item permissions narrow every filter; nullptr for the system's own calls,
    // which see every item.
    const TUser* User = nullptr;

    // One pass over the command's record lines in their order. A command that declares parameters
    // gives the lines of those it declares (the check refused the others), a command without
    // declarations those it has.
    static TRecordRequest Bind(const TDataCommand& command);

    // A DATEOFFSET that is no integer, which only a command made internally can give, counts as 0;
    // the operations that name one record refuse it here ("Invalid date offset." with DateOffset).
    bool CheckDateOffset(THttpCommandStrings& output) const;

    // Walks the parameters in line order and stops at the first that fails, its error written.
    // The filters (FILTER, FILTERATTRIBUTE, FILTERFIELD, FILTERRANGE, FILTERTREE, FILTERTREEFACTOR)
    // go to the selection with the flags; SUBTABLE names a subtable of the table, which narrows
    // the selection (a later line replaces an earlier one) or, without a selection, goes to place
    // (an operation that names one record fills its slots with the subtable's items);
    // TABLECALCULATION is checked here; every other parameter, and the filters when there is no
    // selection, goes to own.
    bool Apply(const TTable* table, TRecordSelection* selection, const TRecordItemFlags& flags,
               THttpCommandStrings& output, const std::function<bool(const TRecordParameter&)>& own,
               const std::function<bool(const TSubtable&)>& place = {}) const;
    // The same without a table: it has no subtables, and every SUBTABLE name is "Not found.".
    bool Apply(TRecordSelection* selection, const TRecordItemFlags& flags, THttpCommandStrings& output,
               const std::function<bool(const TRecordParameter&)>& own) const {
        return Apply(nullptr, selection, flags, output, own);
    }

    // The subtable of the table that a SUBTABLE (LOOKUPSUBTABLE) value names, trimmed and without
    // regard to case: "Not found." with Subtable=<name> when the table has none of that name (or
    // there is no table). An empty value names none: true with nullptr.
    static bool FindSubtable(THttpCommandStrings& output, const TTable* table, TStringView name,
                             const TSubtable*& subtable);
    // The table calculation of the table that a TABLECALCULATION value names, trimmed and without
    // regard to case: "Not found." with Tablecalculation=<name> when there is none (or no table).
    // An empty value names none: true with nullptr.
    static bool FindTablecalculation(THttpCommandStrings& output, const TTable* table, TStringView name,
                                     const TTablecalculation*& tablecalculation);
    // The lines a request's visual is parsed from: the command's lines, then the stored lines of
    // the table calculation that its last TABLECALCULATION line names, each as a VISUAL line. A
    // name the table does not hold adds nothing: Apply has refused it before any visual is parsed.
    static TStringList VisualLines(const TDataCommand& command, const TTable* table);
    // The items of the subtable's filters, filter after filter (ascending by dimension number), each
    // filter's ascending by number: the order in which an operation naming one record places them.
    static void SubtableItems(const TSubtable& subtable, TItemArray& items);

private:
    std::optional<TString> FBadDateOffset;
};

}  // namespace molvex

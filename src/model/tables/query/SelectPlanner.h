#pragma once

#include "foundation/TypeString.h"
#include "model/tables/query/RecordRequest.h"
#include "storage/TypeStorage.h"

namespace molvex {

class TConversionPlan;
class TDataCommand;
class TDimension;
class TDimensionList;
class THttpCommandStrings;
class TItem;
class TItemsFilterPlanner;
class TLevelDimensions;
class TStorageSelect;
struct TSelect;

// Reads the column parameters of a consolidation or record listing into the engine's select list:
// dimensions (DIMENSION, converted to another date or time dimension where the table is keyed by
// a finer one), fields with their aggregation kind (SUM, MAX, ...), grouped fields (GROUPSUM, ...)
// and calculated fields. Names, trees and permissions are resolved here, once; the select list
// keeps levels, field indexes, item numbers and conversion arrays. Each operation reads one
// parameter value and answers false with the error in the command's output; the selects added
// before a failing entry stay.
class TSelectPlanner {
public:
    // filter, when given, is the request's items filter, which GROUPSTOFILTERS and the date
    // groups add their items to.
    TSelectPlanner(const TLevelDimensions& levels, TDimensionList& dimensions, TConversionPlan& conversions,
                   TStorageSelect& selects, TItemsFilterPlanner* filter = nullptr)
        : FLevels(levels), FDimensions(dimensions), FConversions(conversions), FSelects(selects), FFilter(filter) {}

    // The select a column parameter names (TRecordParameter::Select), with the group switches of
    // the request; any other parameter passes.
    bool Add(TDataCommand& command, const TRecordParameter& parameter, const TRecordSwitches& switches);
    // [Dimension].[Caption].[Format] entries; a dimension named twice is taken once.
    bool AddDimension(TStringView text, bool total, THttpCommandStrings& output);
    // One dimension with its caption and format.
    bool AddDimension(const TDimension& dimension, TStringView caption, TStringView format, bool total,
                      THttpCommandStrings& output);
    // [Field].[Caption].[Division] entries: a Double field, else a String field, or for CountItems a
    // dimension whose items are counted.
    bool AddField(TStringView text, TValueCalc kind, THttpCommandStrings& output);
    // One grouped field: [Field].[Caption].[Division], then [DateOffset].[DateCalc], then the group
    // items as [Dimension].[Item] or [Dimension].[Tree].[Sum] (nullFactor: with items of factor 0).
    // With groupsToFilters the items also join the items filter, and the permissions are left to
    // it.
    bool AddGroup(TDataCommand& command, TStringView text, TValueCalc kind, bool nullFactor, bool groupsToFilters);
    // [Name].[Caption].[Division] entries of fields the request's visual script computes: a Double or
    // String select without a source field. Refused with "Calculated fields are not supported." by
    // the requests that do not run their visual (see AllowCalculated).
    bool AddCalc(TStringView text, bool isDouble, THttpCommandStrings& output);

    // The request runs its visual on the answer rows, so calculated fields are taken.
    TSelectPlanner& AllowCalculated(bool allow = true) {
        FCalculated = allow;
        return *this;
    }

    // The default columns of a listing without any (showRecords: every dimension, and every field
    // as stored) or of a consolidation without fields (every Double as Sum, every String as Min).
    void CreateAll(bool showRecords);
    void CreateAllDimensions();
    void CreateAllDoubles();
    // When the request filters dates and some select has a date rule or groups: every field select
    // is grouped on the date filter's items, taken through its date rule; the items of a select
    // that had a rule or groups also join the items filter, so that their records are read. A
    // field already grouped on a main date dimension cannot take the filter's dates: "Date is
    // filter set and date in group." with Field. Runs after the filter parameters, before the
    // filter is loaded.
    bool CreateDateGroups(THttpCommandStrings& output);

private:
    bool BindCountedDimension(TStringView name, TValueCalc kind, double division, TStringView missing, TSelect& select,
                              THttpCommandStrings& output);
    // The split name part of a field entry: one to three parts, the division read.
    static bool ParseFieldEntry(const TStringList& parts, double& division, THttpCommandStrings& output);
    void AddLevel(int32_t level, TValueCalc kind);
    // The item into the select's group of its dimension; false (with the output as it was) when the
    // table has no level for the dimension.
    bool AddGroupItem(TSelect& select, const TItem& item);
    bool HasDateMainGroup(const TSelect& select) const;

    const TLevelDimensions& FLevels;
    TDimensionList& FDimensions;
    TConversionPlan& FConversions;
    TStorageSelect& FSelects;
    TItemsFilterPlanner* FFilter;
    bool FCalculated = false;
};

}  // namespace molvex

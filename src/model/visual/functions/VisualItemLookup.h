#pragma once

#include <cstdint>
#include <memory>
#include <unordered_map>
#include <vector>

#include "foundation/TypeDate.h"
#include "model/dimensions/Item.h"
#include "model/visual/VisualItemOf.h"
#include "storage/TypeStorage.h"

namespace molvex {

class TDataCommand;
class TDimension;
class TDimensionList;
class TRecordSelection;
class TTable;
struct TItemConversion;

// One value of another table, the lookup table: a field aggregated over the records that the row's
// own items (transfers, attributes, text fields), fixed items and an additional filter select. Its
// one item input gives the additional filter; the other input lines are the lookup's parameters.
// Each distinct filter is looked up once for the life of the item, that is for its request. In a
// table's own visual, which outlives the request that set it, the lookup yields Null. A record
// write into the lookup table itself looks its rows up in the check it makes before its first
// change, against the table as it stood before the write; its runs then take those values (Null
// for a row the check did not meet).
class TVisualItemLookup : public TVisualItemOf<TVisualItemLookup> {
public:
    static constexpr TStringView kName = u"Lookup";
    static constexpr TStringView kShortName = u"";
    static constexpr TStringView kGroupName = u"Query";
    static constexpr int32_t kItemInputCount = 1;
    static constexpr int32_t kInputCount = 13;

    TVisualItemLookup();
    bool AddInput(THttpCommandStrings& output, TStringView value) override;
    void Compile(TVisualCompiler& compiler) const override;
    bool Call(TVisual& visual, const TVisualRecord& record, TVisualVar* values) const override;
    bool CallReadsRecord() const override { return true; }
    int32_t ShowItemVisual(TVisualPairs& pairs) const override;
    bool LoadFile(TFileReader& reader, int32_t version) override;
    void SaveFile(TFileWriter& writer) const override;

    // The lookups answered so far: one per distinct filter, or per distinct row where one grouped
    // walk of the lookup table answers them.
    int64_t Lookups() const { return FLookups; }

private:
    // A field of the row whose value selects an item of the lookup table.
    struct TTransfer {
        TVisualKind Kind = TVisualKind::vkNone;
        int32_t Index = -1;
    };
    // A dimension level (attribute) or a String field (text) of the row, and the lookup table's
    // dimension whose item it names.
    struct TNamedItem {
        int32_t Index = -1;
        const TDimension* Dimension = nullptr;
    };
    struct TResult {
        bool Null = false;
        double Number = 0;
        TString Text;
    };
    // A transfer as the grouped lookup keys the lookup table's records: the level holding its
    // dimension's items, the conversion of that level's items to them (a day to its year), and the
    // row's dimension.
    struct TGroupLevel {
        int32_t Level = -1;
        std::shared_ptr<const TItemConversion> Conversion;
        const TDimension* Dimension = nullptr;
        bool DateMain = false;
    };
    // A Double's aggregate over the records of one key.
    struct TGroupValue {
        double Number = 0;
        int64_t Count = 0;
    };

    bool AddTable(THttpCommandStrings& output, TStringView value);
    bool AddField(THttpCommandStrings& output, TStringView value);
    bool AddValueCalc(THttpCommandStrings& output, TStringView value);
    bool AddDateOffset(THttpCommandStrings& output, TStringView value);
    bool AddTransfers(THttpCommandStrings& output, TStringView value);
    bool AddFixedItems(TStringView value);
    bool AddDateCalc(THttpCommandStrings& output, TStringView value);
    bool AddAttributes(THttpCommandStrings& output, TStringView value);
    bool AddStrings(THttpCommandStrings& output, TStringView value);
    void AddKey(TStringView name, TStringView value);
    // The lookup table's dimension of that name (or its date or time dimension); nullptr when none.
    const TDimension* LookupDimension(TStringView name) const;

    // The row's own part of the key into rowKey, and the items its attributes and text fields name;
    // false when one of them names none (the result is Null).
    bool RowKey(const TVisual& visual, const TVisualRecord& record) const;
    // The lookup of a row not met before.
    void Compute(const TVisual& visual, const TVisualRecord& record, TResult& result) const;
    bool AddFilter(TRecordSelection& selection, TStringView filter) const;
    // Whether the lookups can be answered from one walk of the lookup table grouped by the
    // transfers: only items of the row select its records (one or two levels, no additional
    // filter, attribute, text field or date calculation) and the field is a Double.
    bool PlanGroups(const TVisual& visual) const;
    // The walk: every record the fixed items admit, aggregated by its key, on the visual's threads.
    void LoadGroups(const TVisual& visual) const;
    // The row's lookup from the groups; false when the row needs its own (an item it lacks).
    bool GroupResult(const TVisual& visual, const TVisualRecord& record, TResult& result) const;
    bool AddTransferItems(TRecordSelection& selection, const TVisual& visual, const TVisualRecord& record) const;
    TDimensionList& Dimensions() const;

    TDataCommand* FCommand = nullptr;
    TString FKey;
    TTable* FTable = nullptr;
    // The lookup table is the one the visual's owner writes (a record write into it): once the
    // write has begun (TVisualReference::Writing) the table is not read.
    bool FWritten = false;
    TStorageFieldKind FKind = TStorageFieldKind::fkDouble;
    int32_t FIndex = -1;
    TValueCalc FValueCalc = TValueCalc::vcSum;
    int32_t FDateOffset = 0;
    TDateCalc FDateCalc = TDateCalc::dcNone;
    TItemArray FItems;
    std::vector<TTransfer> FTransfers;
    std::vector<TNamedItem> FAttributes;
    std::vector<TNamedItem> FStrings;

    // The run's state, kept from row to row so that a row whose lookup is known allocates nothing:
    // the additional filter's text, the row's key (that text and the values the row's fields give),
    // the items of its attributes and text fields, and the results by row key and by filter.
    mutable TString FFilter;
    mutable TString FRowKey;
    mutable TItemArray FRowItems;
    mutable std::unordered_map<TString, TResult> FByRow;
    mutable std::unordered_map<TString, TResult> FByFilter;
    mutable int64_t FLookups = 0;
    // The grouped lookup: -1 not planned yet, 0 not possible, 1 planned; its levels, and the
    // aggregates by key (the items of the levels packed), loaded at the first row.
    mutable int32_t FGrouped = -1;
    mutable bool FGroupsLoaded = false;
    mutable std::vector<TGroupLevel> FGroupLevels;
    mutable std::unordered_map<uint64_t, TGroupValue> FGroups;
};

}  // namespace molvex

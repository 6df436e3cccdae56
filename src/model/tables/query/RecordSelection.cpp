/*
 * Routes each filter parameter of a request to the items filter or the fields filter, which are
 * built over the same levels, and then makes the engine's plan. Apply comes first, once for each
 * parameter, then Close, then Load. Load fills FConversions and FPlan, so Admits has nothing to
 * test against before it.
 */
#include "model/tables/query/RecordSelection.h"

#include "command/DataCommand.h"
#include "model/dimensions/DimensionList.h"

namespace molvex {

// Members are built in the order of their declaration: FLevels must stand before FItemsFilter and
// FFieldsParser, and FFieldsFilter before the parser, because their constructors receive them.
TRecordSelection::TRecordSelection(TStorage& storage, TDimensionList& dimensions, TDataCommand& command)
    : FCommand(command),
      FLevels(storage, dimensions),
      FItemsFilter(FLevels, dimensions, command),
      FFieldsFilter(storage),
      FFieldsParser(FLevels, FFieldsFilter) {}

bool TRecordSelection::Apply(const TRecordParameter& parameter, const TRecordItemFlags& flags) {
    switch (parameter.Option) {
        case TRecordOption::roFilter:
            return FItemsFilter.AddItem(parameter.Text, flags.DateOffset, flags.NullFactor, flags.FromFilter);
        case TRecordOption::roFilterAttribute:
            return FItemsFilter.AddAttribute(parameter.Text, flags.DateOffset, flags.FromFilter);
        case TRecordOption::roFilterField:
            return FFieldsParser.AddField(parameter.Text, FCommand.Output());
        case TRecordOption::roFilterRange:
            return FItemsFilter.AddItemRange(parameter.Text, flags.DateOffset, flags.FromFilter);
        case TRecordOption::roFilterTree:
        case TRecordOption::roFilterTreeFactor:
            // Both tree options share this call; only the last argument tells them apart.
            return FItemsFilter.AddTree(parameter.Text, flags.DateOffset, flags.NullFactor, flags.FromFilter,
                                        parameter.Option == TRecordOption::roFilterTreeFactor);
        default:
            return true;
    }
}

void TRecordSelection::Close(bool treeFactor) {
    if (treeFactor) FItemsFilter.LoadTreeFactor(nullptr);
    FItemsFilter.CheckAttributeDimensions();
}

void TRecordSelection::Load(bool create) { FItemsFilter.LoadAndOptimize(create, FConversions, FPlan); }

}  // namespace molvex

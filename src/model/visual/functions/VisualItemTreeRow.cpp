/*
 * Answers questions about the visual's current row for the tree functions. Each one checks for a
 * missing row first, then lets the source decide whether the row's marks count.
 */
#include "model/visual/functions/VisualItemTreeRow.h"

#include "model/visual/Visual.h"

namespace molvex {

bool VisualRowIsSum(const TVisual& visual, bool formula) {
    const TVisualRow* row = visual.Row();
    if (!row) return false;
    switch (visual.Source()) {
        case TVisualSource::vsFormulaSelect:
            // The caller chooses with the flag whether sum marks of a formula consolidation count.
            return formula && row->IsSum;
        case TVisualSource::vsTotalSelect:
        case TVisualSource::vsTreeSelect:
            return row->IsSum;
        default:
            return false;
    }
}

int32_t VisualRowLevel(const TVisual& visual) {
    const TVisualRow* row = visual.Row();
    if (!row) return 0;
    const TVisualSource source = visual.Source();
    // Levels are given from 1, so a row whose Level is 0 gives 1 and stays distinct from the 0 for
    // no level.
    return source == TVisualSource::vsTotalSelect || source == TVisualSource::vsTreeSelect ? row->Level + 1 : 0;
}

bool VisualRowIsKpi(const TVisual& visual) {
    const TVisualRow* row = visual.Row();
    return row && visual.Source() == TVisualSource::vsTreeSelect && row->IsKpi;
}

}  // namespace molvex

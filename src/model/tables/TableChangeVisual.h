#pragma once

#include <cstdint>
#include <span>

#include "foundation/TypeString.h"
#include "model/tables/TableVisualReference.h"
#include "model/visual/Visual.h"

namespace molvex {

class TDataCommand;
class THttpCommandStrings;

// The calculated fields a record write brings in its Visual... lines (Create, Update and Spread
// Records): a visual over the table's own fields that computes every record the write changes,
// after its values and before the table's own visual and the links see the record. It lives for
// the request.
class TTableChangeVisual final : public TTableVisualReference {
public:
    explicit TTableChangeVisual(TTableStorage& storage)
        : TTableVisualReference(storage), FVisual(TVisualSource::vsTablechange, this) {}

    // Builds the groups from the request's lines (the first is the command line); the other lines
    // of the request pass. The visual lives no longer than the request, so its functions that read
    // other tables (Lookup) may keep the command for the whole write.
    bool Parse(TStringList lines, TDataCommand& command, THttpCommandStrings& output) {
        FVisual.SetCommand(&command);
        return FVisual.Parse(lines, output, true);
    }
    bool HasGroups() const { return FVisual.GroupCount() > 0; }
    // A record the write changed, never a new one as the groups see it.
    void Run(std::span<const int32_t> items, TRecordRef record) { RunRecord(FVisual, items, record, false); }

private:
    TVisual FVisual;
};

}  // namespace molvex

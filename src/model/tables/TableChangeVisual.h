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
//
// The write checks every record first (BeginCheck, Check, EndCheck), before its first change: a
// Lookup into the table itself reads the table there, as it stood before the write, and the
// write's runs find those values again (see TVisualItemLookup).
class TTableChangeVisual final : public TTableVisualReference {
public:
    explicit TTableChangeVisual(TTableStorage& storage)
        : TTableVisualReference(storage), FVisual(TVisualSource::vsTablechange, this) {
        SetWriting(false);
    }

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

    void BeginCheck() { FVisual.SaveVariables(); }
    // The groups computed on the values the write would leave in a record, as TTableVisual::Check;
    // also false with the error of the runs' end (a spent budget, a text too long).
    bool Check(std::span<const int32_t> items, TStorageValue& value, THttpCommandStrings& output) {
        return CheckValue(FVisual, items, value, false, output) && !FVisual.EndError(output);
    }
    // After the check of every record (passed: each one passed): the write begins when the check
    // ended within the budget, and its runs, which repeat those of the check, go to the end
    // whatever the time. False with the error of the check's end otherwise.
    bool EndCheck(bool passed, THttpCommandStrings& output) {
        FVisual.RestoreVariables();
        if (!passed || FVisual.CheckEnd(output)) return false;
        SetWriting(true);
        FVisual.ClearBudget();
        return true;
    }

private:
    TVisual FVisual;
};

}  // namespace molvex

/*
 * Runs a table's calculated fields on stored records and tries them out before they replace the
 * table's own. Run hands a record to RunRecord, which writes results back, while CheckRecords
 * computes on copies and leaves the storage as it was. Both work on FVisual, whose variables carry
 * over between records.
 */
#include "model/tables/TableVisual.h"

namespace molvex {

namespace {

TVisualKind VisualKind(TStorageFieldKind kind) {
    switch (kind) {
        case TStorageFieldKind::fkDimension:
            return TVisualKind::vkDimension;
        case TStorageFieldKind::fkDouble:
            return TVisualKind::vkDouble;
        case TStorageFieldKind::fkString:
            return TVisualKind::vkString;
    }
    return TVisualKind::vkNone;
}

}  // namespace

// Bases are built before members, so the storage reference is ready when FVisual receives this.
TTableStorageVisual::TTableStorageVisual(TTableStorage& storage)
    : TTableVisualReference(storage), FVisual(TVisualSource::vsTable, this) {}

void TTableStorageVisual::Run(TTableStorage&, std::span<const int32_t> items, TRecordRef record, bool isNew) {
    if (HasGroups()) RunRecord(FVisual, items, record, isNew);
}

// In the order the storage then computes its records, so that the variables move on as they will.
bool TTableStorageVisual::CheckRecords(THttpCommandStrings& output) {
    if (!StoresDoubles()) return true;
    const TTableStorage& storage = Storage();
    const auto levels = static_cast<size_t>(storage.DimensionsCount());
    TStorageValue value;
    bool finite = true;
    FVisual.SaveVariables();
    storage.Walk([&](int32_t, int32_t) { return finite; },
                 [&](const int32_t* items, uint32_t record) {
                     // The record callback tests finite too, so a record visited after the first
                     // failure neither runs nor adds a second error to output.
                     if (!finite) return;
                     storage.GetValue(record, value);
                     finite = CheckValue(FVisual, std::span<const int32_t>(items, levels), value, false, output);
                 });
    // Reached after a failure as well, so a refused check leaves the variables where they stood.
    FVisual.RestoreVariables();
    return finite;
}

void TTableStorageVisual::DeleteFields(TStorageFieldKind kind, const std::vector<int32_t>& indexes) {
    FVisual.DeleteFields(VisualKind(kind), indexes);
}

void TTableStorageVisual::MoveField(TStorageFieldKind kind, bool up, int32_t index) {
    // Moves by one place: index 2 goes to 1 when up, otherwise to 3. The range is not checked
    // here.
    FVisual.MoveField(VisualKind(kind), index, up ? index - 1 : index + 1);
}

bool TTableStorageVisual::StoresDoubles() const {
    for (int32_t i = 0; i < FVisual.GroupCount(); ++i)
        if (FVisual.Group(i).Field().Kind == TVisualKind::vkDouble) return true;
    return false;
}

bool TTableStorageVisual::ComputesField(TStorageFieldKind kind, int32_t index) const {
    for (int32_t i = 0; i < FVisual.GroupCount(); ++i) {
        const TVisualField& field = FVisual.Group(i).Field();
        if (field.Kind == VisualKind(kind) && field.Index == index) return true;
    }
    return false;
}

}  // namespace molvex

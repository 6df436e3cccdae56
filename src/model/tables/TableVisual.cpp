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

TTableStorageVisual::TTableStorageVisual(TTableStorage& storage)
    : TTableVisualReference(storage), FVisual(TVisualSource::vsTable, this) {}

void TTableStorageVisual::Run(TTableStorage&, std::span<const int32_t> items, TRecordRef record, bool isNew) {
    if (HasGroups()) RunRecord(FVisual, items, record, isNew);
}

void TTableStorageVisual::DeleteFields(TStorageFieldKind kind, const std::vector<int32_t>& indexes) {
    FVisual.DeleteFields(VisualKind(kind), indexes);
}

void TTableStorageVisual::MoveField(TStorageFieldKind kind, bool up, int32_t index) {
    FVisual.MoveField(VisualKind(kind), index, up ? index - 1 : index + 1);
}

bool TTableStorageVisual::ComputesField(TStorageFieldKind kind, int32_t index) const {
    for (int32_t i = 0; i < FVisual.GroupCount(); ++i) {
        const TVisualField& field = FVisual.Group(i).Field();
        if (field.Kind == VisualKind(kind) && field.Index == index) return true;
    }
    return false;
}

}  // namespace molvex

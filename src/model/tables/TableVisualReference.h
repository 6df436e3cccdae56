#pragma once

#include <cstdint>
#include <span>
#include <vector>

#include "foundation/TypeString.h"
#include "model/visual/VisualReference.h"
#include "storage/TypeStorage.h"

namespace molvex {

class TTableStorage;
class TVisual;

// The names a visual over one table storage knows, in the order it tries them: the table's
// dimensions (by level), its Double fields, then its String fields. The table's own visual and the
// visual a record write brings both read a record through it.
class TTableVisualReference : public TVisualReference {
public:
    explicit TTableVisualReference(TTableStorage& storage) : FStorage(storage) {}

    bool FindField(TStringView name, TVisualKind& kind, int32_t& index) const override;
    TString FieldName(TVisualKind kind, int32_t index) const override;
    TString ItemText(int32_t level, int32_t item, TStringView format) const override;
    int32_t FieldDimension(int32_t level) const override;
    bool LinkDestinationField(TVisualKind kind, int32_t index) const override;
    bool WritesStorage(const TStorage& storage) const override;
    TModelDatabase* Database() const override;

protected:
    TTableStorage& Storage() const { return FStorage; }
    // The visual's groups computed on the record: its values are copied out, computed, and only
    // the fields that changed are written back, so a record keeps its values where the groups
    // compute what they were.
    void RunRecord(TVisual& visual, std::span<const int32_t> items, TRecordRef record, bool isNew);

private:
    TTableStorage& FStorage;
    // The record being computed, reused from record to record.
    std::vector<double> FDoubles;
    std::vector<TString> FStrings;
};

}  // namespace molvex

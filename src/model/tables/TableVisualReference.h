#pragma once

#include <cstdint>
#include <span>
#include <vector>

#include "foundation/TypeString.h"
#include "model/visual/VisualReference.h"
#include "storage/TypeStorage.h"

namespace molvex {

class THttpCommandStrings;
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
    bool Writing() const override { return FWriting; }
    TModelDatabase* Database() const override;

protected:
    TTableStorage& Storage() const { return FStorage; }
    // The visual's groups computed on the record: its values are copied out, computed, and only
    // the fields that changed are written back, so a record keeps its values where the groups
    // compute what they were. A Double that is not finite is not written: the field keeps its
    // value, as the writes keep every Double finite.
    void RunRecord(TVisual& visual, std::span<const int32_t> items, TRecordRef record, bool isNew);
    // The visual's groups computed on the values a write would leave in a record, before the
    // write: value takes what they compute. False with "Invalid number." (Field, Number) when a
    // group stores a Double that is not finite, or with "Visual too large." (MaxTextLength) when a
    // function refused to build a text.
    bool CheckValue(TVisual& visual, std::span<const int32_t> items, TStorageValue& value, bool isNew,
                    THttpCommandStrings& output) const;
    // Until the write begins, the storage stands as it was (see TVisualReference::Writing).
    void SetWriting(bool writing) { FWriting = writing; }

private:
    TTableStorage& FStorage;
    bool FWriting = true;
    // The record being computed, reused from record to record.
    std::vector<double> FDoubles;
    std::vector<TString> FStrings;
};

}  // namespace molvex

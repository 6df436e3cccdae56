#pragma once

#include <cstdint>
#include <span>
#include <vector>

#include "foundation/TypeString.h"
#include "model/tables/TableStorage.h"
#include "model/tables/TableVisualReference.h"
#include "model/visual/Visual.h"

namespace molvex {

class THttpCommandStrings;

// The table's visual script of calculated fields: a visual whose names are the table's dimensions,
// Double fields and String fields, run on a record by copying its values out, computing and
// writing back what changed.
class TTableStorageVisual final : public TTableVisual, public TTableVisualReference {
public:
    explicit TTableStorageVisual(TTableStorage& storage);

    TVisual& Visual() { return FVisual; }
    const TVisual& Visual() const { return FVisual; }
    // Builds the groups from the visual lines of a request (the first line is the command line).
    bool Parse(TStringList& lines, THttpCommandStrings& output) { return FVisual.Parse(lines, output, true); }

    bool HasGroups() const override { return FVisual.GroupCount() > 0; }
    // storage is the one the visual was made for.
    void Run(TTableStorage& storage, std::span<const int32_t> items, TRecordRef record, bool isNew) override;
    bool StoresDoubles() const override;
    void BeginCheck() override { FVisual.SaveVariables(); }
    bool Check(std::span<const int32_t> items, TStorageValue& value, bool isNew, THttpCommandStrings& output) override {
        return CheckValue(FVisual, items, value, isNew, output);
    }
    void EndCheck() override { FVisual.RestoreVariables(); }
    // The visual computed on every record of the storage as a check before it replaces the
    // table's: false with the error of Check when it would store a Double that is not finite.
    bool CheckRecords(THttpCommandStrings& output);
    void DeleteFields(TStorageFieldKind kind, const std::vector<int32_t>& indexes) override;
    void MoveField(TStorageFieldKind kind, bool up, int32_t index) override;
    bool ComputesField(TStorageFieldKind kind, int32_t index) const override;
    void SaveSection(TFileWriter& writer) const override { FVisual.SaveFile(writer); }
    bool LoadSection(TFileReader& reader, int32_t version) override { return FVisual.LoadFile(reader, version); }

private:
    TVisual FVisual;
};

}  // namespace molvex

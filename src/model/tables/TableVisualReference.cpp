/*
 * Connects a visual to the table storage it computes on. RunRecord copies a record's fields into
 * buffers, runs the groups and writes changes back; CheckValue runs them on a value in memory and
 * reports what cannot be stored. The remaining methods translate between names, positions and
 * items, and answer questions about the storage. The buffers FDoubles and FStrings belong to the
 * object, so two RunRecord calls on it must not overlap.
 */
#include "model/tables/TableVisualReference.h"

#include <cmath>

#include "foundation/HttpCommandStrings.h"
#include "foundation/UtilString.h"
#include "model/dimensions/Dimension.h"
#include "model/dimensions/DimensionList.h"
#include "model/dimensions/Item.h"
#include "model/dimensions/ItemList.h"
#include "model/dimensions/ModelDatabase.h"
#include "model/tables/TableStorage.h"
#include "model/tables/query/LevelDimensions.h"
#include "model/visual/Visual.h"
#include "model/visual/VisualGroup.h"

namespace molvex {

// Only the fields the groups read are copied out, and only those that groups which ran through
// stored are written back, and then only where they changed: a record keeps its values where the
// visual computes what they were, and a failed group leaves its field as it was.
void TTableVisualReference::RunRecord(TVisual& visual, std::span<const int32_t> items, TRecordRef record, bool isNew) {
    const int32_t doubles = FStorage.DoublesCount(), strings = FStorage.StringsCount();
    // The buffers are indexed by field position. Resizing does not clear them, so a slot that is
    // not filled below still holds what an earlier record left; a program's read lists must
    // therefore name each field it reads.
    FDoubles.resize(static_cast<size_t>(doubles));
    FStrings.resize(static_cast<size_t>(strings));
    const int32_t groups = visual.GroupCount();
    for (int32_t g = 0; g < groups; ++g) {
        const TVisualProgram& program = visual.Group(g).Program();
        if (program.ReadsAll()) {
            for (int32_t i = 0; i < doubles; ++i) FDoubles[static_cast<size_t>(i)] = FStorage.DoubleValue(record, i);
            for (int32_t i = 0; i < strings; ++i)
                FStrings[static_cast<size_t>(i)].assign(FStorage.StringValue(record, i));
            // Every field is now copied, so the read lists of the remaining groups have nothing to
            // add.
            break;
        }
        // Positions at or past the storage's field count are skipped, here and again when writing
        // back.
        for (const int32_t i : program.ReadDoubles())
            if (i < doubles) FDoubles[static_cast<size_t>(i)] = FStorage.DoubleValue(record, i);
        for (const int32_t i : program.ReadStrings())
            if (i < strings) FStrings[static_cast<size_t>(i)].assign(FStorage.StringValue(record, i));
    }
    // The result counts groups from the first one on: with three groups and a result of 1, only
    // the fields stored by group 0 are written back.
    const int32_t ran = visual.Run(TVisualRecord{items, FDoubles, FStrings}, isNew);
    for (int32_t g = 0; g < ran; ++g) {
        const TVisualProgram& program = visual.Group(g).Program();
        for (const int32_t i : program.StoredDoubles()) {
            if (i >= doubles) continue;
            const double value = FDoubles[static_cast<size_t>(i)];
            // NaN differs from every number, so the comparison alone would let it through; the
            // finite test keeps it and infinities out. With 5 stored, a computed 5 causes no
            // write, a computed 6 is written, and an infinite result leaves the 5.
            if (value != FStorage.DoubleValue(record, i) && std::isfinite(value))
                FStorage.SetDoubleValue(record, i, value);
        }
        for (const int32_t i : program.StoredStrings()) {
            if (i >= strings) continue;
            const TString& value = FStrings[static_cast<size_t>(i)];
            if (value != FStorage.StringValue(record, i)) FStorage.SetStringValue(record, i, value);
        }
    }
}

// The groups compute directly in value, so the caller's value holds the results afterwards, also
// when the check fails. A number that is not finite is refused with an error here, whereas
// RunRecord passes over it silently.
bool TTableVisualReference::CheckValue(TVisual& visual, std::span<const int32_t> items, TStorageValue& value,
                                       bool isNew, THttpCommandStrings& output) const {
    const int32_t ran = visual.Run(TVisualRecord{items, value.Doubles, value.Strings}, isNew);
    // Tested before the numbers, so that output receives one error and not two.
    if (visual.TextError(output)) return false;
    for (int32_t g = 0; g < ran; ++g) {
        for (const int32_t i : visual.Group(g).Program().StoredDoubles()) {
            const auto field = static_cast<size_t>(i);
            // The size test comes first because the same position then indexes both the value and
            // the storage's field list.
            if (field >= value.Doubles.size() || std::isfinite(value.Doubles[field])) continue;
            output.Error(u"Invalid number.");
            output.Value(u"Field", FStorage.Doubles()[field].Name);
            output.Value(u"Number", FloatToStr(value.Doubles[field]));
            return false;
        }
    }
    return true;
}

// Dimensions are tried first, then Doubles, then Strings, so a name shared by a dimension and a
// Double means the dimension. When nothing matches, kind is left untouched and index is negative.
bool TTableVisualReference::FindField(TStringView name, TVisualKind& kind, int32_t& index) const {
    const TLevelDimensions dimensions(FStorage, FStorage.Database().Dimensions());
    if ((index = dimensions.FindDimension(name)) >= 0) {
        kind = TVisualKind::vkDimension;
        return true;
    }
    if ((index = FStorage.FindDouble(name)) >= 0) {
        kind = TVisualKind::vkDouble;
        return true;
    }
    if ((index = FStorage.FindString(name)) >= 0) {
        kind = TVisualKind::vkString;
        return true;
    }
    return false;
}

// A Double a link feeds holds what the link pushed: a group computing it would be overwritten by
// the next source write, or overwrite the link's sum.
bool TTableVisualReference::LinkDestinationField(TVisualKind kind, int32_t index) const {
    // The link is looked up by field name, so the position must be in range before it selects that
    // name.
    if (kind != TVisualKind::vkDouble || index < 0 || index >= FStorage.DoublesCount()) return false;
    return FStorage.CheckDestinationLinkField(FStorage.Doubles()[static_cast<size_t>(index)].Name);
}

// The way back from FindField: takes its kind and position and gives the name, or an empty text
// when the position is out of range or the dimension is not found.
TString TTableVisualReference::FieldName(TVisualKind kind, int32_t index) const {
    if (index < 0) return TString();
    switch (kind) {
        case TVisualKind::vkDimension: {
            if (index >= FStorage.DimensionsCount()) return TString();
            const TDimension* dimension = TLevelDimensions(FStorage, FStorage.Database().Dimensions()).Dimension(index);
            return dimension ? dimension->Name() : TString();
        }
        case TVisualKind::vkDouble:
            return index < FStorage.DoublesCount() ? FStorage.Doubles()[static_cast<size_t>(index)].Name : TString();
        case TVisualKind::vkString:
            return index < FStorage.StringsCount() ? FStorage.Strings()[static_cast<size_t>(index)].Name : TString();
        default:
            return TString();
    }
}

// Empty when the level is out of range, or when its dimension or the item is not found.
TString TTableVisualReference::ItemText(int32_t level, int32_t item, TStringView format) const {
    if (level < 0 || level >= FStorage.DimensionsCount()) return TString();
    const TDimension* dimension = TLevelDimensions(FStorage, FStorage.Database().Dimensions()).Dimension(level);
    const TItem* found = dimension ? dimension->Items().FindItem(item) : nullptr;
    return found ? found->Format(format, false, false) : TString();
}

// The Lookup selects the lookup table's records by the items of the record's own levels.
int32_t TTableVisualReference::FieldDimension(int32_t level) const {
    // With three dimensions, levels 0 to 2 give a dimension number and level 3 gives -1.
    return level >= 0 && level < FStorage.DimensionsCount() ? FStorage.Dimension(level).Number : -1;
}

// Compares addresses, so another storage with equal contents does not count.
bool TTableVisualReference::WritesStorage(const TStorage& storage) const { return &storage == &FStorage; }

TModelDatabase* TTableVisualReference::Database() const { return &FStorage.Database(); }

}  // namespace molvex

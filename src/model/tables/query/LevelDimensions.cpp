/*
 * Links the numbered levels of a storage to the dimension objects of the model, using the
 * dimension number as the key. A level leads through its stored number to the model's list, and a
 * dimension or a name leads back to a level. The date and time variants build on the plain search,
 * and the parse methods add the errors a command gets. No result is kept here, so a lookup
 * reflects the storage's levels at the time of the call.
 */
#include "model/tables/query/LevelDimensions.h"

#include "foundation/HttpCommandStrings.h"
#include "foundation/UtilParse.h"
#include "foundation/UtilString.h"
#include "model/dimensions/Dimension.h"
#include "model/dimensions/DimensionList.h"
#include "storage/Storage.h"

namespace molvex {

TStorageDimension TLevelDimensions::Describe(const TDimension& dimension) {
    TStorageDimension described;
    described.Number = dimension.Number();
    described.IsDate = dimension.IsDate();
    described.IsDateNumber = dimension.IsDateNumber();
    described.IsTime = dimension.IsTime();
    described.IsTimeNumber = dimension.IsTimeNumber();
    return described;
}

int32_t TLevelDimensions::AddDimension(const TDimension& dimension) {
    return FStorage.AddDimension(Describe(dimension));
}

// Gives nullptr for a level out of range, so callers may pass the -1 of a failed search.
TDimension* TLevelDimensions::Dimension(int32_t level) const {
    if (level < 0 || level > FStorage.LastLevel()) return nullptr;
    return static_cast<TDimension*>(FDimensions.FindIdentifier(FStorage.Dimension(level).Number));
}

int32_t TLevelDimensions::FindDimension(const TDimension& dimension) const {
    return FStorage.FindDimension(dimension.Number());
}

// Compares only dimensions that have a level here, skipping levels whose number the model does not
// resolve.
int32_t TLevelDimensions::FindDimension(TStringView name) const {
    for (int32_t level = 0; level < FStorage.DimensionsCount(); ++level) {
        const TDimension* dimension = Dimension(level);
        if (dimension != nullptr && StrSame(dimension->Name(), name)) return level;
    }
    return -1;
}

// A date dimension's own level is not preferred: if levels 1 and 2 are both dates, the dimension
// of level 2 still resolves to level 1.
int32_t TLevelDimensions::FindDimensionAndDateTime(const TDimension& dimension) const {
    if (dimension.IsDate()) return FStorage.FindDateDimension();
    if (dimension.IsTime()) return FStorage.FindTimeDimension();
    return FindDimension(dimension);
}

// On false, dimension tells the cases apart: nullptr for an unknown name, set with level -1 for a
// dimension without a level.
bool TLevelDimensions::FindDimensionAndDateTime(TStringView name, int32_t& level, TDimension*& dimension) const {
    level = -1;
    dimension = static_cast<TDimension*>(FDimensions.FindNameHashIdentifier(name));
    if (dimension == nullptr) return false;
    level = FindDimensionAndDateTime(*dimension);
    return level != -1;
}

bool TLevelDimensions::ParseDimension(const TDimension& dimension, int32_t& level, bool& conversion,
                                      THttpCommandStrings& output) const {
    conversion = false;
    level = FindDimension(dimension);
    if (level >= 0) return true;
    // Reached only without an own level, so an exact match is never marked for conversion. Other
    // dimensions keep their negative level and fall through to the error.
    if (dimension.IsDate()) {
        level = FStorage.FindDateDimension(false);
    } else if (dimension.IsTime()) {
        level = FStorage.FindTimeDimension(false);
    }
    if (level >= 0) {
        conversion = true;
        return true;
    }
    output.Error(u"Dimension not in table.");
    output.Value(u"Dimension", dimension.Name());
    return false;
}

// Drops the conversion flag, so a caller that must convert date or time items needs the other
// overload.
int32_t TLevelDimensions::ParseDimension(const TDimension& dimension, THttpCommandStrings& output) const {
    int32_t level = -1;
    bool conversion = false;
    return ParseDimension(dimension, level, conversion, output) ? level : -1;
}

bool TLevelDimensions::ParseAttribute(TStringView text, TAttributeFilterArray& attributes,
                                      THttpCommandStrings& output) const {
    TStringArrayArray entries;
    ParseSplitList(text, entries);
    for (const TStringArray& parts : entries) {
        if (parts.size() != 3) {
            output.Error(u"Invalid attribute.");
            return false;
        }
        int32_t level = -1;
        TDimension* dimension = nullptr;
        if (!FindDimensionAndDateTime(parts[0], level, dimension)) {
            output.Error(u"Dimension not found.");
            output.Value(u"Dimension", parts[0]);
            return false;
        }
        // For dates and times the level may belong to another dimension than the one stored beside
        // it.
        attributes.push_back({level, dimension, {parts[1], parts[2]}});
    }
    return true;
}

}  // namespace molvex

#pragma once

#include <cstdint>

#include "foundation/TypeString.h"
#include "model/visual/TypeVisual.h"

namespace molvex {

class TModelDatabase;
class TStorage;

// What a visual needs of its owner's fields: the table storage for the table visual and the record
// writes, the select list for the consolidations. The owner knows which names it resolves and in
// which order; the variables Var1 to Var20 are the visual's own and come after them.
class TVisualReference {
public:
    virtual ~TVisualReference() = default;
    // The dimension level, Double or String field of that name.
    virtual bool FindField(TStringView name, TVisualKind& kind, int32_t& index) const = 0;
    // The name of a dimension, Double or String field by index; empty when there is none.
    virtual TString FieldName(TVisualKind kind, int32_t index) const = 0;
    // Whether a link of the table writes the field, so no group may compute it.
    virtual bool LinkDestinationField(TVisualKind, int32_t) const { return false; }
    // The text of an item of the dimension at the level, in the format (its name when empty).
    virtual TString ItemText(int32_t level, int32_t item, TStringView format) const = 0;
    // The number of the dimension whose items the dimension field at the level holds; -1 when the
    // owner does not say.
    virtual int32_t FieldDimension(int32_t) const { return -1; }
    // Whether the owner writes that storage's records while the visual runs: a function that read
    // them then would see a write half done, and records that move under the one being computed.
    virtual bool WritesStorage(const TStorage&) const { return false; }
    // Whether that write has begun. Before it, while the owner checks what it will write by running
    // the visual on every record, the storage stands as it was, and a function may read it.
    virtual bool Writing() const { return true; }
    // The database the owner belongs to; nullptr when the owner does not say, and the visual's
    // request is asked instead.
    virtual TModelDatabase* Database() const { return nullptr; }
};

}  // namespace molvex

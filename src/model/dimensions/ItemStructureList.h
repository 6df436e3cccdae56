#pragma once

#include <cstdint>

#include "command/TypeIdentifier.h"
#include "foundation/TypeEncoding.h"
#include "foundation/TypeString.h"

namespace molvex {

class TDataCommand;
class TItem;
class TTextExport;

// What a dimension owns beside its items and what refers to them: its trees, its formulas and its
// distributions. Each of those lists implements it; a dimension without one of them owns none.
class TItemStructureList {
public:
    virtual ~TItemStructureList() = default;
    virtual int32_t Count() const = 0;
    // The list's files, beside the dimension's own; a missing list file loads as empty.
    virtual bool LoadFile(TDataCommand& command) = 0;
    virtual bool SaveFile(TDataCommand& command) = 0;
    virtual bool SaveText(TTextExport& files, int32_t dimensionNumber, const TString& dimensionName, bool brackets,
                          TTextEncoding coding) = 0;
    // Every item, or the given ones, leave the list's structures.
    virtual void DeleteItems() = 0;
    virtual void DeleteItems(const TIdentifierArray& items) = 0;
    // A new item of the dimension (trees take it under their top sum when they ask for new items).
    virtual void AddNewItem(TItem& /*item*/) {}
};

}  // namespace molvex

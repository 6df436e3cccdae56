#pragma once

#include <cstdint>
#include <vector>

#include "foundation/TypeString.h"

namespace molvex {

class TItem;
class TLink;
struct TItemConversion;

// How a source dimension reaches the destination record. The ordinals are those of the object
// file's history; the file stores the texts.
enum class TLinkKind : uint8_t { lkDest = 0, lkFixed = 1, lkNone = 2, lkSum = 3 };

// "Dest", "Fixed", "None", "Sum"; any other value is "None".
TString LinkKindToText(TLinkKind kind);
// Exact comparison, case included; any other text is lkNone.
TLinkKind TextToLinkKind(TStringView text);

struct TLinkDimension {
    TLinkKind Kind = TLinkKind::lkNone;
    TItem* Fixed = nullptr;
    int32_t Destination = -1;
};
using TLinkDimensionArray = std::vector<TLinkDimension>;

// Source Double index feeds destination Double index.
struct TLinkField {
    int32_t Source = 0;
    int32_t Destination = 0;
};
using TLinkFieldArray = std::vector<TLinkField>;

// A fed destination Double and the link that feeds it.
struct TLinkInfo {
    TString Field;
    TLink* Link = nullptr;
};
using TLinkInfoArray = std::vector<TLinkInfo>;

// Which children of one level of a storage a link's walk takes: every child (Item < 0), the child
// of that item number (no Conversion: a binary search), or every child whose item converts to Item
// (a day of the month a coarser table changed).
struct TLinkLevelMatch {
    int32_t Item = -1;
    const TItemConversion* Conversion = nullptr;
};
using TLinkLevelMatchArray = std::vector<TLinkLevelMatch>;

}  // namespace molvex

#pragma once

#include <cstdint>
#include <memory>
#include <vector>

#include "model/dimensions/TypeDimension.h"

namespace molvex {

class TModelDatabase;
class TDimension;
class TIdentifierTexts;

// Everything about the 21 fixed date and time dimensions that is the same in every database:
// item numbers, names, captions and attributes (as shared texts blocks), the name indexes, and
// the links between the calendar items (the OffsetYear links once per offset month). Built once
// per process for the host's format settings; databases keep a reference to the one they used.
class TFixedCalendar {
public:
    // The calendar of the present host format settings (built on first use, thread-safe).
    static std::shared_ptr<const TFixedCalendar> Current();

    virtual ~TFixedCalendar() = default;

    // The 21 fixed dimensions of a database, in the order of their numbers (100-106, 110-116,
    // 200-203, 210-212), each with all its items sharing this calendar's texts and name index.
    virtual std::vector<std::unique_ptr<TDimension>> CreateDimensions(TModelDatabase* database) const = 0;
    // Makes the OffsetYear links of that offset month ready (1 to 12); cheap once built.
    virtual void PrepareOffsetMonth(int32_t offsetMonth) const = 0;
    // The position, in the fixed dimension of kind to, of the item that the item at position of
    // the fixed dimension of kind from links to; -1 when there is none.
    virtual int32_t LinkPosition(TDimensionKind from, int32_t position, TDimensionKind to,
                                 int32_t offsetMonth) const = 0;
    // The built-in texts of the item at that position of a fixed dimension, which every database
    // shares until it changes them; nullptr outside the calendar.
    virtual const TIdentifierTexts* BuiltInTexts(TDimensionKind kind, int32_t position) const = 0;
};

}  // namespace molvex

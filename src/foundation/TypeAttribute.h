/*
 * Pairs a name with a value; equality compares both exactly, case included.
 */
#pragma once

#include <vector>

#include "foundation/TypeString.h"

namespace molvex {

struct TAttribute {
    TString Name;
    TString Value;

    bool operator==(const TAttribute&) const = default;
};
using TAttributeArray = std::vector<TAttribute>;

}  // namespace molvex

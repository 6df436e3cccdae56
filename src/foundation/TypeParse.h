/*
 * Plain records of field names with a value, a second field or a factor, kept in ordered arrays
 * and compared member by member.
 */
#pragma once

#include <array>
#include <vector>

#include "foundation/TypeString.h"

namespace molvex {

struct TParseValue {
    TString Field;
    TString Value;

    bool operator==(const TParseValue&) const = default;
};
using TParseValueArray = std::vector<TParseValue>;

struct TParseCopy {
    TString Field1;
    TString Field2;

    bool operator==(const TParseCopy&) const = default;
};
using TParseCopyArray = std::vector<TParseCopy>;

struct TParseLookup {
    TString Field1;
    TString Field2;
    // A lookup given only its two fields has factor 1; equality compares factors exactly, without
    // tolerance.
    double Factor = 1;

    bool operator==(const TParseLookup&) const = default;
};
using TParseLookupArray = std::vector<TParseLookup>;

// The captions 1 to 10 of an object.
using TCaptionArray = std::array<TString, 10>;

}  // namespace molvex

/*
 * Gives the options, sort keys and sort orders of TIdentifier objects, and the arrays that hold
 * them by plain pointer. The class is only declared ahead, so code that uses an object's members
 * needs its definition as well.
 */
#pragma once

#include <array>
#include <vector>

#include "foundation/TypeParse.h"
#include "foundation/TypeSet.h"
#include "foundation/TypeString.h"

namespace molvex {

class TIdentifier;

enum class TIdentifierOption {
    ioAdmin,
    ioDesigner,
    ioFixed,
    ioFixedName,
    ioImport,
    ioInactive,
    ioIndividualLog,
    ioSys,
    ioSysTech
};
using TIdentifierOptionSet = TSet<TIdentifierOption>;

// The ten caption keys are consecutive, one for each text of TCaptionTextArray.
enum class TIdentifierSort {
    isNone,
    isName,
    isCaption1,
    isCaption2,
    isCaption3,
    isCaption4,
    isCaption5,
    isCaption6,
    isCaption7,
    isCaption8,
    isCaption9,
    isCaption10,
    isNumber,
    isSort
};
enum class TIdentifierOrder { ioNone, ioAscending, ioDescending };

using TCaptionTextArray = std::array<TString, 10>;
using TIdentifierArray = std::vector<TIdentifier*>;

// An object chosen for output, with the caption and format it is shown with.
struct TIdentifierOutput {
    // Not owned: copying or destroying the entry leaves the object alone.
    TIdentifier* Identifier = nullptr;
    TString Caption;
    TString Format;
};
using TIdentifierOutputArray = std::vector<TIdentifierOutput>;

}  // namespace molvex

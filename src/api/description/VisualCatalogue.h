#pragma once

#include <vector>

#include "foundation/TypeString.h"

namespace molvex {

// What the API documents show of one visual function.
struct TVisualFunctionText {
    TString Key;  // the function's name without blanks
    TString Caption;
    TString Description;
    TString Group;
    TString VersionInfo;
    TStringList Targets;  // in the order All, Select, Step, Table, Tablecalculation
    TStringList Inputs;   // the input descriptions in input order
};

// The visual functions as the API documents read them: the names sorted for the item enumeration,
// and the functions in catalogue order for their documentation. Kept apart from the function
// classes so that a document can be written from a small catalogue of a test's own.
struct TVisualCatalogue {
    TStringList SortedNames;
    std::vector<TVisualFunctionText> Functions;
};

// The catalogue of the program's visual functions, read once from the function classes.
const TVisualCatalogue& ProgramVisualCatalogue();

}  // namespace molvex

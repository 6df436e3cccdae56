#pragma once

#include <cstdint>
#include <memory>
#include <unordered_map>
#include <vector>

#include "foundation/TypeString.h"

namespace molvex {

class TVisualItem;

// One catalogue entry: a function class's group, keyword, alias and number of item inputs.
struct TVisualInfo {
    TString Group;
    TString Name;
    TString ShortName;
    int32_t ItemInputCount = 0;
};

// A keyword of the dictionary: the name as written (the keyword or the alias) and its item inputs.
struct TVisualName {
    TString Name;
    int32_t ItemInputs = 0;
};

// The catalogue in its order, or sorted by name (ignoring case, one entry per name).
void GetVisualInfos(std::vector<TVisualInfo>& infos, bool sorted);
// The dictionary of keywords and aliases, upper-cased and trimmed; built once, at start-up, and
// only read afterwards.
const std::unordered_map<TString, TVisualName>& VisualNames();
void LoadVisualNames();
// A new item of the function a keyword or alias names (letters and digits only, any case);
// nullptr when none does.
std::unique_ptr<TVisualItem> CreateVisualItem(TStringView keyword);

}  // namespace molvex

#pragma once

#include "foundation/TypeString.h"

namespace molvex {

class TFileReader;
class THttpCommandStrings;

// A KPI text as a tree sum stores it: blank is valid and checked as empty; otherwise it must
// compile and evaluate in the checking state, whose failure is written to the output. checked is
// the text as given.
bool CheckTreeKpiText(THttpCommandStrings& output, TStringView text, TString& checked);
// Every text in order, up to the first that fails its check.
bool CheckTreeKpiTexts(const TStringList& texts, THttpCommandStrings& output);
// The same check with the message returned, empty when valid.
bool IsValidTreeKpiText(TStringView text, TString& message);
bool IsValidTreeKpiText(TStringView text);

// Reads past the KPI section that tree files of versions 15 to 19 hold in each sum; a short or
// damaged section fails the reader.
bool SkipObsoleteTreeKpi(TFileReader& reader);

}  // namespace molvex

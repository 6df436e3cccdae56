#pragma once

#include <cstdint>

#include "foundation/TypeString.h"
#include "model/dimensions/TypeTextExport.h"

namespace molvex {

class TDataCommand;
class TFormula;

// "Export Formula": besides what every export reads, the columns after the captions and the
// attribute that are written and the decimal separator of the factor.
struct TFormulaExportOptions : TTextExportOptions {
    char16_t DecimalSeparator = u'.';
    bool Factor = true;
    bool Input = true;
    bool Invisible = true;
    bool Rubric = true;
};

// Writes a formula to a text file of the database's file area: a header line, then one row per
// formula row in the formula's order. A user restricted to some items of the dimension gets the
// rows of those items only; the sums are all written. Lives for one command.
class TFormulaExport {
public:
    TFormulaExport(const TFormula& formula, const TFormulaExportOptions& options);

    // Creates or replaces the file and answers "OK" with the statistic Records (the rows written),
    // or the file area's refusal, or "Export error." and the system's message.
    void Export(TDataCommand& command);

private:
    const TFormula& FFormula;
    const TFormulaExportOptions& FOptions;
};

}  // namespace molvex

#pragma once

#include <array>
#include <cstdint>

#include "foundation/TypeEncoding.h"
#include "foundation/TypeString.h"

namespace molvex {

class TDataCommand;
class TFormula;

// "Export Formula": the file, the columns after Kind and Item that are written, and how.
// MaxRecords above 0 ends the file after that many rows.
struct TFormulaExportOptions {
    TString File{};
    bool Attribute = true;
    bool Brackets = true;
    std::array<bool, 10> Captions{true, true, true, true, true, true, true, true, true, true};
    TTextEncoding Coding = TTextEncoding::teUtf8;
    char16_t DecimalSeparator = u'.';
    bool Factor = true;
    char16_t FieldSeparator = u'\t';
    bool Header = true;
    bool Input = true;
    bool Invisible = true;
    int32_t MaxRecords = 0;
    bool Quoted = false;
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

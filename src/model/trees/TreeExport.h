#pragma once

#include <cstdint>

#include "foundation/TypeString.h"
#include "model/dimensions/TypeTextExport.h"

namespace molvex {

class TDataCommand;
class TTree;

// "Export Tree": besides what every export reads, the columns after the captions and the attribute
// that are written, the decimal separator of the factor, and the parent text of the rows below the
// top.
struct TTreeExportOptions : TTextExportOptions {
    bool Builder = true;
    bool BuilderSort = true;
    char16_t DecimalSeparator = u'.';
    bool Factor = true;
    bool Invisible = true;
    bool Kpi = true;
    TString Top = u"<Top>";
};

// Writes a tree to a text file of the database's file area: a header line, then one row per sum
// and tree item, depth first in the order of each sum's children, every sum before its children,
// each row naming its parent, so the rows rebuild the hierarchy in file order. A user restricted
// to some items of the dimension gets the rows of those items only; the sums are all written.
// Lives for one command.
class TTreeExport {
public:
    TTreeExport(const TTree& tree, const TTreeExportOptions& options);

    // Creates or replaces the file and answers "OK" with the statistic Records (the rows written),
    // or the file area's refusal, or "Export error." and the system's message.
    void Export(TDataCommand& command);

private:
    const TTree& FTree;
    const TTreeExportOptions& FOptions;
};

}  // namespace molvex

#pragma once

#include "model/dimensions/TypeTextExport.h"

namespace molvex {

class TDataCommand;
class TSubtable;

// "Export Subtable": the file, the columns after Kind and Item that are written, and how.
using TSubtableExportOptions = TTextExportOptions;

// Writes a subtable's source to a text file of the database's file area: a header line, then one
// row per source item in source order and one per source sum whose tree and sum are still there,
// each the kind (ITEM or SUM), the reference ([Dimension].[Item] or [Dimension].[Tree].[Sum]), the
// captions and the attributes of the item or sum. The reference is written as it stands, neither
// bracketed again nor quoted, so "Import Subtable" reads it back as it is. Lives for one command.
class TSubtableExport {
public:
    TSubtableExport(const TSubtable& subtable, const TSubtableExportOptions& options);

    // Creates or replaces the file and answers "OK" with the statistic Records (the rows written),
    // or the file area's refusal, or "Export error." and the system's message.
    void Export(TDataCommand& command);

private:
    const TSubtable& FSubtable;
    const TSubtableExportOptions& FOptions;
};

}  // namespace molvex

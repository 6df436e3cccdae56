#pragma once

#include "model/dimensions/TypeTextExport.h"

namespace molvex {

class TDataCommand;
class TSubtree;

// "Export Subtree": the file, the columns after Kind and Item that are written, and how.
using TSubtreeExportOptions = TTextExportOptions;

// Writes a subtree to a text file of the database's file area: a header line, then one row per
// entry the tree holds, in entry order, the kind (SUM or ITEM), the name, the captions and the
// attributes of the sum or the dimension item. The rows read back with "Import Subtree" give the
// same entries. Lives for one command.
class TSubtreeExport {
public:
    TSubtreeExport(const TSubtree& subtree, const TSubtreeExportOptions& options);

    // Creates or replaces the file and answers "OK" with the statistic Records (the rows written),
    // or the file area's refusal, or "Export error." and the system's message.
    void Export(TDataCommand& command);

private:
    const TSubtree& FSubtree;
    const TSubtreeExportOptions& FOptions;
};

}  // namespace molvex

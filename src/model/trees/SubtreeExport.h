#pragma once

#include <array>
#include <cstdint>

#include "foundation/TypeEncoding.h"
#include "foundation/TypeString.h"

namespace molvex {

class TDataCommand;
class TSubtree;

// "Export Subtree": the file, the columns after Kind and Item that are written, and how.
// MaxRecords above 0 ends the file after that many rows.
struct TSubtreeExportOptions {
    TString File{};
    bool Attribute = true;
    bool Brackets = true;
    std::array<bool, 10> Captions{true, true, true, true, true, true, true, true, true, true};
    TTextEncoding Coding = TTextEncoding::teUtf8;
    char16_t FieldSeparator = u'\t';
    bool Header = true;
    int32_t MaxRecords = 0;
    bool Quoted = false;
};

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

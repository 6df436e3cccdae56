#pragma once

#include <array>
#include <cstdint>

#include "foundation/TypeEncoding.h"
#include "foundation/TypeString.h"

namespace molvex {

class TDataCommand;
class TTree;

// "Export Tree": the file, the columns after Kind, Item and Parent that are written, how, and the
// parent text of the rows below the top. MaxRecords above 0 ends the file after that many rows.
struct TTreeExportOptions {
    TString File{};
    bool Attribute = true;
    bool Brackets = true;
    bool Builder = true;
    bool BuilderSort = true;
    std::array<bool, 10> Captions{true, true, true, true, true, true, true, true, true, true};
    TTextEncoding Coding = TTextEncoding::teUtf8;
    char16_t DecimalSeparator = u'.';
    bool Factor = true;
    char16_t FieldSeparator = u'\t';
    bool Header = true;
    bool Invisible = true;
    bool Kpi = true;
    int32_t MaxRecords = 0;
    bool Quoted = false;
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

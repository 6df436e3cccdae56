#pragma once

#include <array>
#include <cstdint>

#include "foundation/TypeEncoding.h"
#include "foundation/TypeString.h"

namespace molvex {

class TDataCommand;
class TDimension;

// "Export Dimension": the file, and which columns and lines of the dimension text it writes, how.
// Items whose position in number order (from 1) is below StartRecord are left out; MaxRecords
// above 0 ends the file after that many items.
struct TDimensionExportOptions {
    TString File{};
    bool Attribute = true;
    bool Brackets = true;
    std::array<bool, 10> Captions{true, true, true, true, true, true, true, true, true, true};
    TTextEncoding Coding = TTextEncoding::teUtf8;
    char16_t FieldSeparator = u'\t';
    bool Header = true;
    int32_t MaxRecords = 0;
    bool Quoted = false;
    int32_t StartRecord = 0;
};

// Writes the items of one dimension to a text file of the database's file area: the coding's byte
// order mark, a header line, then one line per item in number order with its name, the captions
// chosen and its attributes, every line ended by CR LF. Lives for one command.
class TDimensionExport {
public:
    TDimensionExport(const TDimension& dimension, const TDimensionExportOptions& options);

    // Creates or replaces the file and answers "OK" with the statistic Records, or the file
    // area's refusal, or "Export error." and the system's message.
    void Export(TDataCommand& command);

private:
    const TDimension& FDimension;
    const TDimensionExportOptions& FOptions;
};

}  // namespace molvex

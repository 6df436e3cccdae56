#pragma once

#include <cstdint>

#include "foundation/TypeString.h"
#include "model/dimensions/TypeTextExport.h"

namespace molvex {

class THttpCommand;
class TDimension;

// "Export Dimension": besides what every export reads, the first item written: items whose
// position in number order (from 1) is below StartRecord are left out.
struct TDimensionExportOptions : TTextExportOptions {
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
    void Export(THttpCommand& command);

private:
    const TDimension& FDimension;
    const TDimensionExportOptions& FOptions;
};

}  // namespace molvex

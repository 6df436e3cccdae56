#pragma once

#include <array>
#include <cstdint>

#include "foundation/TypeEncoding.h"
#include "foundation/TypeString.h"

namespace molvex {

class TDataCommand;
class TDistribution;

// "Export Distribution": the file, the columns after Item that are written, and how. MaxRecords
// above 0 ends the file after that many entries.
struct TDistributionExportOptions {
    TString File{};
    bool Attribute = true;
    bool Brackets = true;
    std::array<bool, 10> Captions{true, true, true, true, true, true, true, true, true, true};
    TTextEncoding Coding = TTextEncoding::teUtf8;
    char16_t DecimalSeparator = u'.';
    bool Factor = true;
    char16_t FieldSeparator = u'\t';
    bool Header = true;
    int32_t MaxRecords = 0;
    bool Quoted = false;
};

// Writes a distribution to a text file of the database's file area: a header line, then one row
// per entry in the distribution's order. A user restricted to some items of the dimension gets the
// rows of those items only. Lives for one command.
class TDistributionExport {
public:
    TDistributionExport(const TDistribution& distribution, const TDistributionExportOptions& options);

    // Creates or replaces the file and answers "OK" with the statistic Records (the rows written),
    // or the file area's refusal, or "Export error." and the system's message.
    void Export(TDataCommand& command);

private:
    const TDistribution& FDistribution;
    const TDistributionExportOptions& FOptions;
};

}  // namespace molvex

#pragma once

#include <cstdint>

#include "foundation/TypeString.h"
#include "model/dimensions/TypeTextExport.h"

namespace molvex {

class TDataCommand;
class TDistribution;

// "Export Distribution": besides what every export reads, whether the factor is written and its
// decimal separator.
struct TDistributionExportOptions : TTextExportOptions {
    char16_t DecimalSeparator = u'.';
    bool Factor = true;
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

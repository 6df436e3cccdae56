#include "api/commands/Dimension/Distribution/DistributionCommands.h"
#include "api/commands/Dimension/TextDeclarations.h"
#include "model/formulas/DistributionExport.h"

namespace molvex {

namespace {

// Without MaxRecords every entry is written, whatever the declared default says.
void RunExportDistribution(TDatabase& database, TDataCommand& command) {
    TDistributionExportOptions options;
    if (!ReadTextExportOptions(command, options)) return;
    if (auto* distribution = CommandObject<TDimensionAccess::daRead, &TDimension::Distributions>(database, command))
        TDistributionExport(*distribution, options).Export(command);
}

std::vector<TParameterDeclaration> ExportParameters() {
    return TextExportParameters(
        {TextDecimalSeparatorParameter(), DimensionParameter(), DistributionParameter(), TextFactorExportParameter()});
}

}  // namespace

// The export reads the dimension with the read right and writes the items the user may see.
const TCommandDeclaration& ExportDistributionDeclaration() {
    static const TCommandDeclaration declaration =
        ReadDeclaration(u"Export Distribution", kDistributionGroup, u"4AE5AD8D-5FBA-4C53-805C-7BF94457EC19",
                        u"Exports a distribution to a text file. The text file is saved on the server.",
                        ExportParameters(), RunExportDistribution, kAdminCommandNeeded);
    return declaration;
}

}  // namespace molvex

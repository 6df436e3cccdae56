/*
 * Declares the command that loads a distribution from a text file on the server. The handler reads
 * row and column settings into one options object, finds the distribution with write access and
 * runs the import on it.
 */
#include "api/commands/Dimension/Distribution/DistributionCommands.h"
#include "api/commands/Dimension/TextDeclarations.h"
#include "model/formulas/DistributionImport.h"

namespace molvex {

namespace {

void RunImportDistribution(TDatabase& database, TDataCommand& command) {
    TDistributionImportOptions options;
    ReadTextRowOptions(command, options);
    // Columns that cannot be read end the command before the distribution is looked up.
    if (!ReadTextImportColumns(command, options)) return;
    // With no distribution found, the import is not started. Otherwise a temporary importer runs
    // within this one statement, while distribution and options are both still alive.
    if (auto* distribution = CommandObject<TDimensionAccess::daWrite, &TDimension::Distributions>(database, command))
        TDistributionImport(*distribution, options).ImportFile(command);
}

// EditItems is off unless given, so that changing existing dimension items has to be asked for.
std::vector<TParameterDeclaration> ImportParameters() {
    return TextImportParameters(
        {TextCreateItemsParameter(), DistributionDateOffsetParameter(), TextDecimalSeparatorParameter(),
         DistributionParameter(), SwitchParameter(u"EditItems", u"False", kTextParameterEditItems),
         TextColumnParameter(u"Factor", u"Column of the factor ([Column1])."), TextThousandSeparatorParameter()},
        u"Name of the dimension item ([Item]).");
}

}  // namespace

// The import changes the distribution, so it needs the write right on the dimension beside the
// import right of its user.
const TCommandDeclaration& ImportDistributionDeclaration() {
    static const TCommandDeclaration declaration =
        WriteDeclaration(u"Import Distribution", kDistributionGroup, u"887927CA-AB58-4BC7-B35D-26BCB10E1C79",
                         u"Imports a distribution from a text file. The text file is loaded from the server.",
                         ImportParameters(), RunImportDistribution, kImportCommandNeeded);
    return declaration;
}

}  // namespace molvex

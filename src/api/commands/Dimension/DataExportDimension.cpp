/*
 * Declares the administrator command that writes a dimension to a text file on the server. The
 * handler first fills an options object from the request and then lets the dimension list do the
 * export, passing the command along so that the answer can be written there.
 */
#include "api/commands/Dimension/DimensionCommands.h"
#include "api/commands/Dimension/TextDeclarations.h"
#include "database/Database.h"
#include "model/dimensions/DimensionExport.h"
#include "model/dimensions/DimensionList.h"

namespace molvex {

namespace {

void RunExportDimension(TDatabase& database, TDataCommand& command) {
    TDimensionExportOptions options;
    // Options that cannot be read end the command here, before the export starts.
    if (!ReadTextExportOptions(command, options)) return;
    database.Dimensions().ExportDimension(options, command);
}

// The dimension's own export names its dimension last.
std::vector<TParameterDeclaration> ExportParameters() {
    // StartRecord is handed to the shared builder as this export's own parameter, and the builder
    // supplies the rest.
    std::vector<TParameterDeclaration> parameters = TextExportParameters(
        {TextIntegerParameter(u"StartRecord", u"0",
                              u"Record number where the export should start. The default value is '0', which means "
                              u"no start record. This is useful when a large number of records should be exported in "
                              u"multiple parts.")});
    parameters.push_back(DimensionParameter());
    return parameters;
}

}  // namespace

const TCommandDeclaration& ExportDimensionDeclaration() {
    static const TCommandDeclaration declaration =
        ReadDeclaration(u"Export Dimension", u"Dimension", u"22C0F19D-29AC-4BD5-8C68-67B460DE5350",
                        u"Exports a dimension to a text file. The text file is saved on the server.",
                        ExportParameters(), RunExportDimension, kAdminCommandNeeded);
    return declaration;
}

}  // namespace molvex

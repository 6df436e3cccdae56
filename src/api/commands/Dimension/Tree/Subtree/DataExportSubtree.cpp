#include "api/commands/Dimension/TextDeclarations.h"
#include "api/commands/Dimension/Tree/Subtree/SubtreeCommands.h"
#include "database/Database.h"
#include "model/dimensions/DimensionList.h"
#include "model/trees/SubtreeExport.h"
#include "model/trees/TreeList.h"

namespace molvex {

namespace {

// Without MaxRecords every entry is written, whatever the declared default says.
void RunExportSubtree(TDatabase& database, TDataCommand& command) {
    TSubtreeExportOptions options;
    options.File = command.Text(u"File");
    options.Attribute = TextFlag(command, u"Attribute", options.Attribute);
    options.Brackets = TextFlag(command, u"Brackets", options.Brackets);
    options.Header = TextFlag(command, u"Header", options.Header);
    options.Quoted = TextFlag(command, u"Quoted", options.Quoted);
    options.MaxRecords = TextInteger(command, u"MaxRecords");
    ReadTextFlags(command, options.Captions);
    if (!ReadTextCoding(command, options.Coding) ||
        !ReadTextSeparator<ParseFieldSeparator>(command, u"FieldSeparator", options.FieldSeparator))
        return;
    if (TDimension* dimension = database.Dimensions().CommandDimension(command, TDimensionAccess::daRead))
        dimension->Trees().ExportSubtree(options, command);
}

std::vector<TParameterDeclaration> ExportParameters() {
    std::vector<TParameterDeclaration> parameters{
        TextFlagParameter(u"Attribute", u"True", kTextParameterAttributeExport),
        TextFlagParameter(u"Brackets", u"True", kTextParameterBrackets)};
    AddCaptionExportParameters(parameters);
    parameters.insert(parameters.end(),
                      {TextCodingParameter(false), DimensionParameter(), TextFieldSeparatorParameter(),
                       TextFileParameter(false), TextFlagParameter(u"Header", u"True", kTextParameterHeader),
                       TextMaxRecordsParameter(false), TextQuotedParameter(), SubtreeParameter(), TreeParameter()});
    return parameters;
}

}  // namespace

const TCommandDeclaration& ExportSubtreeDeclaration() {
    using N = THttpCommandNeeded;
    static const TCommandDeclaration declaration{
        .Name = u"Export Subtree",
        .Group = kSubtreeGroup,
        .Id = u"77092936-68EE-4676-82EF-43BB358DE30F",
        .Lock = TDatabaseLock::dlRead,
        .Kind = THttpCommandKind::ckRead,
        .Needed = {N::cnAdmin, N::cnDatabase, N::cnUid},
        .Properties = {THttpCommandProperty::cpNoFields},
        .Description = u"Exports a subtree to a text file. The text file is saved on the server.",
        .Parameters = ExportParameters(),
        .RunDatabase = RunExportSubtree,
    };
    return declaration;
}

}  // namespace molvex

#include "api/commands/Dimension/TextDeclarations.h"
#include "api/commands/Table/Subtable/SubtableCommands.h"
#include "model/subtables/SubtableImport.h"

namespace molvex {

namespace {

// Besides the import right the command needs the write right on the table, and the write right on
// the dimensions whose items or sums it edits.
void RunImportSubtable(TDatabase& database, TDataCommand& command) {
    command.Guarded(u"F5662A1D-F19D-4B8F-AB0F-4663E21F934D", [&] {
        TSubtable* subtable = CommandSubtable<TTableAccess::taWrite>(database, command);
        if (!subtable) return;
        TSubtableImportOptions options;
        ReadTextRowOptions(command, options);
        if (!ReadTextImportColumns(command, options)) return;
        TSubtableImport(*subtable, options).ImportFile(command);
    });
}

std::vector<TParameterDeclaration> ImportParameters() {
    std::vector<TParameterDeclaration> parameters{TextFlagParameter(u"Adjust", u"True", kTextParameterAdjust),
                                                  TextColumnParameter(u"Attribute", kTextParameterAttributeColumn)};
    AddCaptionColumnParameters(parameters);
    parameters.insert(
        parameters.end(),
        {TextCodingParameter(true), TextFilterParameter(u"Contains", kTextParameterContains),
         TextFlagParameter(u"EditItems", u"False", kTextParameterEditItems),
         TextFlagParameter(u"EditSums", u"False",
                           u"The import can include attributes and captions. If 'True', the attributes and captions "
                           u"are used to change the sums. The default value is 'False'."),
         TextFieldSeparatorParameter(), TextFileParameter(true), TextHeadersParameter(),
         TextFlagParameter(u"IgnoreErrors", u"False", kTextParameterIgnoreErrors),
         TextColumnParameter(u"Item", kTextParameterItemColumn, true), TextItemTextParameter(),
         TextColumnParameter(u"Kind",
                             u"Column of the kind ([Column1]). The kind contains the type of the record. By default "
                             u"'Sum' or 'Item'.",
                             true),
         TextMaxRecordsParameter(true), TextQuotedParameter(), TextFilterParameter(u"Skip", kTextParameterSkip),
         SubtableParameter(), TextSumTextParameter(), TableParameter()});
    return parameters;
}

}  // namespace

const TCommandDeclaration& ImportSubtableDeclaration() {
    static const TCommandDeclaration declaration =
        WriteDeclaration(u"Import Subtable", kSubtableGroup, u"1DC1E04C-E4F5-4FCA-BD2D-71BB7CA1080B",
                         u"Imports a subtable from a text file. The text file is loaded from the server.",
                         ImportParameters(), RunImportSubtable, kImportCommandNeeded);
    return declaration;
}

}  // namespace molvex

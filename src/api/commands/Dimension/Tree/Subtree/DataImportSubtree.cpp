#include "api/commands/Dimension/TextDeclarations.h"
#include "api/commands/Dimension/Tree/Subtree/SubtreeCommands.h"
#include "database/Database.h"
#include "model/dimensions/DimensionList.h"
#include "model/trees/SubtreeImport.h"
#include "model/trees/TreeList.h"

namespace molvex {

namespace {

void RunImportSubtree(TDatabase& database, TDataCommand& command) {
    TSubtreeImportOptions options;
    ReadTextRowOptions(command, options);
    if (!ReadTextImportColumns(command, options, true)) return;
    if (TSubtree* subtree = CommandSubtree<TDimensionAccess::daWrite>(database, command, true))
        TSubtreeImport(*subtree, options).ImportFile(command);
}

std::vector<TParameterDeclaration> ImportParameters() {
    std::vector<TParameterDeclaration> parameters{TextFlagParameter(u"Adjust", u"True", kTextParameterAdjust),
                                                  TextColumnParameter(u"Attribute", kTextParameterAttributeColumn)};
    AddCaptionColumnParameters(parameters);
    parameters.insert(
        parameters.end(),
        {TextCodingParameter(true), TextFilterParameter(u"Contains", kTextParameterContains), DimensionParameter(),
         TextFlagParameter(u"EditItems", u"False", kTextParameterEditItems),
         TextFlagParameter(u"EditSums", u"False",
                           u"The import can include attributes and captions. If 'True', the attributes and captions "
                           u"are used to change the sums. The default value is 'False'."),
         TextFieldSeparatorParameter(), TextFileParameter(true), TextHeadersParameter(),
         TextFlagParameter(u"IgnoreErrors", u"False", kTextParameterIgnoreErrors),
         TextColumnParameter(u"Item", kTextParameterItemColumn, true), TextItemTextParameter(),
         TextColumnParameter(u"Kind",
                             u"Column of the kind ([Column1]). The kind contains the type of the record. By default "
                             u"'Sum' or 'Item'. It is also possible to specify the kind directly, without a column: "
                             u"[Sum] or [Item].",
                             true),
         TextMaxRecordsParameter(true), TextQuotedParameter(), TextFilterParameter(u"Skip", kTextParameterSkip),
         SubtreeParameter(), TextSumTextParameter(), TreeParameter()});
    return parameters;
}

}  // namespace

const TCommandDeclaration& ImportSubtreeDeclaration() {
    static const TCommandDeclaration declaration =
        WriteDeclaration(u"Import Subtree", kSubtreeGroup, u"B1D4EF29-8C14-438E-B02F-524ACA80F15C",
                         u"Imports a subtree from a text file. The text file is loaded from the server.",
                         ImportParameters(), RunImportSubtree, kImportCommandNeeded);
    return declaration;
}

}  // namespace molvex

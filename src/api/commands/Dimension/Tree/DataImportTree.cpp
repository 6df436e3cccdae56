#include "api/commands/Dimension/TextDeclarations.h"
#include "api/commands/Dimension/Tree/TreeCommands.h"
#include "api/commands/Dimension/UtilDimensionCommand.h"
#include "database/Database.h"
#include "model/dimensions/DimensionList.h"
#include "model/trees/TreeImport.h"
#include "model/trees/TreeList.h"

namespace molvex {

namespace {

void RunImportTree(TDatabase& database, TDataCommand& command) {
    TTreeImportOptions options;
    ReadTextRowOptions(command, options);
    if (command.Given(u"Top")) options.Top = command.Text(u"Top");
    if (!ReadTextColumn(command, u"Attribute", false, options.Attribute) ||
        !ReadTextColumn(command, u"Builder", false, options.Builder) ||
        !ReadTextColumn(command, u"BuilderSort", false, options.BuilderSort) ||
        !ReadTextColumns(command, options.Captions) || !ReadTextCoding(command, options.Coding) ||
        !ReadTextSeparator<ParseDecimalSeparator>(command, u"DecimalSeparator", options.DecimalSeparator) ||
        !ReadTextColumn(command, u"Factor", false, options.Factor) ||
        !ReadTextSeparator<ParseFieldSeparator>(command, u"FieldSeparator", options.FieldSeparator) ||
        !ReadTextColumn(command, u"Invisible", false, options.Invisible) ||
        !ReadTextColumn(command, u"Item", false, options.Item) ||
        !ReadTextColumn(command, u"Kind", true, options.Kind) || !ReadTextColumn(command, u"Kpi", false, options.Kpi) ||
        !ReadTextColumn(command, u"Parent", false, options.Parent) ||
        !ReadTextSeparator<ParseThousandSeparator>(command, u"ThousandSeparator", options.ThousandSeparator))
        return;
    if (TTree* tree = CommandObject<TDimensionAccess::daWrite, &TDimension::Trees>(database, command, true))
        TTreeImport(*tree, options).ImportFile(command);
}

std::vector<TParameterDeclaration> ImportParameters() {
    using PK = THttpCommandParameterKind;
    using PP = THttpCommandParameterProperty;
    std::vector<TParameterDeclaration> parameters{
        TextFlagParameter(u"Adjust", u"True", kTextParameterAdjust),
        TextColumnParameter(u"Attribute", kTextParameterAttributeColumn),
        TextColumnParameter(u"Builder", u"Column of the builder function for sums ([Column1])."),
        TextColumnParameter(u"BuilderSort",
                            u"Column of the builder function sort order ([Column1]): Name, Caption1, Caption2, "
                            u"Caption3, Caption4, Caption5, Caption6, Caption7, Caption8, Caption9 or Caption10.")};
    AddCaptionColumnParameters(parameters);
    parameters.insert(
        parameters.end(),
        {TextFlagParameter(u"Clear", u"True",
                           u"If 'True' all items and sums of the tree are deleted before import. The default value is "
                           u"'True'."),
         TextCodingParameter(true),
         TextFilterParameter(u"Contains", kTextParameterContains),
         TextFlagParameter(u"CreateItems", u"False",
                           u"If 'True' non existing items will be created. The default value is 'False'."),
         TextDecimalSeparatorParameter(),
         DimensionParameter(),
         TextFlagParameter(u"EditItems", u"False",
                           u"The import can include attributes and captions. Usually the attributes and captions are "
                           u"used for sums. If 'True', the attributes and captions also change the dimension items. "
                           u"The default value is 'False'."),
         TextColumnParameter(u"Factor", u"Column of the factor ([Column1])."),
         TextFieldSeparatorParameter(),
         TextFileParameter(true),
         TextHeadersParameter(),
         TextFlagParameter(u"IgnoreErrors", u"False", kTextParameterIgnoreErrors),
         TextColumnParameter(u"Invisible", u"Column that determines the invisibility ([Column1])."),
         TextColumnParameter(u"Item", kTextParameterItemColumn, true),
         {u"ItemText",
          PK::pkString,
          {PP::ppBrackets, PP::ppUnique},
          nullptr,
          nullptr,
          u"If a record contains an item, the kind column should contain 'Item'. The value 'Item' can be changed to a "
          u"different text, e.g. 'I'"},
         TextColumnParameter(u"Kind",
                             u"Column of the kind ([Column1]). The kind contains the type of the record. By default "
                             u"'Sum' or 'Item'. It is also possible to specify the kind directly, without a column: "
                             u"[Sum] or [Item].",
                             true),
         TextColumnParameter(u"Kpi", u"Column of KPI function of sums ([Column1])."),
         TextMaxRecordsParameter(true),
         TextColumnParameter(u"Parent",
                             u"Column of the parent ([Column1]). Usually the top level parent text is '<Top>'. It can "
                             u"be changed with the 'Top' column.",
                             true),
         TextQuotedParameter(),
         TextFilterParameter(u"Skip", kTextParameterSkip),
         {u"SumText",
          PK::pkString,
          {PP::ppBrackets, PP::ppUnique},
          nullptr,
          nullptr,
          u"If a record contains a sum, the kind column should contain 'Sum'. The 'Sum' can be changed to a different "
          u"text, e.g. 'S'"},
         {u"ThousandSeparator",
          PK::pkString,
          {PP::ppBrackets, PP::ppUnique, PP::ppUpper},
          nullptr,
          nullptr,
          u"Thousand separator (long and short): None, Apostrophe ('), Comma (,), Point (.) or Space (_)."},
         {u"Top", PK::pkString, {PP::ppUnique, PP::ppUpper}, u"<Top>", nullptr, kTextParameterTop},
         TreeParameter()});
    return parameters;
}

}  // namespace

const TCommandDeclaration& ImportTreeDeclaration() {
    static const TCommandDeclaration declaration =
        WriteDeclaration(u"Import Tree", u"Dimension/Tree", u"6601872D-BDB6-46FF-9A48-9C7D7C6BF5E6",
                         u"Imports a tree from a text file. The text file is loaded from the server.",
                         ImportParameters(), RunImportTree, kImportCommandNeeded);
    return declaration;
}

}  // namespace molvex

#include "api/commands/Dimension/Formula/FormulaCommands.h"
#include "api/commands/Dimension/TextDeclarations.h"
#include "model/formulas/FormulaImport.h"

namespace molvex {

namespace {

// The import needs the write right on the dimension beside the import right of its user.
void RunImportFormula(TDatabase& database, TDataCommand& command) {
    TFormulaImportOptions options;
    ReadTextRowOptions(command, options);
    if (!ReadTextColumn(command, u"Attribute", false, options.Attribute) ||
        !ReadTextColumns(command, options.Captions) || !ReadTextCoding(command, options.Coding) ||
        !ReadTextSeparator<ParseDecimalSeparator>(command, u"DecimalSeparator", options.DecimalSeparator) ||
        !ReadTextColumn(command, u"Factor", false, options.Factor) ||
        !ReadTextSeparator<ParseFieldSeparator>(command, u"FieldSeparator", options.FieldSeparator) ||
        !ReadTextColumn(command, u"Input", false, options.Input) ||
        !ReadTextColumn(command, u"Invisible", false, options.Invisible) ||
        !ReadTextColumn(command, u"Item", false, options.Item) ||
        !ReadTextColumn(command, u"Kind", false, options.Kind) ||
        !ReadTextColumn(command, u"Rubric", false, options.Rubric) ||
        !ReadTextSeparator<ParseThousandSeparator>(command, u"ThousandSeparator", options.ThousandSeparator))
        return;
    if (TFormula* formula = CommandObject<TDimensionAccess::daWrite, &TDimension::Formulas>(database, command))
        TFormulaImport(*formula, options).ImportFile(command);
}

std::vector<TParameterDeclaration> ImportParameters() {
    using PK = THttpCommandParameterKind;
    using PP = THttpCommandParameterProperty;
    std::vector<TParameterDeclaration> parameters{TextFlagParameter(u"Adjust", u"True", kTextParameterAdjust),
                                                  TextColumnParameter(u"Attribute", kTextParameterAttributeColumn)};
    AddCaptionColumnParameters(parameters);
    parameters.insert(
        parameters.end(),
        {TextFlagParameter(u"Clear", u"True",
                           u"If 'True' all items of the formula are deleted before import. The default value is "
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
         FormulaParameter(),
         TextHeadersParameter(),
         TextFlagParameter(u"IgnoreErrors", u"False", kTextParameterIgnoreErrors),
         TextColumnParameter(u"Invisible", u"Column that determines the invisibility ([Column1])."),
         TextColumnParameter(u"Input", u"Column of the formula input ([Column1])."),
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
                             u"'Sum' or 'Item'.",
                             true),
         TextMaxRecordsParameter(true),
         TextQuotedParameter(),
         TextColumnParameter(u"Rubric", u"Column of the rubric ([Column1])."),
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
          u"Thousand separator (long and short): None, Apostrophe ('), Comma (,), Point (.) or Space (_)."}});
    return parameters;
}

}  // namespace

const TCommandDeclaration& ImportFormulaDeclaration() {
    static const TCommandDeclaration declaration =
        WriteDeclaration(u"Import Formula", u"Dimension/Formula", u"5A52D907-D7D7-43E5-A3C8-828BFDDF0453",
                         u"Imports a formula from a text file. The text file is loaded from the server.",
                         ImportParameters(), RunImportFormula, kImportCommandNeeded);
    return declaration;
}

}  // namespace molvex

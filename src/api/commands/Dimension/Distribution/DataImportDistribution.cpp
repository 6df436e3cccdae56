#include "api/commands/Dimension/Distribution/DistributionCommands.h"
#include "api/commands/Dimension/TextDeclarations.h"
#include "model/formulas/DistributionImport.h"

namespace molvex {

namespace {

void RunImportDistribution(TDatabase& database, TDataCommand& command) {
    TDistributionImportOptions options;
    ReadTextRowOptions(command, options);
    options.DateOffset = TextInteger(command, u"DateOffset");
    if (!ReadTextColumn(command, u"Attribute", false, options.Attribute) ||
        !ReadTextColumns(command, options.Captions) || !ReadTextCoding(command, options.Coding) ||
        !ReadTextSeparator<ParseDecimalSeparator>(command, u"DecimalSeparator", options.DecimalSeparator) ||
        !ReadTextColumn(command, u"Factor", false, options.Factor) ||
        !ReadTextSeparator<ParseFieldSeparator>(command, u"FieldSeparator", options.FieldSeparator) ||
        !ReadTextColumn(command, u"Item", false, options.Item) ||
        !ReadTextSeparator<ParseThousandSeparator>(command, u"ThousandSeparator", options.ThousandSeparator))
        return;
    if (auto* distribution = CommandObject<TDimensionAccess::daWrite, &TDimension::Distributions>(database, command))
        TDistributionImport(*distribution, options).ImportFile(command);
}

std::vector<TParameterDeclaration> ImportParameters() {
    using PP = THttpCommandParameterProperty;
    std::vector<TParameterDeclaration> parameters{TextFlagParameter(u"Adjust", u"True", kTextParameterAdjust),
                                                  TextColumnParameter(u"Attribute", kTextParameterAttributeColumn)};
    AddCaptionColumnParameters(parameters);
    parameters.insert(
        parameters.end(),
        {TextCodingParameter(true),
         TextFilterParameter(u"Contains", kTextParameterContains),
         TextFlagParameter(u"CreateItems", u"False",
                           u"If 'True' non existing items will be created. The default value is 'False'."),
         DistributionDateOffsetParameter(),
         TextDecimalSeparatorParameter(),
         DimensionParameter(),
         DistributionParameter(),
         TextFlagParameter(u"EditItems", u"False",
                           u"The import can include captions and attributes. If 'True', the captions and attributes "
                           u"are used to change the dimension items. The default value is 'False'."),
         TextColumnParameter(u"Factor", u"Column of the factor ([Column1])."),
         TextFieldSeparatorParameter(),
         TextFileParameter(true),
         TextHeadersParameter(),
         TextFlagParameter(u"IgnoreErrors", u"False", kTextParameterIgnoreErrors),
         TextColumnParameter(u"Item", u"Name of the dimension item ([Item]).", true),
         TextMaxRecordsParameter(true),
         TextQuotedParameter(),
         TextFilterParameter(u"Skip", kTextParameterSkip),
         {u"ThousandSeparator",
          THttpCommandParameterKind::pkString,
          {PP::ppBrackets, PP::ppUnique, PP::ppUpper},
          nullptr,
          nullptr,
          u"Thousand separator (long and short): None, Apostrophe ('), Comma (,), Point (.) or Space (_)."}});
    return parameters;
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

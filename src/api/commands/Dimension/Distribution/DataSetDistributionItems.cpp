/*
 * Declares the command that sets the items of a distribution from lines in the request itself, not
 * from a file. The handler gathers the options first, then looks up the dimension with write
 * access and hands options and command to its distribution list.
 */
#include "api/commands/Dimension/Distribution/DistributionCommands.h"
#include "api/commands/Dimension/TextDeclarations.h"
#include "model/formulas/DistributionImport.h"

namespace molvex {

namespace {

void RunSetDistributionItems(TDatabase& database, TDataCommand& command) {
    TSetDistributionItemsOptions options;
    options.Distribution = command.Text(u"Distribution");
    // The option's initial value goes into the call, and the result replaces it.
    options.Create = TextFlag(command, u"Create", options.Create);
    options.Items = command.Texts(u"Item");
    // Checked before the dimension lookup, so options that cannot be read leave the distribution
    // as it was.
    if (!ReadSetItemsOptions(command, options)) return;
    if (TDimension* dimension = database.Dimensions().CommandDimension(command, TDimensionAccess::daWrite))
        dimension->Distributions().SetDistributionItems(options, command);
}

// Distribution is declared as a new name, kept as written, since Create may bring it into being.
std::vector<TParameterDeclaration> SetParameters() {
    using PK = THttpCommandParameterKind;
    using PP = THttpCommandParameterProperty;
    // In the Item example, 1234 is the item, 2 the factor and Product 1234 the first caption. Nine
    // empty brackets hold the places of captions 2 to 10, so the attributes land in the thirteenth
    // field.
    return {
        SwitchParameter(u"Create", u"False",
                        u"If 'True' a non existing distribution will be created. The default value is 'False'."),
        DistributionDateOffsetParameter(),
        DimensionParameter(),
        DistributionNameParameter(),
        SetItemsEditItemsParameter(),
        TextFieldSeparatorParameter(),
        {u"Item",
         PK::pkText,
         {PP::ppNeeded},
         nullptr,
         nullptr,
         u"Item with name, factor, captions and attribute. Normally only name and factor is used. The captions and "
         u"attribute can be used to edit the dimension item. The fields are separated by the 'FieldSeparator' char. A "
         u"semicolon can be used "
         u"([Item];[Factor];[Caption1];[Caption2];[Caption3];[Caption4];[Caption5];[Caption6];[Caption7];[Caption8];["
         u"Caption9];[Caption10];[Attribute]), e.g. "
         u"[1234];[2];[Product 1234];[];[];[];[];[];[];[];[];[];[Size].[L],[Color].[Blue]"}};
}

}  // namespace

const TCommandDeclaration& SetDistributionItemsDeclaration() {
    // Unlike the file import, this passes no import right; the handler's write access to the
    // dimension still applies.
    static const TCommandDeclaration declaration =
        WriteDeclaration(u"Set Distribution Items", kDistributionGroup, u"2FB83F51-C082-413B-A69A-44751DDA025F",
                         u"Sets the items of a distribution.", SetParameters(), RunSetDistributionItems);
    return declaration;
}

}  // namespace molvex

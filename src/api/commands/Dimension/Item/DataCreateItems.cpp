/*
 * Declares the command that creates many dimension items in one request. The handler copies the
 * request into TCreateItemsOptions, lets the dimension's item list do the work and reports the
 * number of new items in the statistic. It runs with daChange access.
 */
#include "api/commands/Dimension/Item/ItemCommands.h"
#include "api/commands/Dimension/UtilDimensionCommand.h"
#include "model/dimensions/ItemList.h"

namespace molvex {

namespace {

void CreateItems(TDimension& dimension, TDataCommand& command) {
    command.Guarded(u"7A73DF1B-0F79-4166-BF9E-B8C079C0C88F", [&] {
        // Designated initialisers must follow the order of the members in TCreateItemsOptions, so
        // reordering that struct breaks this line.
        const TCreateItemsOptions options{
            .Items = command.Texts(u"Item"), .Adjust = command.Bool(u"Adjust"), .Edit = command.Bool(u"Edit")};
        // CreateItems reports through two channels: its result says whether it succeeded, and this
        // counter holds the number of new items.
        int32_t created = 0;
        // On failure neither the statistic nor Ok is written, and the answer is whatever
        // CreateItems put into the output.
        if (!dimension.Items().CreateItems(options, command.Output(), created)) return;
        command.Statistic().Value(u"New", created);
        command.Output().Ok();
    });
}

}  // namespace

const TCommandDeclaration& CreateItemsDeclaration() {
    using PK = THttpCommandParameterKind;
    using PP = THttpCommandParameterProperty;
    static const TCommandDeclaration declaration = WriteDeclaration(
        u"Create Items", u"Dimension/Item", u"A981FE11-6B9C-4BF5-95E1-440E27EAB5FA",
        u"Creates multiple items of a dimension.",
        {{u"Adjust",
          PK::pkBoolean,
          {PP::ppUnique},
          u"True",
          nullptr,
          u"If 'True' protected command chars are replaced: '[' becomes '(', ']' becomes ')' and '=' "
          u"becomes empty. The default value is 'True'."},
         DimensionParameter(),
         {u"Edit",
          PK::pkBoolean,
          {PP::ppUnique},
          u"True",
          nullptr,
          u"If 'True' the captions and attributes of an existing item are changed. The default value is "
          u"'True'."},
         {u"Item",
          PK::pkString,
          {PP::ppNeeded},
          nullptr,
          nullptr,
          u"Creates items with name, captions and attribute "
          u"([Name].[Caption1].[Caption2].[Caption3].[Caption4].[Caption5].[Caption6].[Caption7].[Caption8]."
          u"[Caption9].[Caption10].[Attribute]), e.g. "
          u"[1234].[Product 1234].[].[].[].[].[].[].[].[].[].[Size].[L].[Color].[Blue]"}},
        OnDimension<TDimensionAccess::daChange, CreateItems>);
    return declaration;
}

}  // namespace molvex

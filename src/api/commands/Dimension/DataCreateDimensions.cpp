/*
 * Declares an administrator command that creates several dimensions in one request. The
 * declaration names the parameters and the handler, and the handler reads the values back from the
 * command by the same names, hands them to the dimension list and reports how many were created. A
 * parameter renamed in one place must be renamed in the other.
 */
#include "api/commands/Dimension/DimensionCommands.h"
#include "command/DataCommand.h"
#include "database/Database.h"
#include "model/dimensions/DimensionList.h"

namespace molvex {

namespace {

void RunCreateDimensions(TDatabase& database, TDataCommand& command) {
    command.Guarded(u"91495FF9-95B0-4153-9BD2-2DC397BBA222", [&] {
        const TCreateDimensionsOptions options{.Dimensions = command.Texts(u"Dimension"),
                                               .Edit = command.Bool(u"Edit")};
        int32_t created = 0;
        // A false result ends the command with neither the New statistic nor Ok. The call gets the
        // output, so it is the place for an error message.
        if (!database.Dimensions().CreateDimensions(options, command.Output(), created)) return;
        command.Statistic().Value(u"New", created);
        command.Output().Ok();
    });
}

}  // namespace

const TCommandDeclaration& CreateDimensionsDeclaration() {
    using PK = THttpCommandParameterKind;
    using PP = THttpCommandParameterProperty;
    // In the Dimension example the first bracket is the name, the next three are captions 1 to 3,
    // and seven empty ones keep the places of captions 4 to 10, eleven brackets in all.
    static const TCommandDeclaration declaration = WriteDeclaration(
        u"Create Dimensions", u"Dimension", u"1FF6B238-9F86-4D33-9DE6-5F60B32ECFEE", u"Creates multiple dimensions.",
        {{u"Dimension",
          PK::pkString,
          {PP::ppNeeded},
          nullptr,
          nullptr,
          u"Creates dimensions with name and captions "
          u"([Name].[Caption1].[Caption2].[Caption3].[Caption4].[Caption5].[Caption6].[Caption7].[Caption8]."
          u"[Caption9].[Caption10]), e.g. [Products].[Products].[Produkte].[Prodotti].[].[].[].[].[].[].[]"},
         {u"Edit",
          PK::pkBoolean,
          {PP::ppUnique},
          u"True",
          nullptr,
          u"If 'True' the captions of an existing dimension are changed. The default value is 'True'."}},
        RunCreateDimensions, kAdminCommandNeeded);
    return declaration;
}

}  // namespace molvex

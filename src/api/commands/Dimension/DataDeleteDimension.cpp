/*
 * Declares the administrator command that deletes dimensions by name. The handler passes the whole
 * list of names to the dimension list in a single call, inside the command's guard, and the result
 * of that call becomes the answer.
 */
#include "api/commands/Dimension/DimensionCommands.h"
#include "api/commands/Dimension/UtilDimensionCommand.h"
#include "database/Database.h"
#include "model/dimensions/DimensionList.h"

namespace molvex {

namespace {

void RunDeleteDimension(TDatabase& database, TDataCommand& command) {
    command.Guarded(u"C3BE4FE4-279F-4FD5-BF8C-FE873D4F09BA", [&] {
        // Dimension is read with Texts, not Text, to match the list parameter declared below.
        AnswerRecords(command, database.Dimensions().DeleteDimension({.Dimensions = command.Texts(u"Dimension")},
                                                                     command.Output()));
    });
}

}  // namespace

const TCommandDeclaration& DeleteDimensionDeclaration() {
    static const TCommandDeclaration declaration =
        WriteDeclaration(u"Delete Dimension", u"Dimension", u"D62B5E52-77C0-4226-8B25-505E81E1F810",
                         u"Deletes one or multiple dimensions. All dependent data will be deleted.",
                         {DimensionListParameter()}, RunDeleteDimension, kAdminCommandNeeded);
    return declaration;
}

}  // namespace molvex

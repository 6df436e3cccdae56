/*
 * Declares "Clear Dimension" and runs it on the dimensions named in the request, with the result
 * answered as records.
 */
#include "api/commands/Dimension/DimensionCommands.h"
#include "api/commands/Dimension/UtilDimensionCommand.h"
#include "database/Database.h"
#include "model/dimensions/DimensionList.h"

namespace molvex {

namespace {

void RunClearDimension(TDatabase& database, TDataCommand& command) {
    command.Guarded(u"1F488A2B-A9D3-4CB3-AE26-195DF55D398B", [&] {
        // The user is passed on as a plain pointer, so it is only borrowed for the call. Dimension
        // may hold several names, which go to the list together in one operation.
        AnswerRecords(command, database.Dimensions().ClearDimension({.Dimensions = command.Texts(u"Dimension")},
                                                                    command.Output(), command.User().get()));
    });
}

}  // namespace

const TCommandDeclaration& ClearDimensionDeclaration() {
    static const TCommandDeclaration declaration = WriteDeclaration(
        u"Clear Dimension", u"Dimension", u"F2F79A9A-1B3A-44C1-907A-A59F71240B97",
        u"Deletes all items of a dimension. All dependent data will also be deleted (records, trees...).",
        {DimensionListParameter()}, RunClearDimension);
    return declaration;
}

}  // namespace molvex

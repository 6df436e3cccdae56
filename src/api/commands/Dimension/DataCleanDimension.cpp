/*
 * Declares "Clean Dimension" and runs it: the filters of the request become options, the dimension
 * list deletes the unused items, and its result is answered as records.
 */
#include "api/commands/Dimension/DimensionCommands.h"
#include "api/commands/Dimension/TextDeclarations.h"
#include "api/commands/Dimension/UtilDimensionCommand.h"
#include "command/DataCommand.h"
#include "database/Database.h"
#include "model/dimensions/DimensionList.h"

namespace molvex {

namespace {

// Of several Contains or Skip values the last counts.
void RunCleanDimension(TDatabase& database, TDataCommand& command) {
    // Dimension keeps all its values, while the two filters below are reduced to one each.
    TCleanDimensionOptions options{.Dimensions = command.Texts(u"Dimension")};
    // With Contains given as A and then B, only B is used. When none is given the option keeps its
    // default, and back() is never called on an empty list.
    if (const TStringList contains = command.Texts(u"Contains"); !contains.empty()) options.Contains = contains.back();
    if (const TStringList skip = command.Texts(u"Skip"); !skip.empty()) options.Skip = skip.back();
    command.Guarded(u"3D4CD4CD-6063-4E56-A11A-9A3F494C8EDF", [&] {
        AnswerRecords(command, database.Dimensions().CleanDimension(options, command.Output(), command.User().get()));
    });
}

}  // namespace

const TCommandDeclaration& CleanDimensionDeclaration() {
    static const TCommandDeclaration declaration = WriteDeclaration(
        u"Clean Dimension", u"Dimension", u"D8AF80C4-7F1F-4C30-9340-C4D510EEC9F6",
        u"Deletes items that are not used in any table.",
        {TextFilterParameter(u"Contains", u"Deletes unused items that contain the value."), DimensionListParameter(),
         TextFilterParameter(u"Skip", u"Deletes unused items that do not contain the value.")},
        RunCleanDimension);
    return declaration;
}

}  // namespace molvex

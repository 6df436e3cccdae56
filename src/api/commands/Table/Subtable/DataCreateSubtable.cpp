/*
 * Declares and runs subtable creation. RunCreateSubtable does nothing when CommandTable returns
 * null, because the refusal is then already written.
 */
#include "api/commands/Table/Subtable/SubtableCommands.h"

namespace molvex {

namespace {

void RunCreateSubtable(TDatabase& database, TDataCommand& command) {
    if (TTable* table = CommandTable(database.Tables(), command, TTableAccess::taWrite))
        table->Subtables().CreateSubtable(command, true);
}

std::vector<TParameterDeclaration> CreateParameters() {
    std::vector<TParameterDeclaration> parameters = CaptionParameters();
    // SubtableNewParameter rather than SubtableParameter: the name belongs to no existing object
    // yet and is kept as written.
    parameters.push_back(SubtableNewParameter());
    parameters.push_back(TableParameter());
    return parameters;
}

}  // namespace

const TCommandDeclaration& CreateSubtableDeclaration() {
    static const TCommandDeclaration declaration =
        WriteDeclaration(u"Create Subtable", kSubtableGroup, u"360BF2A9-5B8F-4FD9-9C54-F9C8B9462F14",
                         u"Creates a subtable.", CreateParameters(), &ShowSubtableDeclaration(), RunCreateSubtable);
    return declaration;
}

}  // namespace molvex

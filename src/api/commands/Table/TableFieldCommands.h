#pragma once

#include <utility>
#include <vector>

#include "api/commands/Table/TableCommands.h"
#include "api/commands/Table/TableRuns.h"

namespace molvex {

// The declaration of a command on the fields of one kind (Double or String), administrators' as the
// table's structure is: the fields of the kind (Create and Delete on any number of lines, Edit and
// Move one), the new Name of Edit or the Direction of Move, in name order, then the table. The
// command gives its name, id and text.
inline TCommandDeclaration TableFieldDeclaration(TStorageFieldKind kind, TTableFieldCommand command,
                                                 const char16_t* name, const char16_t* id, const char16_t* description,
                                                 TCommandRun run) {
    using C = TTableFieldCommand;
    using PP = THttpCommandParameterProperty;
    const bool doubles = kind == TStorageFieldKind::fkDouble;
    const char16_t* field = doubles ? u"Double" : u"String";
    const char16_t* fieldText = doubles ? kTableParameterDouble : kTableParameterString;
    std::vector<TParameterDeclaration> parameters;
    switch (command) {
        case C::fcCreate:
        case C::fcDelete:
            parameters = TableMemberParameters(field, fieldText);
            break;
        case C::fcEdit:
            parameters = {TableNameParameter(field, fieldText),
                          TableStringParameter(u"Name", {PP::ppBrackets, PP::ppNeeded, PP::ppUnique},
                                               doubles ? u"New name of a number field ([Name])."
                                                       : u"New name of a text field ([Name]).")};
            if (!doubles) std::swap(parameters[0], parameters[1]);
            parameters.push_back(TableParameter());
            break;
        case C::fcMove:
            parameters = {TableNameParameter(u"Direction", kTableParameterDirection),
                          TableNameParameter(field, fieldText), TableParameter()};
            break;
    }
    return TableCommandDeclaration(kTableDefinition, name, u"Table", id, description, std::move(parameters), run);
}

// Each field command's declaration, made at its first call; the command's own file is its one caller.
template <TStorageFieldKind Kind, TTableFieldCommand Command>
const TCommandDeclaration& TableFieldDeclaration(const char16_t* name, const char16_t* id,
                                                 const char16_t* description) {
    static const TCommandDeclaration declaration =
        TableFieldDeclaration(Kind, Command, name, id, description, RunTableField<Kind, Command>);
    return declaration;
}

}  // namespace molvex

#pragma once

#include <utility>
#include <vector>

#include "api/commands/Table/TableCommands.h"
#include "api/commands/Table/TableRuns.h"

namespace molvex {

// The declaration of a command on the fields of one kind (Dimension, Double or String),
// administrators' as the table's structure is: the fields of the kind (Create and Delete on any
// number of lines, Edit and Move one) and the new Name of Edit or the Direction of Move, in name
// order, then the table. The command gives its name, id and text.
inline TCommandDeclaration TableFieldDeclaration(TStorageFieldKind kind, TTableFieldCommand command,
                                                 const char16_t* name, const char16_t* id, const char16_t* description,
                                                 TCommandRun run) {
    using C = TTableFieldCommand;
    using K = TStorageFieldKind;
    using PP = THttpCommandParameterProperty;
    const char16_t* field = kind == K::fkDimension ? u"Dimension" : kind == K::fkDouble ? u"Double" : u"String";
    const char16_t* fieldText = kind == K::fkDimension ? kTableParameterDimension
                                : kind == K::fkDouble  ? kTableParameterDouble
                                                       : kTableParameterString;
    // The field and the other parameter of Edit or Move, in name order, then the table.
    const auto withField = [&](TParameterDeclaration other) {
        TParameterDeclaration first = TableNameParameter(field, fieldText);
        if (TStringView(other.Name) < TStringView(first.Name)) std::swap(first, other);
        return std::vector<TParameterDeclaration>{first, other, TableParameter()};
    };
    std::vector<TParameterDeclaration> parameters;
    switch (command) {
        case C::fcCreate:
        case C::fcDelete:
            parameters = TableMemberParameters(field, fieldText);
            break;
        case C::fcEdit:
            parameters = withField(TableStringParameter(
                u"Name", {PP::ppBrackets, PP::ppNeeded, PP::ppUnique},
                kind == K::fkDouble ? u"New name of a number field ([Name])." : u"New name of a text field ([Name])."));
            break;
        case C::fcMove:
            parameters = withField(TableNameParameter(u"Direction", kTableParameterDirection));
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

#pragma once

#include "api/registry/CommandDeclaration.h"
#include "command/DataCommand.h"
#include "database/Database.h"
#include "model/dimensions/DimensionList.h"

namespace molvex {

// The run of a command on one dimension: the dimension list finds the dimension the command names
// and checks the access the command needs of it (writing the refusal), and only then does the
// operation run: .RunDatabase = OnDimension<TDimensionAccess::daChange, CreateItems>.
template <TDimensionAccess Access, void (*Operation)(TDimension& dimension, TDataCommand& command)>
void OnDimension(TDatabase& database, TDataCommand& command) {
    if (TDimension* dimension = database.Dimensions().CommandDimension(command, Access)) Operation(*dimension, command);
}

// The same for a command that only hands itself to one operation of one of the dimension's lists:
// .RunDatabase = ForwardDimension<TDimensionAccess::daRead, &TDimension::Items, &TItemList::ShowItem>.
template <TDimensionAccess Access, auto List, auto Operation>
void ForwardDimension(TDatabase& database, TDataCommand& command) {
    if (TDimension* dimension = database.Dimensions().CommandDimension(command, Access))
        ((dimension->*List)().*Operation)(command);
}

// Table, Brackets and Nulls as "Show Dimension Tables" and "Show Item Tables" read them.
inline TTablesOptions TablesOptions(const TDataCommand& command) {
    return {.Tables = command.Texts(u"Table"), .Brackets = command.Bool(u"Brackets"), .Nulls = command.Bool(u"Nulls")};
}

}  // namespace molvex
